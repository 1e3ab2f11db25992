// The web server over a real kit whose history another program holds in the
// middle of a write, over real loopback connections: a day's events and the
// hour totals answer as fast as ever beside the application's tick, and
// "/api/status", which runs a tick first, answers once that tick has given
// up. (Each used to wait 20–30 s: the tick held the kit's one connection
// while SQLite waited out its busy time-out statement by statement.)
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>

#include "Dwellbook/server/mac_server.h"
#include "Dwellbook/server/testing/loopback_client.h"
#include "collector/testing/demo_home.h"
#include "collector/testing/sqlite_probe.h"
#include "collector/testing/test_home.h"
#include "dwbkit/collect.h"
#include "dwbkit/kit_state.h"
#include "dwbkit/request.h"
#include "util/testing/temp_dir.h"

namespace server {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// With room for a loaded two-core machine under the sanitizers: a read takes
// milliseconds, a tick gives up after KitState::kWriteWait.
constexpr milliseconds kReadLimit = 2s;
constexpr milliseconds kStatusLimit = dwbkit::KitState::kWriteWait + 4s;

constexpr std::int64_t kEnd = 1717200000;  // 2024-06-01T00:00:00Z: the demo week ends here
constexpr const char* kDayEvents = "/api/events?start=2024-05-31T00:00:00Z&end=2024-06-01T00:00:00Z&device=all";
constexpr const char* kHourTotals = "/api/hour-totals?device=all";

// A week of a Mac and a phone, collected, served as dwb-serve serves it.
struct ServedKit {
  util::testing::TempDir tmp;
  collector::testing::TestHome home{tmp.path() / "home"};
  fs::path data = tmp.path() / "data";
  std::unique_ptr<dwbkit::KitState> kit;
  std::unique_ptr<MacServer> server;
  std::uint16_t port = 0;

  ServedKit() {
    collector::testing::write_demo_home(home.home(), {.weeks = 1, .phones = 1, .end_unix_s = kEnd});
    fs::create_directories(data);
    fs::create_directories(tmp.path() / "dist");
    std::ofstream(tmp.path() / "dist" / "index.html") << "<!doctype html>";
    kit = std::make_unique<dwbkit::KitState>(data, "us");
    EXPECT_EQ(tick().error, std::nullopt);
    Hooks hooks;
    hooks.request = [this](std::string_view target) { return dwbkit::request(target, dwbkit::KitRef(*kit)); };
    hooks.collect_now = [this] { (void)tick(); };
    server = std::make_unique<MacServer>(Settings{.root = tmp.path() / "dist", .port = 0}, std::move(hooks));
    server->start();
    port = server->status().port;
  }
  ~ServedKit() { server.reset(); }

  dwbkit::CollectReport tick() { return dwbkit::collect(*kit, home.biome()); }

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
  collector::store::testing::SqliteProbe other(s.data / "history.sqlite");
  other.exec("BEGIN EXCLUSIVE");

  // The application's minute tick runs beside the reads.
  auto ticked = std::async(std::launch::async, [&] { return s.tick(); });
  for (const char* target : {kDayEvents, kHourTotals, kDayEvents}) {
    const auto answer = s.get(target);
    EXPECT_EQ(answer.status_line, "HTTP/1.1 200 OK") << target;
    EXPECT_LT(answer.took, kReadLimit) << target;
  }
  EXPECT_EQ(ticked.get().error, "store: database is locked");

  // A period change in the browser: the status (a tick first) and the
  // period's events at once.
  auto status = std::async(std::launch::async, [&] { return s.get("/api/status"); });
  const auto events = s.get(kDayEvents);
  EXPECT_EQ(events.status_line, "HTTP/1.1 200 OK");
  EXPECT_LT(events.took, kStatusLimit);  // at most behind the status on the kit's lane
  const auto answered = status.get();
  EXPECT_EQ(answered.status_line, "HTTP/1.1 200 OK");
  EXPECT_LT(answered.took, kStatusLimit);

  other.exec("ROLLBACK");
  EXPECT_EQ(s.get("/api/status").status_line, "HTTP/1.1 200 OK");
  EXPECT_EQ(s.tick().error, std::nullopt);
}

}  // namespace
}  // namespace server
