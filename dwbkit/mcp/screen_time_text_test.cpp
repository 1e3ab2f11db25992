// The screen-time report over view models written by the view-model writer
// (so the members read are the ones the builder writes) and over hand-made
// views for the lenient reading rules.
#include "dwbkit/mcp/screen_time_text.h"

#include <gtest/gtest.h>

#include "dwbkit/mcp/testing/view_records.h"

namespace dwbkit::mcp {
namespace {

using util::json::Value;
namespace view = shared::view;
using testing::bar;
using testing::first_app;
using testing::list_row;
using testing::written;

Value json(std::string_view text) { return util::json::parse(text).value(); }

Value device(std::string_view d) { return util::json::Object{{"device", d}}; }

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
  view::Pickups p;
  p.label = "Daily Average";
  p.value = "41";
  p.total = "287";
  p.first_pickup = "07:12";
  p.first = {first_app("Instagram", 12), first_app("Mail", 9), first_app("Safari", 4),
             first_app("Notes", 2),      first_app("Maps", 1), first_app("Clock", 1)};
  d.pickups = p;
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
            "Pickups: 287 total, 41 a day on average, first pickup 07:12. First app after a pickup: Instagram 12, "
            "Mail 9, Safari 4, Notes 2, Maps 1 (estimated from app use).\n"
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
  EXPECT_NE(text.find("\nBy hour: 09–10 45m; 11–12 0m0s\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nMost used (17 apps, top 15):\n1. App 1 1m\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n15. App 15 1m"), std::string::npos) << text;
  EXPECT_EQ(text.find("16. App 16"), std::string::npos) << text;
  EXPECT_TRUE(text.starts_with("Screen time · Mac · Wed, May 29\n")) << text;
  EXPECT_FALSE(text.ends_with("\n"));
}

TEST(ScreenTimeTextTest, PickupsWithoutAverageOrFirstApps) {
  view::ViewModel vm = busy_week();
  vm.dash->pickups->label = "Total";
  vm.dash->pickups->first.clear();
  vm.dash->pickups->first_pickup = std::nullopt;
  vm.updated = std::nullopt;
  const std::string text = screen_time_text(device("iphone"), written(vm));
  EXPECT_TRUE(text.ends_with("\nPickups: 287 total (estimated from app use).")) << text;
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
