#include "collector/testing/demo_home.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string_view>

#include "collector/collect.h"
#include "collector/testing/stream_writer.h"
#include "collector/testing/test_home.h"

namespace collector::testing {
namespace {

namespace fs = std::filesystem;

constexpr double kEpoch2001 = 978307200.0;
constexpr std::int64_t kDay = 86400;

// splitmix64: small, fast, and the same everywhere.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
  bool chance(double p) { return unit() < p; }
  // Exponentially distributed, mean `mean`, clamped to [lo, hi].
  double exp(double mean, double lo, double hi) { return std::clamp(-mean * std::log(1.0 - unit()), lo, hi); }

 private:
  std::uint64_t s_;
};

struct App {
  std::string_view bundle;
  double weight;     // how often it is chosen
  double mean_secs;  // how long a use lasts on average
};

constexpr std::array kMacApps = {
    App{"com.apple.Safari", 14, 240},          App{"com.microsoft.VSCode", 16, 600},
    App{"com.apple.mail", 8, 120},             App{"com.tinyspeck.slackmacgap", 12, 90},
    App{"com.apple.Terminal", 9, 300},         App{"com.google.Chrome", 7, 300},
    App{"com.apple.finder", 6, 40},            App{"us.zoom.xos", 2, 1500},
    App{"com.apple.Notes", 3, 150},            App{"com.apple.iCal", 3, 60},
    App{"com.apple.MobileSMS", 4, 60},         App{"com.spotify.client", 3, 45},
    App{"com.apple.systempreferences", 1, 60}, App{"com.figma.Desktop", 3, 700},
};

constexpr std::array kPhoneApps = {
    App{"com.apple.mobilesafari", 10, 150}, App{"com.burbn.instagram", 9, 300},
    App{"net.whatsapp.WhatsApp", 12, 70},   App{"com.apple.MobileSMS", 10, 45},
    App{"com.google.ios.youtube", 5, 600},  App{"com.apple.mobilemail", 5, 60},
    App{"com.spotify.client", 4, 40},       App{"com.apple.Maps", 2, 200},
    App{"com.atebits.Tweetie2", 6, 240},    App{"com.apple.camera", 2, 30},
    App{"com.apple.mobileslideshow", 3, 90}, App{"com.apple.weather", 2, 20},
    App{"com.reddit.Reddit", 4, 400},       App{"com.apple.Preferences", 1, 45},
};

constexpr std::string_view kControlCenter = "com.apple.control-center";
constexpr std::string_view kLockScreen = "com.apple.SleepLockScreen";
constexpr std::string_view kHomeScreen = "com.apple.springboard";
constexpr std::string_view kMacLogin = "com.apple.loginwindow";

template <std::size_t N>
const App& pick(Rng& rng, const std::array<App, N>& apps, std::string_view not_this = {}) {
  double total = 0;
  for (const auto& a : apps) total += a.bundle == not_this ? 0 : a.weight;
  double x = rng.uniform(0, total);
  for (const auto& a : apps) {
    if (a.bundle == not_this) continue;
    if ((x -= a.weight) <= 0) return a;
  }
  return apps.back();
}

// Collects events of one day, dropping those at or after the end.
class Day {
 public:
  Day(std::int64_t end_unix_s) : end_(static_cast<double>(end_unix_s)) {}
  void add(std::string_view bundle, double unix_s, bool fg) {
    if (unix_s < end_) events_.push_back({std::string(bundle), unix_s - kEpoch2001, fg});
  }
  // Foreground `bundle` at t, background at t + secs; returns the end.
  double use(std::string_view bundle, double t, double secs) {
    add(bundle, t, true);
    add(bundle, t + secs, false);
    return t + secs;
  }
  std::vector<focus::FocusEvent> take() { return std::move(events_); }

