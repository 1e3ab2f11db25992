// The web server over a real kit whose history another program holds in the
// middle of a write, over real loopback connections: a day's events and the
// hour totals answer as fast as ever beside the application's tick, and
// "/api/status", which runs a tick first, answers once that tick has given
// up. (Each used to wait 20–30 s: the tick held the kit's one connection
// while SQLite waited out its busy time-out statement by statement.)
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <fstream>
#include <future>
#include <string>

#include "Dwellbook/server/mac_server.h"
#include "Dwellbook/server/testing/loopback_client.h"
#include "collector/testing/sqlite_probe.h"
#include "dwbkit/request.h"
#include "dwbkit/testing/collected_week.h"

namespace server {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using std::chrono::milliseconds;
using dwbkit::testing::kHourTotals;
using dwbkit::testing::kLastDayEvents;
using dwbkit::testing::kReadLimit;
using Clock = std::chrono::steady_clock;

// "/api/status" runs a tick first, which gives up after KitState::kWriteWait.
constexpr milliseconds kStatusLimit = dwbkit::testing::kGiveUpLimit;

// The collected week served as dwb-serve serves it.
struct ServedKit : dwbkit::testing::CollectedWeek {
  std::unique_ptr<MacServer> server;
  std::uint16_t port = 0;
  std::atomic<int> status_ticks{0};  // ticks "/api/status" has begun

  ServedKit() {
    fs::create_directories(tmp.path() / "dist");
    std::ofstream(tmp.path() / "dist" / "index.html") << "<!doctype html>";
    Hooks hooks;
    hooks.request = [this](std::string_view target) { return dwbkit::request(target, dwbkit::KitRef(*kit)); };
    hooks.collect_now = [this] {
      ++status_ticks;
      (void)tick();
    };
    server = std::make_unique<MacServer>(Settings{.root = tmp.path() / "dist", .port = 0}, std::move(hooks));
    server->start();
    port = server->status().port;
  }
  ~ServedKit() { server.reset(); }

  struct Answer {
    std::string status_line;
    milliseconds took{0};
  };
  // GET `target` on a connection of its own, waiting as long as it takes.
  Answer get(std::string_view target) const {
    const auto asked = Clock::now();
    testing::Client client(port);
    client.send("GET " + std::string(target) + " HTTP/1.1\r\nHost: localhost:" + std::to_string(port) + "\r\n\r\n");
    const std::string reply = client.read_all(120s).bytes;
    return Answer{testing::status_line(reply), std::chrono::duration_cast<milliseconds>(Clock::now() - asked)};
  }
};

TEST(HeldHistoryServed, ReadsAnswerAtOnceAndTheStatusOnceItsTickGivesUp) {
  ServedKit s;
  ASSERT_NE(s.port, 0);
  collector::store::testing::SqliteProbe other(s.database);
  other.exec("BEGIN EXCLUSIVE");

  // The application's minute tick runs beside the reads.
  auto ticked = std::async(std::launch::async, [&] { return s.tick(); });
  for (const char* target : {kLastDayEvents, kHourTotals, kLastDayEvents}) {
    const auto answer = s.get(target);
    EXPECT_EQ(answer.status_line, "HTTP/1.1 200 OK") << target;
    EXPECT_LT(answer.took, kReadLimit) << target;
  }
  EXPECT_EQ(ticked.get().error, "store: database is locked");

  // A period change in the browser: the status (a tick first) and the
  // period's events at once; the events are asked once the status's tick
  // waits for the lock, and never queue behind it.
  auto status = std::async(std::launch::async, [&] { return s.get("/api/status"); });
  for (int i = 0; i < 2000 && s.status_ticks == 0; ++i) std::this_thread::sleep_for(5ms);
  ASSERT_EQ(s.status_ticks, 1);
  const auto events = s.get(kLastDayEvents);
  EXPECT_EQ(events.status_line, "HTTP/1.1 200 OK");
  EXPECT_LT(events.took, kReadLimit);
  EXPECT_EQ(status.wait_for(0s), std::future_status::timeout) << "the events waited for the status's tick";
  const auto answered = status.get();
  EXPECT_EQ(answered.status_line, "HTTP/1.1 200 OK");
  EXPECT_LT(answered.took, kStatusLimit);

  other.exec("ROLLBACK");
  EXPECT_EQ(s.get("/api/status").status_line, "HTTP/1.1 200 OK");
  EXPECT_EQ(s.tick().error, std::nullopt);
}

}  // namespace
}  // namespace server
