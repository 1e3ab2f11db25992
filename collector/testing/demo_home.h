// A home folder full of plausible screen time, for the run command, the
// benchmarks and end-to-end tests: weeks of use on this Mac and on synced
// iPhones (app switches through the day, Control Center overlays, lock-screen
// and home-screen events), laid out as the system lays out its streams.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "collector/focus.h"

namespace collector::testing {

struct DemoOptions {
  int weeks = 3;
  int phones = 2;  // synthetic synced iPhones, 0 to 2
  // Use stops before this moment (seconds since 1970); the last day is cut there.
  std::int64_t end_unix_s = 0;
  // Local time of the user, seconds east of UTC: days follow it.
  std::int64_t utc_offset_s = 0;
  // Every device is in use in the minutes before `end_unix_s` (this Mac for
  // the last twenty, each phone picked up in the last five), whatever the
  // hour or weekday: a home ending "now" then looks fresh to every rule that
  // judges the age of the newest use (the silent-phone banner, the setup
  // check), and the day and week that hold `end_unix_s` hold use too unless
  // they began less than twenty minutes before it.
  bool in_use_at_end = false;
  // A real stream file to add as one more phone's stream (skipped when unset
  // or missing).
  std::optional<std::filesystem::path> sample_stream = std::nullopt;
  std::uint64_t seed = 20240401;
};

struct DemoDevice {
  std::string id;  // "local" for this Mac
  std::size_t files = 0;
  std::size_t events = 0;
};

struct DemoSummary {
  std::vector<DemoDevice> devices;
  std::size_t events() const;
};

// Identifiers of the synthetic phones and of the phone that carries the real
// sample, as listed in the demo's sync database.
inline constexpr const char* kDemoPhoneIds[] = {"3B5E8F21-7C4D-4A9B-9E12-6D0F1C2A8B47",
                                                "A91C0D34-52E6-4F7A-8B3D-E4F5061728C9"};
inline constexpr const char* kSamplePhoneId = "5D2F7A90-1B3C-4E8D-A6F4-0C9B8E7D6A15";

// Writes the demo home below `home` (which may exist): the sync database
// listing the phones, and one stream file per device and day, each dated by
// its last event. Throws std::runtime_error when a file cannot be written.
DemoSummary write_demo_home(const std::filesystem::path& home, const DemoOptions& options);

// One day of use starting at local midnight `day_start_unix_s`, as the stream
// of this Mac (`is_mac`) or of an iPhone; events before `end_unix_s` only.
// Deterministic for the same seed.
std::vector<focus::FocusEvent> demo_day(bool is_mac, std::int64_t day_start_unix_s, std::int64_t end_unix_s,
                                        std::uint64_t seed);

}  // namespace collector::testing
