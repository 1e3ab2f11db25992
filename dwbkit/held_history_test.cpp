// A history that another program holds in the middle of a write (the
// `sqlite3` shell in "BEGIN EXCLUSIVE", a database browser with unsaved
// changes): the kit's reads go on at their usual speed, and each of its
// writes waits a short while for the write lock, gives up, and succeeds once
// the lock is let go. (A tick used to wait SQLite's busy time-out, 10 s, per
// statement, about 30 s in all, holding the kit's one connection, and every
// read waited behind it.)
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "collector/testing/demo_home.h"
#include "collector/testing/sqlite_probe.h"
#include "dwbkit/collect.h"
#include "dwbkit/day_blob.h"
#include "dwbkit/kit_state.h"
#include "dwbkit/outbox.h"
#include "dwbkit/outbox_reset.h"
#include "dwbkit/request.h"
#include "dwbkit/restore.h"
#include "dwbkit/testing/collected_week.h"
#include "dwbkit/testing/held_history.h"
#include "util/base64.h"

namespace dwbkit {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using testing::kGiveUpLimit;
using testing::kHourTotals;
using testing::kLastDayEvents;
using testing::kReadLimit;
using testing::kWeekEnd;
using Clock = std::chrono::steady_clock;

milliseconds since(Clock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

// What the reads beside a write saw.
struct Beside {
  milliseconds write{0};         // how long the write took
  milliseconds slowest_read{0};  // the longest of the reads
  int reads = 0;                 // reads that ended while the write ran
  std::string failed_read;       // the first read that did not answer 200
};

// Runs `write` on a thread of its own and, until it has ended, reads a day's
// events and the hour totals through `kit` by turns.
Beside read_beside(KitState& kit, const std::function<void()>& write) {
  Beside out;
  const auto started = Clock::now();
  auto done = std::async(std::launch::async, [&] {
    write();
    out.write = since(started);
  });
  for (int k = 0; done.wait_for(0s) != std::future_status::ready; ++k) {
    const auto asked = Clock::now();
    const Reply reply = request(k % 2 == 0 ? kLastDayEvents : kHourTotals, KitRef(kit));
    out.slowest_read = std::max(out.slowest_read, since(asked));
    if (reply.status != 200 && out.failed_read.empty()) out.failed_read = reply.body;
    if (done.wait_for(0s) != std::future_status::ready) ++out.reads;
  }
  done.get();
  return out;
}

TEST(HeldHistory, ReadsGoOnWhileATickGivesUpAndTheNextTickStoresWhatCameMeanwhile) {
  testing::CollectedWeek c;
  const std::string day = request(kLastDayEvents, KitRef(*c.kit)).body;
  ASSERT_GT(day.size(), 1000u);

  testing::HeldHistory other(c.database);
  ASSERT_TRUE(other.held()) << other.failure();
  // The phone syncs a new stretch of use while the history is held.
  collector::testing::TestHome::write_stream(c.home.remote_dir(collector::testing::kDemoPhoneIds[0]), "late",
                                             {{"com.late", kWeekEnd - 978'307'200.0 + 60, true},
                                              {"com.late", kWeekEnd - 978'307'200.0 + 600, false}},
                                             kWeekEnd + 600);

  CollectReport held;
  const Beside beside = read_beside(*c.kit, [&] { held = c.tick(); });
  EXPECT_EQ(held.error, "store: database is locked");
  EXPECT_FALSE(held.changed);
  EXPECT_TRUE(held.stored.has_value());  // the complete report, counts read beside the lock
  EXPECT_GE(beside.write, KitState::kWriteWait) << "gave up without waiting";
  EXPECT_LT(beside.write, kGiveUpLimit);
  EXPECT_GT(beside.reads, 0);
  EXPECT_LT(beside.slowest_read, kReadLimit);
  EXPECT_EQ(beside.failed_read, "");
  EXPECT_EQ(request(kLastDayEvents, KitRef(*c.kit)).body, day);

  // Another kit opens the held history (migrated already) as fast.
  KitState second(c.data, "us");
  const auto asked = Clock::now();
  EXPECT_EQ(request(kLastDayEvents, KitRef(second)).body, day);
  EXPECT_LT(since(asked), kReadLimit);

  other.release();
  const CollectReport after = c.tick();
  EXPECT_EQ(after.error, std::nullopt);
  EXPECT_TRUE(after.changed);
  collector::store::testing::SqliteProbe probe(c.database);
  EXPECT_EQ(probe.one("SELECT count(*) FROM interval WHERE app = 'com.late'"), "1");
}

// The cloud's writes (a restore, the outbox's records of what was uploaded
// and its reset) wait and give up the same way, and go through once the lock
// is let go. Here the lock is held by a second connection of this process.
std::string error_of(const std::expected<void, std::string>& done) { return done ? std::string() : done.error(); }

TEST(HeldHistory, EveryOtherWriteGivesUpBesideReadsAndGoesThroughAfter) {
  testing::CollectedWeek c;
  const std::int64_t restored_day = kWeekEnd / 86400 - 31;  // before this Mac's first collected day
  const std::vector<cloud::Interval> restored = {{"com.restored", restored_day * kUsPerDay, 60'000'000}};
  const std::string blob = util::base64_encode(cloud::encode_day(restored));
  const auto restore_params = restore::parse_params(R"({"now_ms":)" + std::to_string(kWeekEnd * 1000) +
                                                    R"(,"days":[{"device":"M2","kind":"mac","day":")" +
                                                    day_text(restored_day) + R"(","blob":")" + blob + R"("}]})");
  ASSERT_TRUE(restore_params) << restore_params.error();
  const std::vector<outbox::Sent> sent = {{"day_M_2024-05-30", 12}};

  struct Case {
    const char* write;
    std::function<std::string()> run;  // the write's error, or "" when it succeeded
  };
  const Case cases[] = {
      {"restore",
       [&] {
         const util::json::Value reply = restore::restore(*restore_params, KitRef(*c.kit));
         const util::json::Value* error = reply.find("error");
         return error ? error->as_string() : std::string();
       }},
      {"outbox mark_sent", [&] { return error_of(outbox::mark_sent(sent, KitRef(*c.kit))); }},
      {"outbox reset", [&] { return error_of(outbox::reset(KitRef(*c.kit))); }},
  };
  for (const Case& w : cases) {
    {
      collector::store::testing::SqliteProbe other(c.database);
      other.exec("BEGIN EXCLUSIVE");
      std::string error;
      const Beside beside = read_beside(*c.kit, [&] { error = w.run(); });
      EXPECT_EQ(error, "database is locked") << w.write;
      EXPECT_LT(beside.write, kGiveUpLimit) << w.write;
      EXPECT_LT(beside.slowest_read, kReadLimit) << w.write;
      EXPECT_EQ(beside.failed_read, "") << w.write;
      other.exec("ROLLBACK");
    }
    EXPECT_EQ(w.run(), "") << w.write;
  }
  collector::store::testing::SqliteProbe probe(c.database);
  EXPECT_EQ(probe.one("SELECT count(*) FROM interval WHERE app = 'com.restored' AND source = 1"), "1");
  EXPECT_EQ(probe.one("SELECT count(*) FROM cloud_sent"), "0");  // marked, then reset
}

}  // namespace
}  // namespace dwbkit
