// Rebuilding stitched intervals in the store: whatever way the events were
// split across collect ticks, the history is the one a rebuild from scratch
// gives.

#include <gtest/gtest.h>
#include <fmt/format.h>

#include <algorithm>
#include <random>

#include "collector/focus.h"
#include "collector/segb.h"
#include "collector/store.h"
#include "collector/testing/sqlite_probe.h"
#include "collector/testing/stitch_examples.h"
#include "util/atomic_file.h"
#include "util/testing/samples.h"
#include "util/testing/temp_dir.h"

namespace collector::store {
namespace {

using focus::FocusEvent;
using stitch::Interval;
using stitch::OpenApp;
using stitch::testing::bg;
using stitch::testing::CC;
using stitch::testing::fg;
using stitch::testing::iv;
using testing::SqliteProbe;

// The order the store hands events to the stitcher.
std::vector<FocusEvent> in_store_order(std::vector<FocusEvent> events) {
  std::sort(events.begin(), events.end(), [](const FocusEvent& a, const FocusEvent& b) {
    if (a.cf != b.cf) return a.cf < b.cf;
    if (a.bundle != b.bundle) return a.bundle < b.bundle;
    return a.fg < b.fg;
  });
  events.erase(std::unique(events.begin(), events.end()), events.end());
  return events;
}

struct History {
  std::vector<Interval> stitched;  // by start
  std::optional<OpenApp> open;
  friend bool operator==(const History&, const History&) = default;
};

void PrintTo(const History& h, std::ostream* os) {
  for (const auto& i : h.stitched) {
    stitch::PrintTo(i, os);
    *os << " ";
  }
  if (h.open) stitch::PrintTo(*h.open, os);
}

History expected_history(const std::vector<FocusEvent>& events) {
  auto out = stitch::stitch(in_store_order(events));
  return History{std::move(out.intervals), std::move(out.open)};
}

class Restitch : public ::testing::Test {
 protected:
  std::filesystem::path path() const { return dir_ / "history.sqlite"; }

  Store& store() {
    if (!store_) {
      auto s = Store::open(path());
      if (!s) {
        ADD_FAILURE() << s.error().message;
        std::abort();
      }
      store_.emplace(std::move(*s));
      probe_.emplace(path());
    }
    return *store_;
  }

  // One collect tick for one device: store, and rebuild from the earliest
  // new event when there was one.
  void tick(const std::string& device, const std::vector<FocusEvent>& events) {
    auto since = store().insert(device, Kind::Iphone, events);
    ASSERT_TRUE(since) << since.error().message;
    if (*since) {
      auto r = store().restitch(device, **since);
      ASSERT_TRUE(r) << r.error().message;
    }
  }

  // The device's stitched (not restored) intervals and its open app.
  History stored(const std::string& device) {
    store();
    History h;
    for (const auto& r : probe_->rows("SELECT app, start_us, end_us FROM interval WHERE device = '" + device +
                                      "' AND source = 0 ORDER BY start_us")) {
      const std::int64_t start = std::stoll(r[1]), end = std::stoll(r[2]);
      h.stitched.push_back(Interval{r[0].substr(1, r[0].size() - 2), start, end - start});
    }
    auto open = probe_->rows("SELECT open_bundle, open_cf FROM device WHERE id = '" + device + "'");
    if (!open.empty() && open[0][0] != "NULL") {
      h.open = OpenApp{open[0][0].substr(1, open[0][0].size() - 2), std::stod(open[0][1])};
    }
    return h;
  }

