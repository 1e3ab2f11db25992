// A small, fully known history for drives of the whole core: about a hundred
// days of this Mac's and one iPhone's app use in Istanbul (UTC+3 all year),
// written as usage streams, collected by one tick into a kit of its own whose
// fake app store knows the apps' names and genres. Tests compute their
// expected figures from `uses` alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "collector/testing/test_home.h"
#include "dwbkit/testing/offline_kit.h"
#include "shared/time/clock.h"

namespace dwbkit::testing {

struct FixtureUse {
  std::string key;  // the app key as the core sees it ("mac:" for the Mac)
  double start_ms = 0;
  double end_ms = 0;
  bool mac() const { return key.starts_with("mac:"); }
};

struct FixtureHistory : OfflineKit {
  static constexpr std::string_view kZone = "Europe/Istanbul";
  static constexpr shared::time::Date kFirstDay{2024, 3, 4};  // a Monday
  static constexpr shared::time::Date kToday{2024, 6, 12};    // a Wednesday
  // 2024-06-12 15:00 in Istanbul.
  static constexpr double kNowMs = 1718193600000;

  collector::testing::TestHome home{tmp.path() / "home"};
  std::vector<FixtureUse> uses;  // in time order per device, iPhone first

  // Writes the streams and the sync database, and collects them.
  FixtureHistory();

  // The display name the fixture's apps resolve to.
  static std::string name_of(std::string_view key);
  // The local midnight of `day`, in ms since 1970.
  static double midnight(shared::time::Date day);
};

}  // namespace dwbkit::testing
