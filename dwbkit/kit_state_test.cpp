#include "dwbkit/kit_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

#include "collector/testing/test_home.h"
#include "collector/testing/unprivileged.h"
#include "dwbkit/collect.h"
#include "util/testing/temp_dir.h"

namespace dwbkit {
namespace {

namespace fs = std::filesystem;
using collector::store::Kind;
using collector::testing::TestHome;

TEST(KitStateDeathTest, EveryUseBeforeInitEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(store(), "dwb_init must be called first");
  EXPECT_DEATH(try_store(), "dwb_init must be called first");
  EXPECT_DEATH(data_folder(), "dwb_init must be called first");
  // A home that does not exist: discovery finds no devices without failing,
  // so the tick goes on to the kit. No temporary folder stands in for it: the
  // threadsafe style runs this body again in the child, which would make one
  // and die before removing it.
  EXPECT_DEATH(
      {
        ::setenv("HOME", "/nonexistent", 1);
        collect();
      },
      "dwb_init must be called first");
}

TEST(KitInit, TickBeforeInitStillReportsAFailedDiscovery) {
  util::testing::TempDir tmp;
  TestHome home(tmp.path());
  TestHome::write_file(home.biome().sync_db().parent_path(), "sync.db", collector::testing::Bytes(4096, 'x'), 1);
  auto out = collector::testing::run_in_child([&] {
    ::setenv("HOME", tmp.path().c_str(), 1);
    return collect().to_json_text();
  });
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(*out, R"({"access":"ok","changed":false,"devices":0,"error":"sync database: file is not a database"})");
}

// The process-wide state is built once per process, so these run in children.
TEST(KitInit, FirstCallWinsAndEveryCallCreatesItsFolder) {
  util::testing::TempDir tmp;
  const fs::path first = tmp.path() / "a" / "b" / "data";
  const fs::path second = tmp.path() / "other";
  auto out = collector::testing::run_in_child([&] {
    // Several threads race to build the state; all of them end up with one.
    std::vector<std::future<const KitState*>> racers;
    for (int i = 0; i < 4; ++i) {
      racers.push_back(std::async(std::launch::async, [&]() -> const KitState* {
        init(first, "us");
        return &state();
      }));
    }
    std::set<const KitState*> seen;
    for (auto& r : racers) seen.insert(r.get());
    init(second, "tr");
    return std::to_string(seen.size()) + " " + data_folder().string() + " " +
           (fs::is_directory(second) ? "created" : "missing");
  });
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(*out, "1 " + first.string() + " created");
}

TEST(KitInit, GlobalTickUsesTheHomeFolderAndTheStoreLockIsExclusive) {
  util::testing::TempDir tmp;
  TestHome home(tmp.path() / "home");
  TestHome::write_stream(home.make_local_dir(), "s", {{"com.apple.Safari", 10.0, true}, {"com.apple.Safari", 70.0, false}}, 1);
  auto out = collector::testing::run_in_child([&] {
    ::setenv("HOME", home.home().c_str(), 1);
    init(tmp.path() / "data", "us");
    CollectReport report = collect();
    std::string busy;
    {
      StoreLock held = store();
      busy = std::async(std::launch::async, [] { return try_store().has_value(); }).get() ? "free" : "busy";
    }
    std::string free = try_store().has_value() ? "free" : "busy";
    return std::to_string(report.changed) + " " + std::to_string(report.stored->changes) + " " + busy + " " + free;
  });
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(*out, "1 2 busy free");
}

// SQLite would read a name starting with "file:" as a URI and look elsewhere.
TEST(KitInit, RelativeDataFolderNamedLikeAUriGetsItsDatabase) {
  util::testing::TempDir tmp;
  TestHome home(tmp.path() / "home");
  TestHome::write_stream(home.make_local_dir(), "s", {{"com.apple.Safari", 10.0, true}, {"com.apple.Safari", 70.0, false}}, 1);
  auto out = collector::testing::run_in_child([&] {
    if (::chdir(tmp.path().c_str()) != 0) return std::string("chdir failed");
    init("file:data", "us");
    CollectReport report = collect(state(), home.biome());
    return report.error.value_or("no error") + (report.changed ? ", changed" : ", unchanged");
  });
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(*out, "no error, changed");
  EXPECT_TRUE(fs::is_regular_file(tmp.path() / "file:data" / "history.sqlite"));
}

// One process collects tick after tick while another reads the same history
// through its own kit, as the query server does beside the app. Each tick adds
// the same events to two phones, so any read that sees one phone's new
// intervals without the other's has caught half a tick.
TEST(KitConcurrency, ReaderInAnotherProcessNeverSeesHalfATick) {
  util::testing::TempDir tmp;
  TestHome home(tmp.path() / "home");
  home.write_sync_db({.iphones = {"P1", "P2"}});
  home.make_remote_dir("P1");
  home.make_remote_dir("P2");
  const fs::path data = tmp.path() / "data";
  const fs::path ready = tmp.path() / "ready";
  const fs::path done = tmp.path() / "done";
  constexpr int kTicks = 12;

  auto write_slot = [&](int k) {
    std::vector<collector::focus::FocusEvent> events;
    const char* apps[] = {"com.a", "com.b", "com.c"};
    for (int i = 0; i < 60; ++i) events.push_back({apps[i % 3], k * 10000.0 + i * 30.0, true});
    for (const char* id : {"P1", "P2"}) TestHome::write_stream(home.remote_dir(id), "s" + std::to_string(k), events, k + 1);
  };

  // The reader's count of reads, shared with the writer's process: the writer
  // waits (a bounded while) for a read between its ticks, so that the reads
  // interleave with the ticks however busy the machine is.
  void* shared = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* shared_reads = new (shared) std::atomic<int>(0);

  write_slot(0);
  collector::testing::Child writer(
      [&] {
        fs::create_directories(data);
        KitState kit(data, "us");
        std::string failures;
        for (int k = 0; k < kTicks; ++k) {
          if (k > 0) write_slot(k);
          const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(5);
          while (k > 0 && shared_reads->load() < k && std::chrono::steady_clock::now() < patience) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          CollectReport r = collect(kit, home.biome());
          if (r.error || !r.changed) failures += r.to_json_text() + "\n";
          if (k == 0) TestHome::write_file(tmp.path(), "ready", {}, 1);
        }
        TestHome::write_file(tmp.path(), "done", {}, 1);
        return failures.empty() ? std::string("ok") : failures;
      },
      collector::testing::Privileges::kKeep);

  while (!fs::exists(ready) && !fs::exists(done)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  KitState reader(data, "us");
  int reads = 0, failures = 0, halves = 0;
  const Kind kinds[] = {Kind::Iphone};
  do {
    StoreLock lock = reader.store();
    if (!lock) {
      ++failures;
      continue;
    }
    auto rows = lock->intervals(kinds, INT64_MIN, INT64_MAX);
    if (!rows) {
      ++failures;
      continue;
    }
    std::multiset<std::tuple<std::int64_t, std::int64_t, std::string>> p1, p2;
    for (const auto& i : *rows) (i.device == "P1" ? p1 : p2).insert({i.start_us, i.duration_us, i.app});
    if (p1 != p2) ++halves;
    ++reads;
    shared_reads->fetch_add(1);
  } while (!fs::exists(done));
  auto result = writer.finish();
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, "ok");
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(halves, 0);
  EXPECT_GE(reads, kTicks - 1);
  // The reader ends with the whole history.
  auto counts = reader.store()->counts();
  ASSERT_TRUE(counts);
  EXPECT_EQ(counts->focus, 2 * 60 * kTicks);
  ::munmap(shared, sizeof(std::atomic<int>));
}

}  // namespace
}  // namespace dwbkit