  util::testing::TempDir dir_;
  std::optional<Store> store_;
  std::optional<SqliteProbe> probe_;
};

// Each example in one tick, in two ticks split at every boundary, and one
// event per tick; then rebuilt from scratch.
TEST_F(Restitch, ExamplesGiveTheSameHistoryHoweverTheyAreSplitIntoTicks) {
  int n = 0;
  std::vector<std::pair<std::string, History>> devices;
  for (const auto& c : stitch::testing::examples()) {
    const History want{c.intervals, c.open};
    const auto& ev = c.events;
    for (std::size_t k = 0; k <= ev.size(); ++k) {
      const std::string device = "dev" + std::to_string(n++);
      tick(device, {ev.begin(), ev.begin() + k});
      tick(device, {ev.begin() + k, ev.end()});
      EXPECT_EQ(stored(device), want) << c.name << " split after " << k << " events";
      devices.emplace_back(device, want);
    }
    const std::string device = "dev" + std::to_string(n++);
    for (const auto& e : ev) tick(device, {e});
    EXPECT_EQ(stored(device), want) << c.name << " one event per tick";
    devices.emplace_back(device, want);
  }
  ASSERT_TRUE(store().restitch_all());
  for (const auto& [device, want] : devices) EXPECT_EQ(stored(device), want) << device << " after a full rebuild";
}

// The overlay reopening an app across a tick boundary, in both places where
// the boundary can fall.
TEST_F(Restitch, ReopenByTheOverlayAcrossTicks) {
  const History want{{iv("A", 10, 20), iv("A", 20.5, 26)}, std::nullopt};
  // The tick ends between A's close and the overlay.
  tick("close", {fg("A", 10), bg("A", 20)});
  tick("close", {fg("A", 10), bg("A", 20), fg(CC, 20.5), bg(CC, 26)});
  EXPECT_EQ(stored("close"), want);
  // The tick ends while the overlay shows the reopened app.
  tick("overlay", {fg("A", 10), bg("A", 20), fg(CC, 20.5)});
  EXPECT_EQ(stored("overlay"), (History{{iv("A", 10, 20)}, OpenApp{"A", 20.5}}));
  tick("overlay", {bg(CC, 26)});
  EXPECT_EQ(stored("overlay"), want);
}

TEST_F(Restitch, AnAppOpenBeforeSinceIsRebuiltWhole) {
  tick("p", {fg("A", 10)});
  EXPECT_EQ(stored("p"), (History{{}, OpenApp{"A", 10}}));
  tick("p", {fg("B", 100), bg("B", 110)});
  EXPECT_EQ(stored("p"), (History{{iv("A", 10, 100), iv("B", 100, 110)}, std::nullopt}));
}

TEST_F(Restitch, ARestoredIntervalReachingSinceMovesTheWindowAndStays) {
  // Restored X from 50 s to 150 s, before anything was collected.
  const Interval restored[] = {iv("X", 50, 150)};
  ASSERT_EQ(store().import("p", Kind::Iphone, restored).value(), 1);
  tick("p", {fg("A", 60), bg("A", 70)});
  tick("p", {fg("B", 140), bg("B", 145)});  // since 140: the window starts at 50
  EXPECT_EQ(stored("p"), (History{{iv("A", 60, 70), iv("B", 140, 145)}, std::nullopt}));
  EXPECT_EQ(probe_->rows("SELECT app, source FROM interval WHERE device = 'p' ORDER BY start_us"),
            (std::vector<std::vector<std::string>>{{"'X'", "1"}, {"'A'", "0"}, {"'B'", "0"}}));
  // A stitched interval with the restored one's start and app replaces it.
  tick("p", {fg("X", 50), bg("X", 55)});
  EXPECT_EQ(probe_->rows("SELECT app, end_us - start_us, source FROM interval WHERE device = 'p' ORDER BY start_us"),
            (std::vector<std::vector<std::string>>{{"'X'", "5000000", "0"}, {"'A'", "10000000", "0"}, {"'B'", "5000000", "0"}}));
}

TEST_F(Restitch, EventsArrivingLateRebuildFromTheirTime) {
  tick("p", {fg("A", 10), fg("B", 50), fg("C", 90)});
  // A phone's older stream file shows up later.
  tick("p", {fg("D", 30), bg("D", 40)});
  EXPECT_EQ(stored("p"), expected_history({fg("A", 10), fg("B", 50), fg("C", 90), fg("D", 30), bg("D", 40)}));
  EXPECT_EQ(stored("p"), (History{{iv("A", 10, 30), iv("D", 30, 40), iv("B", 50, 90)}, OpenApp{"C", 90}}));
}

TEST_F(Restitch, EventsJustBeforeTheWindowAreNotStitchedAgain) {
  // A repeated foreground of A half a millisecond before B takes over.
  tick("p", {fg("A", 10), fg("A", 19.9995), fg("B", 20)});
  // The window starts at B's opening; A's late repeat must not come back as
  // an interval of its own.
  tick("p", {fg("C", 30)});
  EXPECT_EQ(stored("p"), (History{{iv("A", 10, 20), iv("B", 20, 30)}, OpenApp{"C", 30}}));
}

TEST_F(Restitch, ADeviceWithoutEventsIsLeftEmpty) {
  ASSERT_TRUE(store().restitch("nobody", 0.0));
  ASSERT_TRUE(store().insert("p", Kind::Iphone, {}));
  ASSERT_TRUE(store().restitch("p", 0.0));
  EXPECT_EQ(stored("p"), History{});
  EXPECT_EQ(store().counts().value(), (Counts{0, 0}));
}

// A model check: random histories arriving in random ticks (in order, out of
// order, with files read again) always store what stitching all events at
// once gives, and a full rebuild changes nothing.
TEST_F(Restitch, RandomTicksMatchStitchingEverythingAtOnce) {
  std::mt19937 rng(20240417);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const std::vector<std::string> bundles = {"A", "A", "B", "B", "C", CC, CC, ""};
  std::vector<std::pair<std::string, History>> checked;

  for (int trial = 0; trial < 300; ++trial) {
    // GCC 12 warns falsely on "..." + a std::string temporary (-Wrestrict, GCC bug 105651).
    const std::string device = fmt::format("t{}", trial);
    std::vector<FocusEvent> events;
    const int n = 4 + pick(30);
    for (int i = 0; i < n; ++i) {
      // Half-second steps put many events within one reopen window; now and
      // then two events share a time or a microsecond.
      double cf = 10 + 0.5 * pick(60);
      if (pick(8) == 0) cf += 1e-7;
      if (pick(8) == 0) cf -= 0.0005;  // inside the millisecond before another event
      events.push_back(FocusEvent{bundles[pick(static_cast<int>(bundles.size()))], cf, pick(2) == 0});
    }
    std::vector<std::vector<FocusEvent>> ticks(1 + pick(5));
    const int mode = pick(3);
    auto sorted = events;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.cf < b.cf; });
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      if (mode == 0) {
        // In time order, cut at random places.
        ticks[std::min(ticks.size() - 1, i * ticks.size() / sorted.size() + (pick(4) == 0))].push_back(sorted[i]);
      } else {
        ticks[pick(static_cast<int>(ticks.size()))].push_back(sorted[i]);  // any order
      }
    }
    if (pick(3) == 0) {
      // Restored intervals never change what is stitched.
      const Interval restored[] = {iv("R", 10 + 0.5 * pick(60), 45)};
      ASSERT_TRUE(store().import(device, Kind::Iphone, restored));
    }
    std::vector<FocusEvent> so_far;
    for (const auto& t : ticks) {
      so_far.insert(so_far.end(), t.begin(), t.end());
      // Mode 2: every tick reads all files again, as the collect tick does.
      tick(device, mode == 2 ? so_far : t);
      ASSERT_EQ(stored(device), expected_history(so_far)) << "trial " << trial;
    }
    checked.emplace_back(device, expected_history(events));
  }
  ASSERT_TRUE(store().restitch_all());
  for (const auto& [device, want] : checked) ASSERT_EQ(stored(device), want) << device << " after a full rebuild";
}

