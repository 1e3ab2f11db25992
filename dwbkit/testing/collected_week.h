// A week of a Mac and a phone collected by a kit of a test's own, for the
// tests of a history another program holds: the reads they time and the
// limits they time them against. Header only: the server's tests use it too.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "collector/testing/demo_home.h"
#include "collector/testing/test_home.h"
#include "dwbkit/collect.h"
#include "dwbkit/kit_state.h"
#include "util/testing/temp_dir.h"

namespace dwbkit::testing {

inline constexpr std::int64_t kWeekEnd = 1717200000;  // 2024-06-01T00:00:00Z: the demo week ends here
// The week's last day, and the hour totals of every device.
inline constexpr const char* kLastDayEvents =
    "/api/events?start=2024-05-31T00:00:00Z&end=2024-06-01T00:00:00Z&device=all";
inline constexpr const char* kHourTotals = "/api/hour-totals?device=all";

// With room for a loaded two-core machine under the sanitizers: a read takes
// milliseconds, a write gives up after KitState::kWriteWait. The old stall
// behind a tick waiting on the lock was 10–30 s, which both limits still
// catch; eight copies of the kit's suite on two cores saw a read of 2.1 s.
inline constexpr std::chrono::milliseconds kReadLimit{5'000};
inline constexpr std::chrono::milliseconds kGiveUpLimit = KitState::kWriteWait + std::chrono::seconds(4);

struct CollectedWeek {
  util::testing::TempDir tmp;
  collector::testing::TestHome home{tmp.path() / "home"};
  std::filesystem::path data = tmp.path() / "data";
  std::filesystem::path database = data / "history.sqlite";
  std::unique_ptr<KitState> kit;

  CollectedWeek() {
    collector::testing::write_demo_home(home.home(), {.weeks = 1, .phones = 1, .end_unix_s = kWeekEnd});
    std::filesystem::create_directories(data);
    kit = std::make_unique<KitState>(data, "us");
    const CollectReport first = tick();
    EXPECT_EQ(first.error, std::nullopt);
    EXPECT_TRUE(first.changed);
  }
  CollectReport tick() { return collect(*kit, home.biome()); }
};

}  // namespace dwbkit::testing
