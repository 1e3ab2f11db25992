// The screen-time report over view models written by the view-model writer
// (so the members read are the ones the builder writes) and over hand-made
// views for the lenient reading rules.
#include "dwbkit/mcp/screen_time_text.h"

#include <gtest/gtest.h>

#include "dwbkit/mcp/testing/json_value.h"
#include "dwbkit/mcp/testing/view_records.h"
#include "shared/testing/uses.h"
#include "shared/view/build.h"

namespace dwbkit::mcp {
namespace {

using util::json::Value;
namespace view = shared::view;
using testing::bar;
using testing::first_app;
using testing::json;
using testing::list_row;
using testing::written;

Value device(std::string_view d) { return util::json::Object{{"device", d}}; }

// The pickups section as the builder makes it for the week of Monday
// 2025-01-06 (or that Monday alone) on an English iPhone in UTC: Monday has
// pickups at 09:00 and 09:30 opened by Mail and at 15:00 and 15:30 by
// Instagram, Tuesday one at 15:00 by Instagram; `none` leaves them out.
view::Pickups built_pickups(shared::app::Mode mode, bool none = false) {
  using shared::test_support::add_use;
  shared::app::Model m;
  m.locale = shared::i18n::Locale::English;
  m.now_ms = shared::test_support::utc_at({2025, 1, 8}, 12);
  const shared::time::Date monday = shared::test_support::kMonday;
  if (!none) {
    add_use(m, "com.mail", monday, 9, 0.1);
    add_use(m, "com.mail", monday, 9.5, 0.1);
    add_use(m, "com.instagram", monday, 15, 0.1);
    add_use(m, "com.instagram", monday, 15.5, 0.1);
    add_use(m, "com.instagram", {2025, 1, 7}, 15, 0.1);
  }
  m.meta["com.mail"] = {"Mail", "Productivity", false, false};
  m.meta["com.instagram"] = {"Instagram", "Social Networking", false, false};
  m.query = m.shown.emplace(shared::app::Query{monday, {}, mode, shared::app::Device::kIos});
  return shared::view::build(m).dash.value().pickups.value();
}

// A week of the iPhone with every section filled.
view::ViewModel busy_week() {
  view::ViewModel vm;
  vm.range_label = "May 27 – Jun 2, 2024";
  vm.updated = "Updated 09:41";
  view::Dashboard d;
  d.hero = {"Daily Average", "3h 12m", "↑\u200312%\u2003more than last week", std::nullopt};
  d.legend = {{"Social", "#ff0000", "9h 5m"}, {"Productivity", std::nullopt, "4h 1m / 2h"}};
  d.chart.week = true;
  d.chart.bars = {bar("Mon, May 27", "3h 2m"), bar("Tue, May 28", "0m"), bar("Wed, May 29", "0m 30s")};
  d.list.rows = {list_row("Instagram", "Social", "5h 1m"), list_row("Notes", std::nullopt, "1h"),
                 list_row("Safari", "", "12m")};
  d.dist.slices = {{"Morning\u20036–12", "2h", "Instagram 40%", std::nullopt, 0.5}};
  d.pickups = built_pickups(shared::app::Mode::kWeek);
  vm.dash = d;
  return vm;
}

TEST(ScreenTimeTextTest, EverySectionOfABusyWeek) {
  EXPECT_EQ(screen_time_text(device("iphone"), written(busy_week())),
            "Screen time · iPhone · May 27 – Jun 2, 2024\n"
            "Daily Average: 3h 12m (↑\u200312%\u2003more than last week)\n"
            "By category (period total): Social 9h 5m; Productivity 4h 1m / 2h\n"
            "By day: Mon, May 27 3h 2m; Wed, May 29 0m 30s\n"
            "Most used (3 apps, top 3):\n"
            "1. Instagram (Social) 5h 1m\n"
            "2. Notes 1h\n"
            "3. Safari 12m\n"
            "Parts of the day: Morning\u20036–12 2h (most: Instagram 40%)\n"
            "Pickups: 5 total, 3 a day on average, busiest hour 15:00. First app after a pickup: Instagram 3, "
            "Mail 2 (estimated from app use).\n"
            "Updated 09:41");
}

TEST(ScreenTimeTextTest, OnlyAHeroGivesTwoLines) {
  view::ViewModel vm;
  vm.range_label = "Today";
  view::Dashboard d;
  d.hero = {"Screen Time", "0m", "", std::nullopt};
  d.chart.bars = {bar("00–01", "0m"), bar("01–02", "0m")};  // hours without use vanish, and the line with them
  vm.dash = d;
  EXPECT_EQ(screen_time_text(device("all"), written(vm)), "Screen time · All Devices · Today\nScreen Time: 0m");
}

TEST(ScreenTimeTextTest, HoursAndTheListCutAtFifteen) {
  view::ViewModel vm;
  vm.range_label = "Wed, May 29";
  view::Dashboard d;
  d.hero = {"Screen Time", "4h", "", std::nullopt};
  d.chart.week = false;
  d.chart.bars = {bar("09–10", "45m"), bar("10–11", "0m"), bar("11–12", "0m0s")};
  for (int i = 1; i <= 17; ++i) d.list.rows.push_back(list_row("App " + std::to_string(i), std::nullopt, "1m"));
  vm.dash = d;
  const std::string text = screen_time_text(device("mac"), written(vm));
  EXPECT_NE(text.find("\nBy hour: 09–10 45m\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nMost used (17 apps, top 15):\n1. App 1 1m\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n15. App 15 1m"), std::string::npos) << text;
  EXPECT_EQ(text.find("16. App 16"), std::string::npos) << text;
  EXPECT_TRUE(text.starts_with("Screen time · Mac · Wed, May 29\n")) << text;
  EXPECT_FALSE(text.ends_with("\n"));
}

TEST(ScreenTimeTextTest, BarsWithoutUseVanishInEveryWrittenFormAndAllDataIsByWeek) {
  // All data from 2024-04-03 to today 2026-12-16 is shown in weekly bars,
  // 60 days of it in daily bars.
  const auto chart = [](std::string_view anchor) {
    return screen_time_text(device("all"), json(R"({"mode":"all","anchor":")" + std::string(anchor) +
                                                R"(","today":"2026-12-16","dash":{"chart":{"week":true,"bars":[
        {"tip":{"title":"Apr 3","total":"0m"}},
        {"tip":{"title":"Apr 4 – Apr 10","total":"0m a day"}},
        {"tip":{"title":"Apr 11 – Apr 17","total":"günde 0 dk"}},
        {"tip":{"title":"Apr 18 – Apr 24","total":"1h 0m a day"}},
        {"tip":{"title":"Apr 25 – May 1","total":"10m a day"}},
        {"tip":{"title":"May 2 – May 8","total":""}}]}}})"));
  };
  EXPECT_TRUE(chart("2024-04-03").ends_with("\nBy week: Apr 18 – Apr 24 1h 0m a day; Apr 25 – May 1 10m a day; May 2 – May 8 "))
      << chart("2024-04-03");
  EXPECT_NE(chart("2026-10-17").find("\nBy day: Apr 18 – Apr 24 1h 0m a day; "), std::string::npos)
      << chart("2026-10-17");
}

TEST(ScreenTimeTextTest, WeeksOfAllDataOutsideTheCurrentYearCarryTheirYear) {
  // 2024-12-25 (a Wednesday) to today 2025-04-01: a first week of five days,
  // then fourteen from Monday 2024-12-30, the one across the new year first.
  util::json::Array bars;
  for (int i = 0; i < 15; ++i) {
    const std::string total = i == 0 ? "1h a day" : i == 1 ? "2h a day" : i == 2 ? "10m a day" : "0m a day";
    bars.push_back(json(R"({"tip":{"title":"week )" + std::to_string(i) + R"(","total":")" + total + R"("}})"));
  }
  Value view = json(R"({"mode":"all","anchor":"2024-12-25","today":"2025-04-01","dash":{"chart":{"week":true}}})");
  view.as_object()["dash"].as_object()["chart"].as_object()["bars"] = bars;
  EXPECT_TRUE(screen_time_text(device("all"), view)
                  .ends_with("\nBy week: Dec 25 – Dec 29, 2024 1h a day; Dec 30, 2024 – Jan 5, 2025 2h a day; "
                             "week 2 10m a day"))
      << screen_time_text(device("all"), view);
}

TEST(ScreenTimeTextTest, PickupsOfADayAndOfAWeekAsTheBuilderMakesThem) {
  // A day: its total and first pickup. A week: the total of its days (4 + 1),
  // the average per day with pickups and the hour holding the most.
  struct Case {
    shared::app::Mode mode;
    std::string line;
  };
  for (const Case& c : std::vector<Case>{
           {shared::app::Mode::kDay, "Pickups: 4 total, first pickup 09:00. First app after a pickup: Mail 2, "
                                     "Instagram 2 (estimated from app use)."},
           {shared::app::Mode::kWeek, "Pickups: 5 total, 3 a day on average, busiest hour 15:00. First app after a "
                                      "pickup: Instagram 3, Mail 2 (estimated from app use)."},
       }) {
    view::ViewModel vm;
    vm.dash.emplace().pickups = built_pickups(c.mode);
    const std::string text = screen_time_text(device("iphone"), written(vm));
    EXPECT_TRUE(text.ends_with("\n" + c.line)) << text;
  }
  // Without pickups in the period: no busiest hour, no first apps.
  view::ViewModel vm;
  vm.dash.emplace().pickups = built_pickups(shared::app::Mode::kWeek, true);
  const std::string text = screen_time_text(device("iphone"), written(vm));
  EXPECT_TRUE(text.ends_with("\nPickups: 0 total, 0 a day on average (estimated from app use).")) << text;
}

TEST(ScreenTimeTextTest, MembersThatAreMissingOrOfAnotherKindReadAsEmpty) {
  // No hero, a chart without "week", a list row without texts, pickups with
  // an empty first pickup and counts of other kinds, "updated" a number.
  const Value view = json(R"({"rangeLabel":7,"updated":5,"dash":{
      "chart":{"bars":[{"tip":{"title":"Mon","total":"1h"}},{"tip":null},{}]},
      "list":{"rows":[{"sub":null}]},
      "legend":"none",
      "pickups":{"total":"3","firstPickup":"","first":[{"name":"A"},{"name":"B","count":2.5}]}}})");
  EXPECT_EQ(screen_time_text(Value(), view),
            "Screen time · iPhone · \n"
            ": \n"
            "By hour: Mon 1h;  ;  \n"
            "Most used (1 apps, top 1):\n"
            "1.  \n"
            "Pickups: 3 total, first pickup . First app after a pickup: A null, B 2.5 (estimated from app use).");
}

}  // namespace
}  // namespace dwbkit::mcp