// ---- the real sample stream

std::vector<FocusEvent> sample_events(const std::filesystem::path& path) {
  const auto bytes = util::read_file(path);
  EXPECT_TRUE(bytes) << bytes.error();
  auto entries = segb::parse(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
  EXPECT_TRUE(entries) << entries.error();
  std::vector<FocusEvent> events;
  for (const auto& e : *entries) {
    if (std::all_of(e.payload.begin(), e.payload.end(), [](std::uint8_t b) { return b == 0; })) continue;
    if (auto ev = focus::decode(e.payload)) events.push_back(*ev);
  }
  return events;
}

TEST_F(Restitch, RealStreamStitchesIntoTheHandCountedIntervals) {
  DWB_SAMPLE_OR_SKIP(path, "biome/applaunch-segb");
  const auto events = sample_events(path);
  ASSERT_EQ(events.size(), 85u);
  tick("iphone", events);

  // Worked through by hand from the 85 events (no Control Center among
  // them): 42 foreground runs, 2,237.196298 s in all, nothing left open.
  // The App Store's own background event after a location prompt closed it
  // and the camera's after another prompt find nothing open, and at
  // cf 734443390.557716 the AuthKit sheet's foreground sorts before Tweetie's
  // background (byte order of the bundles), ending Tweetie there.
  const Kind iphone[] = {Kind::Iphone};
  const auto rows = store().intervals(iphone, 0, std::numeric_limits<std::int64_t>::max()).value();
  ASSERT_EQ(rows.size(), 42u);
  std::int64_t total = 0;
  for (const auto& r : rows) total += r.duration_us;
  EXPECT_EQ(total, 2'237'196'298);
  EXPECT_EQ(rows.front(), (StoredInterval{"iphone", "com.apple.purplebuddy", 1712156667641720, 339'358'499, false}));
  EXPECT_EQ(rows[2], (StoredInterval{"iphone", "com.apple.AppStore", 1712157015383995, 9'827'475, false}));
  // Settings from cf 733863658.046715 until the app library came up.
  EXPECT_EQ(rows[20], (StoredInterval{"iphone", "com.apple.Preferences", 1712170858046715, 726'582'299, false}));
  EXPECT_EQ(rows[30], (StoredInterval{"iphone", "com.atebits.Tweetie2", 1712750561165175, 29'392'541, false}));
  EXPECT_EQ(rows[31], (StoredInterval{"iphone", "com.apple.AuthKitUIService", 1712750590557716, 98'101'131, false}));
  EXPECT_EQ(rows.back(), (StoredInterval{"iphone", "org.coolstar.SileoStore", 1713360135396036, 303'820'449, false}));
  EXPECT_EQ(stored("iphone").open, std::nullopt);
  const History whole = stored("iphone");

  // The same stream collected over two ticks, cut anywhere, and over one
  // tick per event.
  for (std::size_t k = 0; k <= events.size(); ++k) {
    const std::string device = "split" + std::to_string(k);
    tick(device, {events.begin(), events.begin() + k});
    tick(device, events);  // the next tick reads the whole file again
    ASSERT_EQ(stored(device), whole) << "split after " << k;
  }
  for (const auto& e : events) tick("each", {e});
  EXPECT_EQ(stored("each"), whole);
}

}  // namespace
}  // namespace collector::store
