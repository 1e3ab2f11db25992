// The app-usage report: matching, ranks, the pieces each match gets, and the
// answer when nothing matches.
#include "dwbkit/mcp/app_usage_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dwbkit/mcp/testing/json_value.h"
#include "dwbkit/mcp/testing/view_records.h"

namespace dwbkit::mcp {
namespace {

using util::json::Object;
using util::json::Value;
namespace view = shared::view;
using testing::hours_row;
using testing::json;
using testing::list_row;

// A week's view as the builder writes it: twelve apps, two of them sharing a
// name, heat-map rows and first apps after pickups for some.
Value week_view(std::string delta) {
  // Twelve rows totalling 665 minutes (301 + 120 + 64 + 50 + 40 + 30 + 20 + 10 + 9 + 8 + 7 + 6),
  // the base of every share below.
  view::ViewModel vm;
  vm.range_label = "May 27 – Jun 2, 2024";
  view::Dashboard d;
  d.hero = {"Daily Average", "3h 12m", std::move(delta), std::nullopt};
  d.list.rows = {list_row("Instagram", "Social", "5h 1m"),      list_row("Insta Tools", "Utilities", "2h"),
                 list_row("Notes", std::nullopt, "1h 4m"),         list_row("Safari", "Information & Reading", "50m"),
                 list_row("Mail", "Productivity", "40m"),          list_row("Maps", "Travel", "30m"),
                 list_row("Music", "Entertainment", "20m"),        list_row("Clock", "Utilities", "10m"),
                 list_row("Notes", "Productivity", "9m"),          list_row("Photos", "Creativity", "8m"),
                 list_row("Podcasts", "Entertainment", "7m"),      list_row("Weather", "Weather", "6m")};
  // Instagram has two heat-map rows, and only the first, 22:00, is reported.
  d.dist.rows = {hours_row("Safari", "21:00"), hours_row("Instagram", "22:00"), hours_row("Instagram", "08:00")};
  view::Pickups p;
  view::FirstRow f;
  f.name = "Instagram";
  f.count = 12;
  p.first = {f};
  d.pickups = p;
  vm.dash = d;
  return testing::written(vm);
}

// "device" only sets the header's label, as the expected "iPhone", "Mac" and "All Devices" show.
Value args(std::string_view app, std::string_view device = "iphone") {
  return Object{{"app", app}, {"device", device}};
}

TEST(AppUsageTextTest, MatchesCarryRankCategoryPeakAndPickups) {
  // "  INSTA " trims and lower-cases to "insta", which matches two rows. 301 of 665 minutes rounds
  // to 45% and 120 of 665 to 18%. The non-empty delta adds the all-apps line with its label
  // lower-cased.
  EXPECT_EQ(app_usage_text(args("  INSTA "), week_view("↑\u200312%\u2003more than last week")),
            "iPhone · May 27 – Jun 2, 2024\n"
            "Instagram: 5h 1m (rank 1 of 12), 45% of the total, category Social, most used around 22:00, first app after a pickup 12 "
            "times\n"
            "Insta Tools: 2h (rank 2 of 12), 18% of the total, category Utilities\n"
            "All apps: daily average 3h 12m (↑\u200312%\u2003more than last week)");
}

// Both rows take rank 3 from the first "Notes" at index 2. 64/665 rounds to 10% and 9/665 to 1%.
// The empty delta leaves out the all-apps line.
TEST(AppUsageTextTest, RowsOfOneNameShareTheFirstRank) {
  // The second "Notes" row ranks as the first; a row without category has no category piece.
  EXPECT_EQ(app_usage_text(args("notes", "mac"), week_view("")),
            "Mac · May 27 – Jun 2, 2024\n"
            "Notes: 1h 4m (rank 3 of 12), 10% of the total\n"
            "Notes: 9m (rank 3 of 12), 1% of the total, category Productivity");
}

TEST(AppUsageTextTest, AtMostFiveMatchesAreReported) {
  // "a" matches seven rows, Podcasts and Weather among them, but only the first five are listed.
  // Safari is rank 4 because the first Notes, with no "a", sits at index 2.
  const std::string text = app_usage_text(args("a", "all"), week_view(""));
  EXPECT_EQ(text,
            "All Devices · May 27 – Jun 2, 2024\n"
            "Instagram: 5h 1m (rank 1 of 12), 45% of the total, category Social, most used around 22:00, first app after a pickup 12 "
            "times\n"
            "Insta Tools: 2h (rank 2 of 12), 18% of the total, category Utilities\n"
            "Safari: 50m (rank 4 of 12), 8% of the total, category Information & Reading, most used around 21:00\n"
            "Mail: 40m (rank 5 of 12), 6% of the total, category Productivity\n"
            "Maps: 30m (rank 6 of 12), 5% of the total, category Travel");
}

TEST(AppUsageTextTest, ShareOfTheTotalFromTheWholeList) {
  // 25 hours in all: 1% and less; a time that cannot be read leaves the share out.
  const auto report = [](std::string_view rows) {
    return app_usage_text(args("b"), json(R"({"rangeLabel":"Today","dash":{"list":{"rows":)" + std::string(rows) +
                                           "}}}"));
  };
  // 15 of 1500 minutes is exactly 1%.
  EXPECT_EQ(report(R"([{"name":"A","dur":"24h 45m"},{"name":"B","dur":"15m"}])"),
            "iPhone · Today\nB: 15m (rank 2 of 2), 1% of the total");
  // 0 of 1500 rounds to 0, which reads as under 1%.
  EXPECT_EQ(report(R"([{"name":"A","dur":"25h"},{"name":"B","dur":"0m"}])"),
            "iPhone · Today\nB: 0m (rank 2 of 2), under 1% of the total");
  // One unreadable row leaves no total, so no match gets a share.
  EXPECT_EQ(report(R"([{"name":"A","dur":"soon"},{"name":"B","dur":"15m"}])"), "iPhone · Today\nB: 15m (rank 2 of 2)");
}

TEST(AppUsageTextTest, NoMatchNamesTheAppsUsed) {
  // The message quotes the argument untrimmed, and no all-apps line follows even with a delta.
  EXPECT_EQ(app_usage_text(args(" TikTok "), week_view("↑")),
            "No app matching \" TikTok \" was used (iPhone · May 27 – Jun 2, 2024). Apps used: Instagram, Insta Tools, "
            "Notes, Safari, Mail, Maps, Music, Clock, Notes, Photos, Podcasts, Weather.");
  // An empty list still gives the sentence, with nothing between "used: " and the full stop.
  EXPECT_EQ(app_usage_text(args("x"), json(R"({"rangeLabel":"Today","dash":{"list":{"rows":[]}}})")),
            "No app matching \"x\" was used (iPhone · Today). Apps used: .");
  // Twenty names at most.
  Value many = json(R"({"rangeLabel":"Today","dash":{"list":{"rows":[]}}})");
  auto& rows = many.as_object()["dash"].as_object()["list"].as_object()["rows"].as_array();
  // 25 rows, a0 to a24, none holding "zz", so the names stop at the twentieth, a19.
  for (int i = 0; i < 25; ++i) rows.push_back(Object{{"name", "a" + std::to_string(i)}});
  const std::string text = app_usage_text(args("zz"), many);
  EXPECT_TRUE(text.ends_with("a18, a19.")) << text;
}

TEST(AppUsageTextTest, SearchIsUnicodeCaseInsensitiveAndNotByWords) {
  // The last two rows have a null name and no name, and they match nothing, not even "a".
  const Value rows = json(R"([{"name":"İstanbul Metro"},{"name":"STRASSE"},{"name":"Çay"},{"name":null},{}])");
  const auto names = [&](std::string_view app) {
    std::vector<std::string> out;
    for (const Value* r : find_apps(rows.as_array(), search_text(app))) {
      const Value* n = r->find("name");
      out.push_back(n && n->is_string() ? n->as_string() : "-");
    }
    return out;
  };
  EXPECT_THAT(names("çAY"), ::testing::ElementsAre("Çay"));
  // The no-break space and the tab are trimmed. Lower-casing gives "strasse" on both sides, with
  // no folding of the double s.
  EXPECT_THAT(names("\u00a0Strasse\t"), ::testing::ElementsAre("STRASSE"));
  // The search is an i with a combining dot above, which is what default lower-casing makes of the
  // capital İ.
  EXPECT_THAT(names("i̇stanbul"), ::testing::ElementsAre("İstanbul Metro"));
  EXPECT_THAT(names("a"), ::testing::ElementsAre("İstanbul Metro", "STRASSE", "Çay"));
  // The ideographic space counts as white space, so this trims to nothing.
  EXPECT_EQ(search_text(" \t\u3000"), "");
}

}  // namespace
}  // namespace dwbkit::mcp