 private:
  double end_;
  std::vector<focus::FocusEvent> events_;
};

// One stretch at the Mac: apps switch, now and then Control Center covers
// the app in front for a moment; the stretch ends at the login window.
double mac_session(Rng& rng, Day& day, double t, double until) {
  day.use(kMacLogin, t - rng.uniform(2, 8), rng.uniform(1, 6));  // unlocking
  std::string_view current;
  while (t < until) {
    const App& app = pick(rng, kMacApps, current);
    double secs = rng.exp(app.mean_secs * 0.45, 3, 3600);
    day.add(app.bundle, t, true);
    if (secs > 60 && rng.chance(0.06)) {
      double at = t + rng.uniform(10, secs - 20);
      day.use(kControlCenter, at, rng.uniform(1.5, 8));
    }
    t += secs;
    day.add(app.bundle, t, false);
    current = app.bundle;
    t += rng.uniform(0.05, 1.5);  // the next app takes a moment to come up
  }
  day.add(kMacLogin, t, true);  // locked until the next stretch
  day.add(kMacLogin, t + rng.uniform(30, 120), false);
  return t;
}

// One pickup of a phone: lock screen, often the home screen, one to four apps,
// sometimes Control Center over an app, then the lock screen again.
double phone_pickup(Rng& rng, Day& day, double t) {
  t = day.use(kLockScreen, t, rng.uniform(1, 6));
  if (rng.chance(0.7)) t = day.use(kHomeScreen, t + 0.3, rng.uniform(1, 9));
  int uses = 1 + static_cast<int>(rng.exp(1.0, 0, 3));
  std::string_view last;
  for (int i = 0; i < uses; ++i) {
    const App& app = pick(rng, kPhoneApps, last);
    double secs = rng.exp(app.mean_secs, 3, 2400);
    double start = t + 0.4;
    day.add(app.bundle, start, true);
    if (secs > 20 && rng.chance(0.12)) {
      double at = start + rng.uniform(5, secs - 8);
      double shown = rng.uniform(1, 5);
      day.add(kControlCenter, at, true);
      if (rng.chance(0.3)) {
        // The app leaves while the overlay shows and comes straight back.
        day.add(app.bundle, at + 0.1, false);
        day.add(app.bundle, at + shown - 0.1, true);
      }
      day.add(kControlCenter, at + shown, false);
    }
    t = start + secs;
    day.add(app.bundle, t, false);
    last = app.bundle;
    if (i + 1 < uses && rng.chance(0.5)) t = day.use(kHomeScreen, t + 0.3, rng.uniform(1, 6));
  }
  return day.use(kLockScreen, t + 0.2, rng.uniform(0.5, 3));
}

std::vector<focus::FocusEvent> mac_day(Rng& rng, std::int64_t midnight, std::int64_t end, int weekday) {
  Day day(end);
  const bool workday = weekday >= 1 && weekday <= 5;
  double t = static_cast<double>(midnight);
  auto hours = [&](double h) { return t + h * 3600; };
  if (workday) {
    double start = hours(rng.uniform(8.3, 9.6));
    double lunch = mac_session(rng, day, start, hours(rng.uniform(12.0, 12.8)));
    double back = lunch + rng.uniform(2400, 4200);
    double off = mac_session(rng, day, back, hours(rng.uniform(16.8, 18.5)));
    if (rng.chance(0.45)) mac_session(rng, day, std::max(off + 3600, hours(rng.uniform(20.0, 21.5))), hours(rng.uniform(21.8, 23.0)));
  } else if (rng.chance(0.6)) {
    double start = hours(rng.uniform(10.0, 15.0));
    mac_session(rng, day, start, start + rng.uniform(1800, 7200));
  }
  return day.take();
}

std::vector<focus::FocusEvent> phone_day(Rng& rng, std::int64_t midnight, std::int64_t end, int weekday) {
  Day day(end);
  const bool workday = weekday >= 1 && weekday <= 5;
  double t = static_cast<double>(midnight) + rng.uniform(6.6, 8.2) * 3600;
  const double night = static_cast<double>(midnight) + rng.uniform(22.8, 23.9) * 3600;
  while (t < night) {
    t = phone_pickup(rng, day, t);
    double hour = (t - static_cast<double>(midnight)) / 3600;
    // Fewer pickups during working hours, more in the evening.
    double mean_gap = workday && hour > 9 && hour < 17.5 ? 1000 : 420;
    t += rng.exp(mean_gap, 20, 7200);
  }
  return day.take();
}

// How long before the end each kind of device is in use, with
// `in_use_at_end`: the Mac for a stretch, a phone for one pickup.
constexpr std::int64_t kMacInUseS = 20 * 60;
constexpr std::int64_t kPhoneInUseS = 5 * 60;

// The minutes before the end of a home that is in use at its end: this Mac
// unlocked and its apps switching until a second before `to`, or a phone
// picked up, one app used until two seconds before it and put down. Every
// use ends before `to`, so the newest record is as fresh as the end, and a
// day or week that began more than a second before `to` holds use.
void in_use_until(Rng& rng, Day& day, bool is_mac, double from, double to) {
  if (is_mac) {
    day.use(kMacLogin, from - rng.uniform(2, 8), rng.uniform(1, 2));  // unlocking
    std::string_view current;
    for (double t = from; t < to - 1;) {
      const App& app = pick(rng, kMacApps, current);
      const double secs = std::min(rng.exp(app.mean_secs * 0.45, 3, 3600), to - 1 - t);
      t = day.use(app.bundle, t, secs) + rng.uniform(0.05, 1.5);
      current = app.bundle;
    }
    return;
  }
  double t = day.use(kLockScreen, from, rng.uniform(1, 4));
  t = day.use(kHomeScreen, t + 0.3, rng.uniform(1, 5));
  const App& app = pick(rng, kPhoneApps);
  t = day.use(app.bundle, t + 0.4, std::max(3.0, to - 2 - t));
  day.use(kLockScreen, t + 0.2, 1);
}

int weekday_of(std::int64_t local_midnight_s) {
  // 1970-01-01 was a Thursday (4); 0 is Sunday.
  std::int64_t days = local_midnight_s / kDay;
  return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

// A stream file name like the system's: the first event's microseconds since 2001.
std::string file_name(const std::vector<focus::FocusEvent>& events) {
  return std::to_string(static_cast<std::int64_t>(events.front().cf * 1e6));
}

std::vector<StreamEntry> entries_of(Rng& rng, const std::vector<focus::FocusEvent>& events) {
  std::vector<StreamEntry> entries;
  entries.reserve(events.size() + events.size() / 50);
  for (const auto& e : events) {
    // Now and then a record that was deleted and zeroed in place.
    if (rng.chance(0.01)) entries.push_back({Bytes(64, 0), 3});
    entries.push_back({focus_payload(e.bundle, e.cf, e.fg)});
  }
  return entries;
}

}  // namespace

std::size_t DemoSummary::events() const {
  std::size_t n = 0;
  for (const auto& d : devices) n += d.events;
  return n;
}

std::vector<focus::FocusEvent> demo_day(bool is_mac, std::int64_t day_start_unix_s, std::int64_t end_unix_s,
                                        std::uint64_t seed) {
  Rng rng(seed ^ static_cast<std::uint64_t>(day_start_unix_s) * 0x2545F4914F6CDD1Dull ^ (is_mac ? 0 : 0xABCDEFull));
  // The weekday follows the local date; callers pass local midnight as UTC
  // seconds, so the weekday is that of the local calendar day.
  int weekday = weekday_of(day_start_unix_s);
  return is_mac ? mac_day(rng, day_start_unix_s, end_unix_s, weekday)
                : phone_day(rng, day_start_unix_s, end_unix_s, weekday);
}

DemoSummary write_demo_home(const fs::path& home_dir, const DemoOptions& options) {
  TestHome home(home_dir);
  DemoSummary summary;
  std::vector<std::string> phones;
  for (int i = 0; i < std::clamp(options.phones, 0, 2); ++i) phones.emplace_back(kDemoPhoneIds[i]);
  const bool with_sample = options.sample_stream && fs::is_regular_file(*options.sample_stream);
  std::vector<std::string> listed = phones;
  if (with_sample) listed.emplace_back(kSamplePhoneId);
  const double end_cf = static_cast<double>(options.end_unix_s) - kEpoch2001;
  home.write_sync_db({.iphones = listed,
                      .other_peers = {"C4A1E2F3-0000-4000-8000-00000000A7C1"},  // a watch: not a stream device
                      .session = std::pair{end_cf - 600, std::optional<double>(end_cf - 590)},
                      .last_sync = end_cf - 590,
                      .last_attempt = end_cf - 590});

  // Local midnight of the first day, as UTC seconds.
  const std::int64_t local_end = options.end_unix_s + options.utc_offset_s;
  const std::int64_t last_midnight = local_end - ((local_end % kDay) + kDay) % kDay - options.utc_offset_s;
  const std::int64_t first_midnight = last_midnight - static_cast<std::int64_t>(options.weeks) * 7 * kDay;

  auto write_device = [&](const std::string& id, bool is_mac, const fs::path& dir, bool v2) {
    DemoDevice device{id};
    Rng file_rng(options.seed ^ std::hash<std::string>{}(id));
    // In use at the end: the days stop where the last minutes of use begin,
    // and those minutes go into the last day's file.
    const std::int64_t days_end =
        options.in_use_at_end ? local_end - (is_mac ? kMacInUseS : kPhoneInUseS) : local_end;
    for (std::int64_t midnight = first_midnight; midnight <= last_midnight; midnight += kDay) {
      auto events = demo_day(is_mac, midnight + options.utc_offset_s, days_end,
                             options.seed ^ std::hash<std::string>{}(id));
      if (options.in_use_at_end && midnight == last_midnight) {
        Rng end_rng(options.seed ^ std::hash<std::string>{}(id) ^ static_cast<std::uint64_t>(options.end_unix_s));
        Day last(local_end);
        in_use_until(end_rng, last, is_mac, static_cast<double>(days_end) + 10, static_cast<double>(local_end));
        for (auto& e : last.take()) events.push_back(std::move(e));
      }
      if (events.empty()) continue;
      // demo_day works in local seconds; shift the events back to UTC.
      for (auto& e : events) e.cf -= static_cast<double>(options.utc_offset_s);
      auto entries = entries_of(file_rng, events);
      auto bytes = v2 ? segb_v2(entries) : segb_v1(entries);
      double last_cf = std::max_element(events.begin(), events.end(), [](auto& a, auto& b) { return a.cf < b.cf; })->cf;
      TestHome::write_file(dir, file_name(events), bytes, static_cast<std::int64_t>(last_cf + kEpoch2001) + 1);
      device.files += 1;
      device.events += events.size();
    }
    summary.devices.push_back(device);
  };
  for (const auto& id : phones) write_device(id, false, home.make_remote_dir(id), false);
  if (with_sample) {
    std::ifstream in(*options.sample_stream, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Dated like the records inside it (April 2024).
    TestHome::write_file(home.make_remote_dir(kSamplePhoneId), "applaunch-segb", bytes, 1714000000);
    auto events = collect::read({home.remote_dir(kSamplePhoneId) / "applaunch-segb"});
    summary.devices.push_back(DemoDevice{kSamplePhoneId, 1, events ? events->size() : 0});
  }
  write_device("local", true, home.make_local_dir(), true);
  return summary;
}

}  // namespace collector::testing
