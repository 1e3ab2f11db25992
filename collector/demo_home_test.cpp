#include "collector/testing/demo_home.h"

#include <gtest/gtest.h>

#include <map>

#include "collector/collect.h"
#include "collector/discover.h"
#include "collector/testing/test_home.h"
#include "util/testing/samples.h"
#include "util/testing/temp_dir.h"

namespace collector {
namespace {

namespace fs = std::filesystem;

TEST(DemoHome, WritesReadableStreamsOfEveryKindOfUse) {
  util::testing::TempDir tmp;
  testing::DemoOptions options{.weeks = 1, .phones = 2, .end_unix_s = 1717200000, .utc_offset_s = 7200};
  auto summary = testing::write_demo_home(tmp.path(), options);
  auto devices = testing::TestHome(tmp.path()).biome().devices();
  ASSERT_TRUE(devices) << devices.error();
  ASSERT_EQ(devices->size(), 3u);
  EXPECT_EQ(devices->back().id, "local");

  std::map<std::string, std::size_t> uses;
  for (std::size_t i = 0; i < devices->size(); ++i) {
    const auto& d = (*devices)[i];
    auto files = collect::files_to_read(d.dir);
    ASSERT_TRUE(files) << files.error();
    auto events = collect::read(*files);
    ASSERT_TRUE(events) << events.error();
    EXPECT_EQ(events->size(), summary.devices[i].events) << d.id;
    EXPECT_EQ(files->size(), summary.devices[i].files) << d.id;
    for (const auto& e : *events) {
      EXPECT_LT(e.cf + 978307200.0, static_cast<double>(options.end_unix_s));
      if (e.fg) ++uses[e.bundle];
    }
  }
  for (const char* bundle : {"com.apple.control-center", "com.apple.SleepLockScreen", "com.apple.springboard",
                             "com.apple.loginwindow", "com.apple.Safari", "net.whatsapp.WhatsApp"}) {
    EXPECT_GT(uses[bundle], 0u) << bundle;
  }
  // Roughly 1,800 events a day across the three devices.
  EXPECT_GT(summary.events(), 7u * 1000);
  EXPECT_LT(summary.events(), 7u * 3000);

  // The same options write the same streams.
  util::testing::TempDir again;
  auto second = testing::write_demo_home(again.path(), options);
  EXPECT_EQ(second.events(), summary.events());
}

// A home in use at its end looks fresh at any hour and weekday: the demo's
// own days leave the phones silent overnight and the Mac over weekends.
TEST(DemoHome, InUseAtEndLeavesEveryDeviceFreshWhateverTheHour) {
  struct Case {
    const char* when;
    std::int64_t end_unix_s;
    std::int64_t utc_offset_s;
  };
  const Case cases[] = {
      {"Thursday 06:30 UTC, the phones asleep", 1798093800, 0},
      {"Monday 00:10 in UTC+2, after a weekend away from the Mac", 1797199800, 7200},
      {"Sunday 12:00 in UTC-5", 1798390800, -5 * 3600},
      {"Monday 00:00:30 UTC, a week not a minute old", 1797811230, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    util::testing::TempDir tmp;
    testing::write_demo_home(tmp.path(), {.weeks = 1, .phones = 2, .end_unix_s = c.end_unix_s,
                                          .utc_offset_s = c.utc_offset_s, .in_use_at_end = true});
    auto devices = testing::TestHome(tmp.path()).biome().devices();
    ASSERT_TRUE(devices) << devices.error();
    ASSERT_EQ(devices->size(), 3u);
    for (const auto& d : *devices) {
      auto files = collect::files_to_read(d.dir);
      ASSERT_TRUE(files) << files.error();
      auto events = collect::read(*files);
      ASSERT_TRUE(events && !events->empty()) << d.id;
      double newest = 0;
      for (const auto& e : *events) newest = std::max(newest, e.cf + 978307200.0);
      const auto end = static_cast<double>(c.end_unix_s);
      EXPECT_LT(newest, end) << d.id;
      EXPECT_GT(newest, end - 2) << d.id;  // in the day and week of the end, however young
    }
  }
}

TEST(DemoHome, RealSampleBecomesOneMorePhone) {
  DWB_SAMPLE_OR_SKIP(sample, "biome/applaunch-segb");
  util::testing::TempDir tmp;
  auto summary = testing::write_demo_home(
      tmp.path(), {.weeks = 1, .phones = 1, .end_unix_s = 1717200000, .sample_stream = sample});
  auto devices = testing::TestHome(tmp.path()).biome().devices();
  ASSERT_TRUE(devices) << devices.error();
  ASSERT_EQ(devices->size(), 3u);
  EXPECT_EQ((*devices)[1].id, testing::kSamplePhoneId);
  EXPECT_EQ(summary.devices[1].events, 85u);
}

}  // namespace
}  // namespace collector
