/*
 * Checks the pickups section end to end on a UTC iPhone model whose clock stands on a Wednesday at
 * noon. The fixture adds pickups as short uses kept sorted by start. It then builds the view
 * context, working values and bar groups for a query and calls the four-argument pickups_section.
 * Each test reads the section's labels, counts, hour chart, strip and stats. The stats are
 * flattened to label=value strings with a star on marked ones.
 */
#include "shared/view/pickups_section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shared/testing/uses.h"

namespace shared::view {
namespace {

using i18n::Locale;
using stats::AppKey;
using time::Date;

using test_support::utc_at;
// Milliseconds in a minute, used to turn a pickup's length into its use's end time.
constexpr double kMinMs = 60'000;
// The Monday that the day and week tests are anchored on.
const Date kMonday{2025, 1, 6};

// An iPhone model in UTC, now on Wednesday 2025-01-08 at 12:00.
struct Fixture {
  app::Model model;
  Fixture() {
    model.locale = Locale::English;
    model.platform = app::Platform::kIphone;
    model.now_ms = utc_at({2025, 1, 8}, 12);
  }
  // One pickup: `key` for `minutes` from `hour` of day `d`.
  void pickup(const char* key, Date d, double hour, double minutes = 2) {
    model.uses.push_back({AppKey(key), utc_at(d, hour), utc_at(d, hour) + minutes * kMinMs});
    // Sorting after each push keeps the uses in start order, whatever order a test adds them in.
    std::ranges::sort(model.uses, {}, &stats::Use::start);
  }
  Pickups section(app::Mode mode, Date anchor = kMonday) {
    // The query always carries the iOS device and ends one day after its anchor; the mode passed
    // in picks the view.
    const app::Query q{anchor, time::add_days(anchor, 1), mode, app::Device::kIos};
    // model.shown is set too, so the context built from the model sees the same query.
    model.shown = q;
    const ViewCtx ctx(model);
    const WorkingValues v = working_values(ctx, q);
    // The groups come from the number of usage buckets, as the usage chart's do, so month and all
    // strips follow them.
    return pickups_section(ctx, q, v, bar_groups(q, v.cur.buckets.size()));
  }
};

std::vector<std::string> stat_texts(const Pickups& p) {
  std::vector<std::string> out;
  // A marked stat gets a trailing star, so the day view's first pickup reads "First
  // Pickup=09:30*".
  for (const PickupStat& s : p.stats) out.push_back(s.label + "=" + s.value + (s.mark ? "*" : ""));
  return out;
}

// Covers the singular English form, the locale's digit grouping and each step of count_scale,
// including the multiples of 60 above 100.
TEST(PickupsText, CountTextsAndScale) {
  struct Case {
    std::uint64_t n;
    std::string english, turkish;
  };
  for (const Case& c : std::vector<Case>{{0, "0 pickups", "0 alma"},
                                         {1, "1 pickup", "1 alma"},
                                         {2, "2 pickups", "2 alma"},
                                         {1234, "1,234 pickups", "1.234 alma"}}) {
    EXPECT_EQ(pickups_text(Locale::English, c.n), c.english);
    EXPECT_EQ(pickups_text(Locale::Turkish, c.n), c.turkish);
  }
  struct Scale {
    std::uint32_t largest;
    double scale;
  };
  for (const Scale& c : std::vector<Scale>{{0, 10}, {10, 10}, {11, 20}, {50, 50}, {51, 100}, {100, 100},
                                           {101, 120}, {121, 180}}) {
    EXPECT_EQ(count_scale(c.largest), c.scale) << c.largest;
  }
}

// With no uses, the day view still fills every label, keeps the hour scale at its smallest step of
// 10 and lists only the total.
TEST(PickupsSection, ADayWithoutUse) {
  Fixture f;
  const Pickups p = f.section(app::Mode::kDay);
  EXPECT_EQ(p.label, "Monday, January 6");
  EXPECT_EQ(p.value, "0");
  EXPECT_EQ(p.total_label, "Total Pickups");
  EXPECT_EQ(p.total, "0");
  EXPECT_EQ(p.by_hour, (std::array<std::uint32_t, 24>{}));
  EXPECT_EQ(p.hour_max, 10);
  EXPECT_EQ(p.empty, "No data");
  EXPECT_TRUE(p.first.empty());
  EXPECT_EQ(p.first_pickup_label, "First Pickup");
  EXPECT_EQ(p.first_pickup, std::nullopt);
  EXPECT_FALSE(p.first_pickup_carried);
  EXPECT_EQ(p.total_note, std::nullopt);
  // There is no first pickup, last pickup or busiest hour, since each needs at least one start.
  EXPECT_EQ(stat_texts(p), (std::vector<std::string>{"Total Pickups=0"}));
  EXPECT_EQ(p.hour_tips[0], (CountTip{"00:00–01:00", "0 pickups"}));
  EXPECT_EQ(p.hour_tips[23].title, "23:00–00:00");
  EXPECT_EQ(p.color, "#40C8E0");
}

TEST(PickupsSection, ADayWithItsTilesInBothLanguages) {
  Fixture f;
  f.pickup("com.a", kMonday, 9.5);
  f.pickup("com.b", kMonday, 9.75);
  f.pickup("com.a", kMonday, 13);
  f.pickup("com.a", {2025, 1, 7}, 8);  // the next day: only in the strip
  Pickups p = f.section(app::Mode::kDay);
  // Only the three pickups inside the shown day count here.
  EXPECT_EQ(p.value, "3");
  EXPECT_EQ(p.by_hour[9], 2u);
  EXPECT_EQ(p.by_hour[13], 1u);
  EXPECT_EQ(p.hour_tips[9].value, "2 pickups");
  EXPECT_EQ(p.hour_tips[13].value, "1 pickup");
  // The first pickup is the earliest one whose first app counts, here 09:30.
  EXPECT_EQ(p.first_pickup, "09:30");
  // The longest break lies between 09:45 and 13:00.
  EXPECT_EQ(stat_texts(p), (std::vector<std::string>{"Total Pickups=3", "First Pickup=09:30*", "Last Pickup=13:00",
                                                     "Longest Break=3h 15m", "Busiest Hour=09:00",
                                                     "Quietest Hour=13:00"}));
  // com.a leads with two pickups in the day; its next-day pickup lies outside the section's
  // window.
  ASSERT_EQ(p.first.size(), 2u);
  EXPECT_EQ(p.first[0].id, "com.a");
  EXPECT_EQ(p.first[0].count, 2u);
  EXPECT_EQ(p.first[0].name, "com.a");
  EXPECT_EQ(p.empty, std::nullopt);
  // The day view's strip is the week: Monday selected, days after now ahead.
  ASSERT_TRUE(p.week);
  ASSERT_EQ(p.week->bars.size(), 7u);
  EXPECT_EQ(p.week->bars[0].label, "M");
  EXPECT_EQ(p.week->bars[0].count, 3u);
  EXPECT_TRUE(p.week->bars[0].selected);
  EXPECT_EQ(p.week->bars[1].tip, (CountTip{"Tue Jan 7", "1 pickup"}));
  EXPECT_FALSE(p.week->bars[2].future);  // today
  EXPECT_TRUE(p.week->bars[3].future);
  // The average of the three days up to today: 4 / 3.
  ASSERT_TRUE(p.week->avg);
  EXPECT_DOUBLE_EQ(p.week->avg->v, 4.0 / 3);
  // The tick label rounds 1.33 down to 1.
  EXPECT_EQ(p.week->avg->label, "1");
  // The largest bar is 3, so the scale stays at 10.
  EXPECT_EQ(p.week->y_max, 10);

  // Switching the locale and rebuilding gives the Turkish texts, including the duration format and
  // the weekday letter.
  f.model.locale = Locale::Turkish;
  p = f.section(app::Mode::kDay);
  EXPECT_EQ(p.label, "Toplam");
  EXPECT_EQ(p.total_label, "Toplam");
  EXPECT_EQ(p.first_label, "Aldıktan sonra ilk açılan");
  EXPECT_EQ(stat_texts(p), (std::vector<std::string>{"Toplam=3", "İlk alma=09:30*", "Son alma=13:00",
                                                     "En uzun ara=3 sa 15 dk", "En yoğun saat=09:00",
                                                     "En sakin saat=13:00"}));
  EXPECT_EQ(p.week->bars[0].label, "P");
}

TEST(PickupsSection, APhoneInUseAtMidnightAndASelection) {
  Fixture f;
  // 23:50 the day before until 00:10, then a pickup of com.b at 07:00.
  f.model.uses.push_back({AppKey("com.a"), utc_at(kMonday, -10.0 / 60), utc_at(kMonday, 10.0 / 60)});
  f.pickup("com.b", kMonday, 7);
  Pickups p = f.section(app::Mode::kDay);
  // Without a selection, the use running over midnight sets the first pickup to 00:00.
  EXPECT_TRUE(p.first_pickup_carried);
  EXPECT_EQ(p.first_pickup, "00:00");
  f.model.pickup_apps = {"com.b"};
  p = f.section(app::Mode::kDay);
  // With a selection, the midnight check is skipped and the first selected pickup, at 07:00, is
  // shown.
  EXPECT_FALSE(p.first_pickup_carried);
  EXPECT_EQ(p.first_pickup, "07:00");
}

TEST(PickupsSection, ASelectionCountsOnlyItsPickupsButListsEveryTopApp) {
  Fixture f;
  // Eight apps; app 0 opens 8 pickups, app 7 one; each in its own hour.
  const char* keys[] = {"com.0", "com.1", "com.2", "com.3", "com.4", "com.5", "com.6", "com.7"};
  double hour = 0;
  for (int a = 0; a < 8; ++a) {
    // App a gets 8 - a pickups, 36 in all, each a quarter hour after the one before.
    for (int k = 0; k < 8 - a; ++k) f.pickup(keys[a], kMonday, (hour += 0.25));
  }
  Pickups p = f.section(app::Mode::kDay);
  // Without a selection, only the top six first apps are listed.
  EXPECT_EQ(p.first.size(), 6u);
  EXPECT_EQ(p.value, "36");
  f.model.pickup_apps = {"com.7"};
  p = f.section(app::Mode::kDay);
  // Selecting the eighth app adds it as a seventh row, while every count follows only its single
  // pickup.
  ASSERT_EQ(p.first.size(), 7u);
  EXPECT_EQ(p.first.back().id, "com.7");
  EXPECT_TRUE(p.first.back().selected);
  EXPECT_FALSE(p.first.front().selected);
  EXPECT_EQ(p.value, "1");
  EXPECT_EQ(p.week->bars[0].count, 1u);
  EXPECT_EQ(std::ranges::count(p.by_hour, 1u), 1);
}

TEST(PickupsSection, AWeekAveragesPerActiveDayWithPeakBusiestAndQuietest) {
  Fixture f;
  // Monday: two at 09:xx, two at 15:xx; Tuesday: one at 15:00.
  f.pickup("com.a", kMonday, 9);
  f.pickup("com.a", kMonday, 9.5);
  f.pickup("com.a", kMonday, 15);
  f.pickup("com.a", kMonday, 15.5);
  f.pickup("com.a", {2025, 1, 7}, 15);
  const Pickups p = f.section(app::Mode::kWeek);
  EXPECT_EQ(p.label, "Daily Average");
  EXPECT_EQ(p.value, "3");  // 5 pickups over 2 days with use, rounded half up
  EXPECT_EQ(p.total_label, "Daily Average");
  EXPECT_EQ(p.first_pickup_label, "Peak Hour");
  EXPECT_EQ(p.first_pickup, "15:00");  // 15 holds three, the largest count
  EXPECT_EQ(p.total_note, "Total 5");
  // The quietest hour is 09:00 with two pickups; the quietest day is Tuesday because days without
  // pickups are skipped.
  EXPECT_EQ(stat_texts(p), (std::vector<std::string>{"Daily Average=3", "Total Pickups=5", "Busiest Hour=15:00",
                                                     "Quietest Hour=09:00", "Busiest Day=Mon", "Quietest Day=Tue"}));
  ASSERT_EQ(p.week->bars.size(), 7u);
  EXPECT_TRUE(p.week->bars[0].selected);
  // In the week view only the start day is selected.
  EXPECT_FALSE(p.week->bars[1].selected);
  // Monday to Wednesday are not ahead: (4 + 1 + 0) / 3.
  EXPECT_EQ(p.week->avg->label, "2");
}

// Two hours with one pickup each: busiest takes the later hour, while peak and quietest take the
// earlier one.
TEST(PickupsSection, EqualHourCountsGiveTheLaterBusiestAndTheEarlierPeak) {
  Fixture f;
  f.pickup("com.a", kMonday, 8);
  f.pickup("com.a", kMonday, 20);
  const Pickups p = f.section(app::Mode::kWeek);
  EXPECT_EQ(p.first_pickup, "08:00");
  EXPECT_EQ(stat_texts(p)[2], "Busiest Hour=20:00");
  EXPECT_EQ(stat_texts(p)[3], "Quietest Hour=08:00");
}

TEST(PickupsSection, MonthAndAllStripsFollowTheChartsBars) {
  Fixture f;
  // Now is moved past the whole month so that none of its days is ahead.
  f.model.now_ms = utc_at({2025, 3, 20}, 12);
  f.pickup("com.a", {2025, 1, 1}, 9);
  f.pickup("com.a", {2025, 1, 6}, 9);
  f.pickup("com.a", {2025, 1, 6}, 10);
  Pickups p = f.section(app::Mode::kMonth, {2025, 1, 15});
  // The month view gives one bar per day, 31 here.
  ASSERT_EQ(p.week->bars.size(), 31u);
  EXPECT_EQ(p.week->bars[0].label, "");  // a Wednesday
  EXPECT_EQ(p.week->bars[5].label, "6");  // a Monday
  EXPECT_EQ(p.week->bars[5].count, 2u);
  EXPECT_EQ(p.week->bars[5].tip, (CountTip{"Mon Jan 6", "2 pickups"}));
  EXPECT_TRUE(p.week->bars[30].selected);
  // In the month view, busiest and quietest days are named by date.
  EXPECT_EQ(stat_texts(p)[4], "Busiest Day=Jan 6");
  EXPECT_EQ(stat_texts(p)[5], "Quietest Day=Jan 1");
  // Three pickups over two days with use.
  EXPECT_DOUBLE_EQ(p.week->avg->v, 1.5);
  // 1.5 rounds half up to 2.
  EXPECT_EQ(p.week->avg->label, "2");

  // All data over 93 days and more: weekly bars, each the average of its
  // days with use or pickups.
  const app::Query q{{2025, 1, 1}, {2025, 4, 5}, app::Mode::kAll, app::Device::kIos};
  f.model.shown = q;
  const ViewCtx ctx(f.model);
  const WorkingValues v = working_values(ctx, q);
  // The test builds the groups itself so it can compare the number of bars with them.
  const std::vector<BarGroup> groups = bar_groups(q, v.cur.buckets.size());
  p = pickups_section(ctx, q, v, groups);
  ASSERT_EQ(p.week->bars.size(), groups.size());
  EXPECT_EQ(p.week->bars[0].label, "Jan");  // the first bar, Wed Jan 1 - Sun Jan 5
  // One pickup over the first bar's one active day gives 1 a day.
  EXPECT_EQ(p.week->bars[0].count, 1u);
  EXPECT_EQ(p.week->bars[0].tip, (CountTip{"Jan 1 – Jan 5", "1 a day"}));
  EXPECT_EQ(p.week->bars[1].label, "");  // still January
  // The second bar's two pickups fall on one day, so its average is 2.
  EXPECT_EQ(p.week->bars[1].count, 2u);
  EXPECT_EQ(p.week->bars[5].label, "Feb");  // Feb 3, within the month's first week
  EXPECT_FALSE(p.week->bars[10].future);
  // The last bar starts after now, so it is ahead.
  EXPECT_TRUE(p.week->bars.back().future);
}

}  // namespace
}  // namespace shared::view
