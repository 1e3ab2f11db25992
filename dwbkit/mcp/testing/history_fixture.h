// A collected history for the query server's end-to-end tests, the client
// scripts and the benchmarks: the demo home (weeks of this Mac and two
// iPhones, plus the real sample stream when it is found), one iPhone day of
// known uses, all stitched into a data folder, and every app's name already
// in the name cache, so the server never has to look a name up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dwbkit::mcp::testing {

// Where the demo's use stops: 2024-06-01T00:00:00Z, fixed so runs compare.
inline constexpr std::int64_t kFixtureEnd = 1717200000;

// The iPhone day of known uses, 2024-04-24, a Wednesday: no demo or sample
// use falls in its week.
inline constexpr std::string_view kKnownDay = "2024-04-24";

// One use of the known day: app key, the name the cache gives it, start in
// seconds since 1970 and length in seconds.
struct KnownUse {
  std::string key;
  std::string name;
  std::int64_t start_s = 0;
  std::int64_t seconds = 0;
};

// The known day's uses, in time order. Every use lies between 08:00 and
// 21:00 UTC, so the day is the same in every zone from UTC-8 to UTC+3.
const std::vector<KnownUse>& known_day_uses();

// A week of known pickups, Monday 2024-04-29 to Sunday 2024-05-05, away
// from the known day's week and the demo's use: six short uses of apps, each
// a pickup of its own, four of them at 10:xx UTC (the busiest hour), one on
// Monday at 06:00 and one on Wednesday at 18:00 UTC.
inline constexpr std::string_view kPickupWeek = "2024-04-29";
inline constexpr int kPickupWeekBusiestUtcHour = 10;
const std::vector<KnownUse>& pickup_week_uses();

struct FixtureOptions {
  int weeks = 3;   // of demo use before `end_unix_s`
  int phones = 2;  // synthetic iPhones, 0 to 2
  std::int64_t end_unix_s = kFixtureEnd;
  // The real stream sample to add as one more iPhone (skipped when unset).
  std::optional<std::filesystem::path> sample_stream;
};

struct HistoryFixture {
  std::filesystem::path home;  // the demo home: root/home
  std::filesystem::path data;  // the data folder: root/data
  std::int64_t intervals = 0;  // stored by the collect tick
  std::vector<std::string> app_keys;  // every app key in the history, resolved
};

// Writes the demo home below `root`, collects it into `root`/data and
// resolves every app key against a fake app store on the loopback (icons
// included, so no later run asks again). Throws std::runtime_error when
// something cannot be written or the cache would still send a lookup out.
HistoryFixture write_history_fixture(const std::filesystem::path& root, const FixtureOptions& options);

// The sample stream beside the source tree ($DWB_SAMPLES_DIR, else
// ../shared/samples next to `source_dir`), when it exists.
std::optional<std::filesystem::path> sample_stream(const std::filesystem::path& source_dir);

}  // namespace dwbkit::mcp::testing
