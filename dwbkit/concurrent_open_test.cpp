// The app and dwb-mcp open one history at the same time as a matter of course:
// every opener must see the whole history, and a tick beside them must not
// fail. These run as real processes on one file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "collector/testing/demo_home.h"
#include "collector/testing/test_home.h"
#include "collector/testing/unprivileged.h"
#include "dwbkit/collect.h"
#include "dwbkit/kit_state.h"
#include "dwbkit/request.h"
#include "util/testing/temp_dir.h"

namespace dwbkit {
namespace {

namespace fs = std::filesystem;
using collector::testing::Child;
using collector::testing::Privileges;
using collector::testing::TestHome;

constexpr const char* kAllTime = "/api/events?start=2000-01-01T00:00:00Z&end=2100-01-01T00:00:00Z&device=all";

std::string body_of(const Reply& reply) {
  return std::to_string(reply.status) + " " + reply.body;
}

// Every child blocks on the pipe until the parent closes its end, so that all
// of them open the history at the same moment.
class StartingGun {
 public:
  StartingGun() {
    if (::pipe(fds_) != 0) ADD_FAILURE() << "pipe";
  }
  ~StartingGun() {
    ::close(fds_[0]);
    if (fds_[1] >= 0) ::close(fds_[1]);
  }
  StartingGun(const StartingGun&) = delete;
  StartingGun& operator=(const StartingGun&) = delete;

  // In a child, first thing: its copy of the parent's end must go.
  void enter_child() const { ::close(fds_[1]); }
  // Returns when the gun is fired; any number of threads may wait.
  void wait() const {
    char c;
    while (::read(fds_[0], &c, 1) < 0 && errno == EINTR) {
    }
  }
  void fire() {
    ::close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

TEST(ConcurrentOpen, EveryOpenerSeesTheWholeHistoryAndATickBesideThemNeverFails) {
  util::testing::TempDir tmp;
  TestHome home(tmp.path() / "home");
  collector::testing::write_demo_home(home.home(), {.weeks = 1, .phones = 1, .end_unix_s = 1717200000});
  const fs::path data = tmp.path() / "data";
  fs::create_directories(data);

  // The first tick runs in a process that ends without closing its
  // connection, as the app does when it quits: the write-ahead log stays,
  // and the next opener must recover it while the others wait.
  auto first = collector::testing::run_in_child([&] {
    auto* kit = new KitState(data, "us");  // never closed, as in the app
    auto report = collect(*kit, home.biome());
    if (report.error || !report.stored) return report.to_json_text();
    return util::json::write(report.to_json().as_object().at("stored")) + "\n" +
           body_of(request(kAllTime, KitRef(*kit)));
  });
  ASSERT_TRUE(first) << first.error();
  const std::size_t cut = first->find('\n');
  ASSERT_NE(cut, std::string::npos) << *first;
  const std::string want_stored = first->substr(0, cut);
  const std::string want = first->substr(cut + 1);
  ASSERT_TRUE(fs::exists(data / "history.sqlite-wal"));
  ASSERT_GT(want.size(), 10'000u);

  // Each round starts with no process open; then several processes of
  // several threads, each thread with a connection of its own, open at once
  // beside a tick, and end without closing.
  constexpr int kRounds = 6;
  constexpr int kOpeners = 4;
  constexpr int kThreads = 3;
  for (int round = 0; round < kRounds; ++round) {
    StartingGun gun;
    std::vector<std::unique_ptr<Child>> openers;
    for (int p = 0; p < kOpeners; ++p) {
      openers.push_back(std::make_unique<Child>(
          [&] {
            gun.enter_child();
            std::vector<std::string> got(kThreads);
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t) {
              threads.emplace_back([&, t] {
                auto* kit = new KitState(data, "us");  // opens nothing yet; never closed
                gun.wait();
                got[t] = body_of(request(kAllTime, KitRef(*kit)));
              });
            }
            for (auto& t : threads) t.join();
            for (const auto& g : got) {
              if (g != want) return g.substr(0, 120);
            }
            return std::string("ok");
          },
          Privileges::kKeep));
    }
    Child ticker(
        [&] {
          gun.enter_child();
          auto* kit = new KitState(data, "us");
          gun.wait();
          auto report = collect(*kit, home.biome());
          if (report.error || !report.stored) return report.to_json_text();
          const std::string stored = util::json::write(report.to_json().as_object().at("stored"));
          return stored == want_stored ? std::string("ok") : "stored " + stored;
        },
        Privileges::kKeep);
    gun.fire();

    for (auto& opener : openers) {
      auto out = opener->finish();
      ASSERT_TRUE(out) << out.error();
      EXPECT_EQ(*out, "ok") << "round " << round;
    }
    auto ticked = ticker.finish();
    ASSERT_TRUE(ticked) << ticked.error();
    EXPECT_EQ(*ticked, "ok") << "round " << round;
  }
}

}  // namespace
}  // namespace dwbkit
