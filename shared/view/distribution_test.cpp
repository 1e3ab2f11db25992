/*
 * Runs distribution and its exported helpers on a Mac model set on Monday at 23:00, with two named
 * apps, and compares the returned Dist field by field. Uses are built in minutes from Monday's
 * midnight. The cases cover the Mac's hourly and the iPhone's three-hour cells, shares and tips in
 * both languages, the empty case, the all-data note and averages, the top-twelve cut and its
 * switch, shade values, system and idle filtering, Mac and iPhone merging, category rows, and the
 * cut at now.
 */
#include "shared/view/distribution.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "shared/testing/uses.h"

namespace shared::view {
namespace {

using i18n::Locale;
using stats::AppKey;
using stats::Use;

using test_support::kEm;
using test_support::kHourMs;
using test_support::kMinMs;
using test_support::kMonday;
using test_support::kMondayMs;

// A use of `minutes` length starting at `start` milliseconds.
Use use(const char* key, double start, double minutes) { return Use{AppKey(key), start, start + minutes * kMinMs}; }

// A Mac shell on a day view of Monday, evening of that day, apps with names.
app::Model monday_evening(Locale language = Locale::English, app::Platform platform = app::Platform::kMac) {
  app::Model model;
  model.locale = language;
  model.platform = platform;
  model.now_ms = kMondayMs + 23 * kHourMs;
  model.meta["app.a"] = {"App A", "Productivity", false, true};
  model.meta["app.b"] = {"App B", "Social Networking", false, false};
  return model;
}

// A one-day query on Monday with one day of data and no hour totals. The device here is iOS, but
// the cell step follows the model's platform, so the Mac model still gets hourly cells.
DistInput period_input(std::span<const Use> uses) {
  return DistInput{app::Query{kMonday, {}, app::Mode::kDay, app::Device::kIos}, uses, nullptr, 1};
}

TEST(Distribution, HourCellsOfTheMacWithSharesTipsAndSlices) {
  const app::Model model = monday_evening();
  const ViewCtx ctx(model);
  // Both uses fall in the 9:00 hour: 12m of A, then 36m of B. So B ranks first and A's cell holds
  // 12 of the hour's 48 minutes.
  const std::vector<Use> uses = {use("app.a", kMondayMs + 9 * kHourMs, 12),
                                 use("app.b", kMondayMs + 9 * kHourMs + 12 * kMinMs, 36)};
  const Dist d = distribution(ctx, period_input(uses));

  // The period scope's note is the period's label.
  EXPECT_EQ(d.note, "Today, January 6");
  EXPECT_EQ(d.peak_header, "total / peak");
  EXPECT_EQ(d.empty, std::nullopt);
  EXPECT_EQ(d.more, std::nullopt);
  EXPECT_EQ(d.scale, std::nullopt);
  ASSERT_EQ(d.rows.size(), 2u);
  const DistRow& b = d.rows[0];
  const DistRow& a = d.rows[1];
  EXPECT_EQ(b.label, "App B");
  EXPECT_EQ(a.label, "App A");
  ASSERT_TRUE(a.icon.has_value());
  EXPECT_EQ(a.icon->image, "app.a");
  ASSERT_EQ(a.cells.size(), 24u);
  EXPECT_EQ(a.sum, "12m");
  EXPECT_EQ(a.peak, "09:00");
  EXPECT_EQ(a.cells[9].tip.title, "App A" + kEm + "09:00–10:00");
  EXPECT_EQ(a.cells[9].tip.line, "12m · 25% of the hour");
  EXPECT_TRUE(a.cells[9].tip.rows.empty());
  EXPECT_EQ(a.cells[9].shade, 14.8);  // a third of the maximum
  EXPECT_EQ(b.cells[9].shade, 100);
  EXPECT_EQ(a.cells[8].shade, 0);
  EXPECT_EQ(a.cells[8].tip.line, "0m");  // no use in the hour: no share
  EXPECT_EQ(a.cells[23].tip.title, "App A" + kEm + "23:00–00:00");

  ASSERT_TRUE(d.total.has_value());
  EXPECT_EQ(d.total->label, "Total");
  EXPECT_EQ(d.total->icon, std::nullopt);
  EXPECT_EQ(d.total->sum, "48m");
  EXPECT_EQ(d.total->cells[9].shade, 100);
  EXPECT_EQ(d.total->cells[9].tip.line, "48m");
  EXPECT_EQ(d.total->cells[9].tip.rows,
            (std::vector<std::pair<std::string, std::string>>{{"App B", "36m"}, {"App A", "12m"}}));

  ASSERT_EQ(d.slices.size(), 4u);
  const std::vector<std::string> titles = {"Night" + kEm + "00–06", "Morning" + kEm + "06–12",
                                           "Afternoon" + kEm + "12–18", "Evening" + kEm + "18–24"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(d.slices[i].title, titles[i]);
  // The morning slice holds both uses: 48m, with B's 36 of 48 minutes making 75%.
  EXPECT_EQ(d.slices[1].value, "48m");
  EXPECT_EQ(d.slices[1].sub, "App B 75%");
  EXPECT_EQ(d.slices[1].icon->image, std::nullopt);  // App B has no icon image
  EXPECT_EQ(d.slices[1].icon->letter, "A");
  EXPECT_DOUBLE_EQ(d.slices[1].fill, 2880.0 / 21600);
  EXPECT_EQ(d.slices[0].sub, "—");
}

TEST(Distribution, ThreeHourCellsOfTheIphone) {
  struct Case {
    Locale language;
    std::string line;
    std::string more;
  };
  for (const Case& c : {Case{Locale::English, "1h" + kEm + "100% of these hours", "total / peak"},
                        Case{Locale::Turkish, "1 sa" + kEm + "bu saatlerin %100'i", "toplam / zirve"}}) {
    const app::Model model = monday_evening(c.language, app::Platform::kIphone);
    const ViewCtx ctx(model);
    // The use runs from 18:30 to 19:30, wholly inside the 18–21 cell. So the cell holds 100% of
    // these hours and the row peaks at "18:00".
    const std::vector<Use> uses = {use("app.a", kMondayMs + 18.5 * kHourMs, 60)};
    const Dist d = distribution(ctx, period_input(uses));
    ASSERT_EQ(d.rows.size(), 1u);
    ASSERT_EQ(d.rows[0].cells.size(), 8u);
    EXPECT_EQ(d.rows[0].peak, "18:00");
    EXPECT_EQ(d.rows[0].cells[6].tip.title, "App A" + kEm + "18:00–21:00");
    EXPECT_EQ(d.rows[0].cells[6].tip.line, c.line);
    EXPECT_EQ(d.rows[0].cells[7].tip.title, "App A" + kEm + "21:00–00:00");
    EXPECT_EQ(d.peak_header, c.more);
  }
}

TEST(Distribution, OneHourShareInTurkish) {
  const app::Model model = monday_evening(Locale::Turkish);
  const ViewCtx ctx(model);
  // 9.2 hours is 9:12, the same layout as the English case, with Turkish number and percent forms.
  const std::vector<Use> uses = {use("app.a", kMondayMs + 9 * kHourMs, 12), use("app.b", kMondayMs + 9.2 * kHourMs, 36)};
  const Dist d = distribution(ctx, period_input(uses));
  EXPECT_EQ(d.rows[1].cells[9].tip.line, "12 dk · saatin %25'i");
  EXPECT_EQ(d.total->label, "Toplam");
  EXPECT_EQ(d.slices[1].title, "Sabah" + kEm + "06–12");
  EXPECT_EQ(d.slices[1].sub, "App B %75");
}

TEST(Distribution, NoUseAtAll) {
  for (Locale language : {Locale::English, Locale::Turkish}) {
    const app::Model model = monday_evening(language);
    const ViewCtx ctx(model);
    // No use at all: no rows and no total row. Each slice shows a zero duration, the placeholder
    // sub, no icon and an empty fill.
    const Dist d = distribution(ctx, period_input({}));
    EXPECT_TRUE(d.rows.empty());
    EXPECT_EQ(d.total, std::nullopt);
    EXPECT_EQ(d.empty, language.is_english() ? "No data." : "Veri yok.");
    for (const Slice& s : d.slices) {
      EXPECT_EQ(s.value, language.is_english() ? "0m" : "0 dk");
      EXPECT_EQ(s.sub, "—");
      EXPECT_EQ(s.icon, std::nullopt);
      EXPECT_EQ(s.fill, 0);
    }
  }
}

TEST(Distribution, AllDataScopeNote) {
  app::Model model = monday_evening();
  model.dist_scope = app::Scope::kAll;
  const ViewCtx ctx(model);
  DistInput in = period_input({});
  // Without hour totals the days stay 1 and there is no first record, so the placeholder is shown.
  EXPECT_EQ(distribution(ctx, in).note, "1 recorded days" + kEm + "first record —");

  summary::HourTotals totals;
  totals.days = 4;
  totals.first_ms = kMondayMs + 5 * kHourMs;
  // 4 hours at 9:00 over 4 days average 1h a day. That fills 3600 of the morning's 21600 seconds.
  totals.hours[9] = {{AppKey("app.a"), 4 * 3600.0}};
  in.hour_totals = &totals;
  const Dist d = distribution(ctx, in);
  EXPECT_EQ(d.note, "4 recorded days" + kEm + "first record Jan 6");
  ASSERT_EQ(d.rows.size(), 1u);
  EXPECT_EQ(d.rows[0].sum, "1h");  // a day's average
  EXPECT_EQ(d.slices[1].value, "1h");
  EXPECT_DOUBLE_EQ(d.slices[1].fill, 3600.0 / 21600);

  model.locale = Locale::Turkish;
  const ViewCtx tr_ctx(model);
  EXPECT_EQ(distribution(tr_ctx, in).note, "4 kayıtlı gün" + kEm + "ilk kayıt 6 Oca");
}

TEST(Distribution, TopTwelveRowsAndTheShowAllSwitch) {
  struct Case {
    std::size_t apps;
    bool show_all;
    std::size_t rows;
    std::optional<std::string> more;
  };
  // Thirteen keys exceed the twelve-row cap: hidden by default, or all shown with "Show less".
  // Exactly twelve keys never show a switch.
  for (const Case& c : {Case{13, false, 12, "Show all (13)"}, Case{13, true, 13, "Show less"},
                        Case{12, false, 12, std::nullopt}, Case{12, true, 12, std::nullopt}}) {
    app::Model model = monday_evening();
    model.dist_all = c.show_all;
    const ViewCtx ctx(model);
    std::vector<Use> uses;
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < c.apps; ++i) keys.push_back("app." + std::to_string(i));
    // Later apps get less time so the last one is the smallest and peaks at 00:00.
    for (std::size_t i = 0; i < c.apps; ++i) uses.push_back(use(keys[i].c_str(), kMondayMs + i * kHourMs, 30 - double(i)));
    const Dist d = distribution(ctx, period_input(uses));
    EXPECT_EQ(d.rows.size(), c.rows) << c.apps << c.show_all;
    EXPECT_EQ(d.more, c.more) << c.apps << c.show_all;
  }
}

TEST(Distribution, ShadesAgainstTheFirstTwelveRowsOnly) {
  app::Model model = monday_evening();
  model.dist_all = true;
  const ViewCtx ctx(model);
  std::vector<std::string> keys;
  for (int i = 0; i < 13; ++i) keys.push_back("app." + std::to_string(i));
  std::vector<Use> uses;
  // app.0's 40 minutes at midnight is the largest value and falls in the first twelve rows. So the
  // thirteenth row's 28 minutes at 12:00 is shaded against 40.
  for (int i = 0; i < 13; ++i) uses.push_back(use(keys[i].c_str(), kMondayMs + i * kHourMs, 40 - i));
  const Dist d = distribution(ctx, period_input(uses));
  ASSERT_EQ(d.rows.size(), 13u);
  EXPECT_EQ(d.rows[0].cells[0].shade, 100);
  EXPECT_EQ(d.rows[12].cells[12].shade, cell_shade(28, 40));
}

TEST(Distribution, ShadeAndAllZeroRow) {
  struct Case {
    double v, max, shade;
  };
  // Equal values give 100 and half gives 26.9. A value above the maximum is capped at 100. A zero
  // or negative value, or a zero maximum, gives 0.
  for (const Case& c : {Case{1, 1, 100}, Case{0.5, 1, 26.9}, Case{2, 1, 100}, Case{0, 1, 0}, Case{-1, 1, 0},
                        Case{1, 0, 0}}) {
    EXPECT_EQ(cell_shade(c.v, c.max), c.shade) << c.v << "/" << c.max;
  }
  const app::Model model = monday_evening();
  const ViewCtx ctx(model);
  const std::vector<double> zeros(24, 0.0);
  const DistRow row = dist_row(ctx, "X", std::nullopt, zeros, 0, 1);
  EXPECT_EQ(row.peak, "00:00");
  EXPECT_EQ(row.sum, "0m");
  for (const Cell& cell : row.cells) EXPECT_EQ(cell.shade, 0);
  const std::vector<double> threes = {0, 0, 0, 60, 120, 120, 0, 0};
  // Indexes 4 and 5 tie at 120. The first wins, so with three-hour cells the peak is 4 x 3 =
  // "12:00".
  EXPECT_EQ(dist_row(ctx, "X", std::nullopt, threes, 120, 3).peak, "12:00");
}

TEST(Distribution, SystemScreensInBothScopes) {
  struct Case {
    bool include_system;
    app::Scope scope;
    std::vector<std::string> labels;
  };
  // Without system apps only App A remains in both scopes. The two Mac idle keys give no row in
  // either scope, so including system apps adds just one row.
  for (const Case& c : {Case{false, app::Scope::kPeriod, {"App A"}}, Case{false, app::Scope::kAll, {"App A"}},
                        Case{true, app::Scope::kPeriod, {"App A", "SpringBoard"}},
                        Case{true, app::Scope::kAll, {"App A", "SpringBoard"}}}) {
    app::Model model = monday_evening();
    model.include_system = c.include_system;
    model.dist_scope = c.scope;
    const ViewCtx ctx(model);
    const std::vector<Use> uses = {use("app.a", kMondayMs + 9 * kHourMs, 30),
                                   use("com.apple.springboard", kMondayMs + 10 * kHourMs, 20),
                                   use("mac:com.apple.loginwindow", kMondayMs + 11 * kHourMs, 60),
                                   use("mac:com.apple.ScreenSaverEngine", kMondayMs + 12 * kHourMs, 60)};
    // Builds the all-time hours from the same uses up to Tuesday's midnight, so both scopes see
    // the same data.
    summary::HourTotals totals = summary::hour_totals(uses, ctx.zone(), kMondayMs + kHourMs * 24);
    DistInput in = period_input(uses);
    in.hour_totals = &totals;
    const Dist d = distribution(ctx, in);
    std::vector<std::string> labels;
    for (const DistRow& row : d.rows) labels.push_back(row.label);
    if (c.include_system) {
      ASSERT_EQ(labels.size(), 2u);
      EXPECT_EQ(labels[0], "App A");
    } else {
      EXPECT_EQ(labels, c.labels);
    }
  }
}

TEST(Distribution, MacAndIphoneAppOfOneNameAreOneRowInTheAllDataScope) {
  app::Model model = monday_evening();
  model.dist_scope = app::Scope::kAll;
  model.meta["mac:app.notes"] = {"NOTES", "Productivity", false, false};
  model.meta["app.notes"] = {"Notes", "Productivity", false, false};
  const ViewCtx ctx(model);
  summary::HourTotals totals;
  totals.days = 1;
  // Ten minutes under the Mac key and twenty under the iPhone key merge into one 30m row. It
  // carries the iPhone key's name, "Notes".
  totals.hours[8] = {{AppKey("mac:app.notes"), 600}};
  totals.hours[9] = {{AppKey("app.notes"), 1200}};
  DistInput in = period_input({});
  in.hour_totals = &totals;
  in.shown.device = app::Device::kAll;
  Dist d = distribution(ctx, in);
  ASSERT_EQ(d.rows.size(), 1u);
  EXPECT_EQ(d.rows[0].label, "Notes");
  EXPECT_EQ(d.rows[0].sum, "30m");
  EXPECT_EQ(d.rows[0].icon->letter, "N");

  in.shown.device = app::Device::kMac;  // merge partners only for both devices
  d = distribution(ctx, in);
  EXPECT_EQ(d.rows.size(), 2u);
}

TEST(Distribution, CategoryRows) {
  app::Model model = monday_evening();
  model.dist_mode = app::Group::kCats;
  const ViewCtx ctx(model);
  // App A is Productivity and App B is Social Networking. Social ranks first with 36 minutes and
  // is shown with its category name and symbol.
  const std::vector<Use> uses = {use("app.a", kMondayMs + 9 * kHourMs, 12),
                                 use("app.b", kMondayMs + 9 * kHourMs + 12 * kMinMs, 36)};
  const Dist d = distribution(ctx, period_input(uses));
  ASSERT_EQ(d.rows.size(), 2u);
  EXPECT_EQ(d.rows[0].label, "Social");
  EXPECT_EQ(d.rows[0].icon->symbol, catalog::Category::kSocial);
  EXPECT_EQ(d.slices[1].sub, "Social 75%");
}

TEST(Distribution, PeriodScopeStopsAtNowAndSlicesAverageOverDaysWithData) {
  app::Model model = monday_evening();
  // Now at 9:30 cuts the 9:00–10:00 use to 30 minutes in the period scope.
  model.now_ms = kMondayMs + 9.5 * kHourMs;
  const ViewCtx ctx(model);
  const std::vector<Use> uses = {use("app.a", kMondayMs + 9 * kHourMs, 60)};
  DistInput in = period_input(uses);
  in.days_with_data = 0;  // counts as 1
  EXPECT_EQ(distribution(ctx, in).rows[0].sum, "30m");
  // Two days with data halve the morning slice's 30 minutes to 15m. The row sum is not divided by
  // these days.
  in.days_with_data = 2;
  EXPECT_EQ(distribution(ctx, in).slices[1].value, "15m");
}

}  // namespace
}  // namespace shared::view
