/*
 * Checks data_check line by line. Each case builds a model, aggregates its uses over a window with
 * the check helper and compares the returned CheckLines as a whole. The cases cover the first line
 * by device, language and age of the newest iPhone record, an empty period in both languages, and
 * the record count, day count, first record, five largest system screens and locked-Mac lines.
 */
#include "shared/view/data_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/testing/uses.h"

namespace shared::view {
namespace {

using i18n::Locale;
using stats::AppKey;
using time::Date;

using test_support::kHourMs;
using test_support::kMinMs;

// Every window and use below is an offset from this instant, so the expected clock texts follow
// from it.
const double kDay = time::Clock().midnight(Date{2025, 1, 8});  // a Wednesday, 00:00 UTC

// The values a case varies: the half-open window in milliseconds, the days with data passed on as
// the day count, and the mode of the shown query.
struct Window {
  double start_ms, end_ms;
  std::int64_t days_with_data;
  app::Mode mode;
};
constexpr app::Mode kDayMode = app::Mode::kDay;

// Aggregates the model's uses over the window with the model's own system switch, so cur's system
// time follows include_system. It leaves CheckPeriod::records unset, so data_check counts the
// window's records itself.
std::vector<CheckLine> check(const app::Model& model, app::Device device, const Window& w) {
  const ViewCtx ctx(model);
  const stats::Aggregate cur =
      stats::aggregate(model.uses, std::nullopt,
                       model.include_system ? stats::SystemApps::kInclude : stats::SystemApps::kExclude, w.start_ms,
                       w.end_ms, ctx.lookup());
  // The shown dates stay fixed to the one day whatever the window. Only mode and device change
  // between calls.
  const app::Query shown{Date{2025, 1, 8}, Date{2025, 1, 8}, w.mode, device};
  return data_check(ctx, shown, {w.start_ms, w.end_ms, &cur, w.days_with_data});
}
// Day mode with one day of data. Per the header, the day view drops the day count line, so lines
// keep no slot for it.
const Window kOneDay{kDay, kDay + 24 * kHourMs, 1, kDayMode};

TEST(DataCheck, FirstLineBySourceAndRecordAge) {
  struct Case {
    app::Device device;
    Locale language;
    std::optional<double> latest_age_ms;
    std::string k, v;
  };
  // now: 2025-01-08 15:00 UTC.
  const double now = kDay + 15 * kHourMs;
  // On the Mac the source line is shown whatever the record age. For the iPhone or both devices,
  // the expected texts show the age rounded to the nearest unit: 90 minutes reads 2h, 89 minutes
  // reads 1h, and 59m29s reads 59m. The clock time drops the seconds, so 14:00:31 reads 2:00.
  const std::vector<Case> cases = {
      {app::Device::kMac, Locale::English, 5 * kMinMs, "Source", "Apple Screen Time (this Mac), lock screen excluded"},
      {app::Device::kMac, Locale::Turkish, {}, "Kaynak", "Apple Ekran Süresi (bu Mac), kilit ekranı hariç"},
      {app::Device::kIos, Locale::English, 5 * kMinMs, "Last iPhone record", "1/8/25, 2:55\u202fPM (5m ago)"},
      {app::Device::kAll, Locale::Turkish, 5 * kMinMs, "Son iPhone kaydı", "8.01.2025 14:55 (5 dk önce)"},
      {app::Device::kIos, Locale::English, 3 * kHourMs, "Last iPhone record", "1/8/25, 12:00\u202fPM (3h ago)"},
      {app::Device::kIos, Locale::Turkish, 3 * kHourMs, "Son iPhone kaydı", "8.01.2025 12:00 (3 sa önce)"},
      {app::Device::kIos, Locale::English, 90 * kMinMs, "Last iPhone record", "1/8/25, 1:30\u202fPM (2h ago)"},
      {app::Device::kIos, Locale::English, 89 * kMinMs, "Last iPhone record", "1/8/25, 1:31\u202fPM (1h ago)"},
      {app::Device::kIos, Locale::English, 59 * kMinMs + 29'000, "Last iPhone record",
       "1/8/25, 2:00\u202fPM (59m ago)"},
      {app::Device::kIos, Locale::English, {}, "Last iPhone record", "none"},
      {app::Device::kAll, Locale::Turkish, {}, "Son iPhone kaydı", "yok"},
  };
  for (const Case& c : cases) {
    app::Model model;
    model.locale = c.language;
    model.now_ms = now;
    // Without an age the model keeps its default latest_ios_ms, which the expectations read as no
    // record ("none" / "yok").
    if (c.latest_age_ms) model.latest_ios_ms = now - *c.latest_age_ms;
    const std::vector<CheckLine> lines = check(model, c.device, kOneDay);
    // Asserted first so front() is never taken from an empty vector.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), (CheckLine{c.k, c.v, std::nullopt})) << c.v;
  }
}

TEST(DataCheck, EmptyPeriodInBothLanguages) {
  app::Model model;
  model.locale = Locale::English;
  // A use of a later day of the week is loaded but not in the shown day.
  model.uses.push_back({AppKey("com.example.chat"), kDay + 30 * kHourMs, kDay + 31 * kHourMs});
  EXPECT_EQ(check(model, app::Device::kMac, kOneDay),
            (std::vector<CheckLine>{{"Source", "Apple Screen Time (this Mac), lock screen excluded", {}},
                                    {"Records in this range", "0", {}},
                                    {"System screens excluded from totals", "0m", {}},
                                    {"Websites", "Not included", "websites"}}));
  model.locale = Locale::Turkish;
  model.include_system = true;
  // A seven-day week window does hold the use, so the count is 1 and the first record is its own
  // start (Jan 9, 06:00). The week view shows a day count even when it is 0. With include_system
  // the system line is relabelled as included, and there is no websites line in Turkish.
  EXPECT_EQ(check(model, app::Device::kIos, {kDay, kDay + 7 * 24 * kHourMs, 0, app::Mode::kWeek}),
            (std::vector<CheckLine>{{"Son iPhone kaydı", "yok", {}},
                                    {"Bu aralıktaki kayıt sayısı", "1", {}},
                                    {"Gün sayısı", "0", {}},
                                    {"Aralıktaki ilk kayıt", "9.01.2025 06:00", {}},
                                    {"Toplama dahil sistem ekranları", "0 dk", {}}}));
}

TEST(DataCheck, CountsFirstRecordAndSystemScreens) {
  app::Model model;
  model.locale = Locale::English;
  // Seven system apps of 10, 9, 7, 6, 4, 3 and 1 minutes: 40 minutes in all.
  const int minutes[] = {3, 10, 6, 1, 9, 4, 7};
  for (int i = 0; i < 7; ++i) {
    const std::string key = "com.example.sys" + std::to_string(i);
    // The meta has its third field set for these keys, and the expectations count them as system
    // screens.
    model.meta[key] = stats::AppMeta{"Sys " + std::to_string(i), "Utilities", true, false};
    // Each system use starts on its own hour, 1 to 7 after midnight, so no two overlap.
    const double from = kDay + (1 + i) * kHourMs;
    model.uses.push_back({AppKey(key), from, from + minutes[i] * kMinMs});
  }
  // The first use began before the period; an idle Mac screen of 25 minutes.
  model.uses.insert(model.uses.begin(), {AppKey("com.example.chat"), kDay - kHourMs, kDay + 0.5 * kHourMs});
  // This 25-minute key is the source of the "Mac locked or asleep" line. It is also counted: 1
  // chat + 7 system + 1 idle gives 9 records.
  model.uses.push_back({AppKey("mac:com.apple.loginwindow"), kDay + 10 * kHourMs, kDay + 10 * kHourMs + 25 * kMinMs});
  // Starts 48 hours after kDay, past the window's end, so it is not among the 9.
  model.uses.push_back({AppKey("com.example.later"), kDay + 48 * kHourMs, kDay + 49 * kHourMs});
  // The month mode keeps the day count line, and 1234 is shown with English digit grouping as
  // "1,234".
  const std::vector<CheckLine> lines =
      check(model, app::Device::kIos, {kDay - 2 * 24 * kHourMs, kDay + 24 * kHourMs, 1'234, app::Mode::kMonth});
  EXPECT_EQ(lines, (std::vector<CheckLine>{{"Last iPhone record", "none", {}},
                                           {"Records in this range", "9", {}},
                                           {"Day Count", "1,234", {}},
                                           {"First record in range", "1/7/25, 11:00\u202fPM", {}},
                                           {"System screens excluded from totals", "40m", {}},
                                           {"    Sys 1", "10m", {}},
                                           {"    Sys 4", "9m", {}},
                                           {"    Sys 6", "7m", {}},
                                           {"    Sys 2", "6m", {}},
                                           {"    Sys 5", "4m", {}},
                                           {"Mac locked or asleep (never counted)", "25m", {}},
                                           {"Websites", "Not included", "websites"}}));
  // A period that starts after the first use's start shows its own start.
  const std::vector<CheckLine> day = check(model, app::Device::kIos, kOneDay);
  // The chat use began before kDay, so the line shows the window's start instead of the use's
  // start. Index 2 holds it because the day view has no day count line.
  EXPECT_EQ(day[2], (CheckLine{"First record in range", "1/8/25, 12:00\u202fAM", {}}));
}

}  // namespace
}  // namespace shared::view
