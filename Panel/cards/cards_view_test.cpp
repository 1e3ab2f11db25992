// The cards in the dashboard body, offscreen: the events their controls
// send (compared byte for byte with what the core receives), what they show
// for the month's view model, and the still snapshot's final heights.
#include <gtest/gtest.h>

#include <QTest>

#include "Panel/cards/fill_bar_item.h"
#include "Panel/cards/heat_map_item.h"
#include "Panel/cards/mini_bars_item.h"
#include "Panel/cards/usage_chart_item.h"
#include "Panel/testing/qt_support.h"
#include "Panel/testing/view_fixture.h"
#include "Panel/views/testing/screens_harness.h"

namespace panel::cards {
namespace {

using panel::testing::at;
using panel::testing::dashboardView;
using panel::testing::set;
using views::testing::HarnessOptions;
using views::testing::ScreensHarness;
using Sent = std::vector<std::string>;

template <class T>
T* item(ScreensHarness& h, const char* name) {
  auto* found = qobject_cast<T*>(h.find(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// Moves the pointer onto a point of an item, scrolled into the window.
void hover(ScreensHarness& h, QQuickItem* target, QPointF at) {
  h.reveal(target);
  QTest::mouseMove(h.view.get(), target->mapToScene(at).toPoint());
}

// The dashboard of `doc` in a window `width` wide and as high as the
// smallest window.
std::unique_ptr<ScreensHarness> dashboardAt(const util::json::Value& doc, int width) {
  HarnessOptions options;
  options.size = QSize(width, 560);
  auto h = std::make_unique<ScreensHarness>(options);
  h->show(doc);
  h->load("PanelView");
  return h;
}

// Texts, each with its box in the window, that end inside a card whose
// content's top-right corner stands at `topRight`: each box ends there, and
// the card's right padding beside it shows only the card's ground (as the
// padding above the content shows it).
using BoxedTexts = QList<std::pair<QString, QRectF>>;
void expectInsideTheCard(const QImage& shot, QPointF topRight, const BoxedTexts& texts) {
  const int beside = int(topRight.x()) + 2;
  const QColor ground = shot.pixelColor(QPoint(beside, int(topRight.y()) - 4));
  for (const auto& [text, box] : texts) {
    EXPECT_LE(box.right(), topRight.x() + 0.01) << text.toStdString();
    for (int y = int(box.top()); y < int(box.bottom()); ++y) {
      ASSERT_EQ(shot.pixelColor(QPoint(beside, y)), ground) << text.toStdString() << " at y " << y;
    }
  }
}

TEST(CardsInTheBody, AClickOnABarSendsItsIndexOnce) {
  ScreensHarness h;
  h.show(dashboardView());
  h.load("PanelView");
  h.takeSent();
  auto* chart = item<UsageChartItem>(h, "usageChart");
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->frame().bars, 31);
  EXPECT_EQ(chart->property("aria").toString(), "Daily usage in January 2025");
  const UsageChartFrame f = chart->frame();
  const QPointF bar3(f.barLeft(3) + f.barWidth / 2, 120);
  hover(h, chart, bar3);
  EXPECT_EQ(chart->hoveredBar(), 3);
  EXPECT_TRUE(chart->tip()->shown());
  h.click(chart, bar3);
  EXPECT_EQ(h.takeSent(), Sent{R"({"BarClicked":3})"});
  EXPECT_FALSE(chart->tip()->shown());
  // The label row under the bars sends nothing.
  h.click(chart, QPointF(bar3.x(), 190));
  EXPECT_TRUE(h.takeSent().empty());

  EXPECT_EQ(h.findAll("legendEntry").size(), 3);
  EXPECT_EQ(h.find("legendValue")->property("text").toString(), "32h 5m");
}

TEST(CardsInTheBody, TheIphoneLegendTakesTheFirstArrangementThatFits) {
  auto doc = dashboardView();
  util::json::Array legend;
  for (const char* name : {"Productivity & Finance", "Entertainment", "Social Networking", "Other"}) {
    // Made in place: moving a Value temporary in makes GCC 12 warn falsely
    // (-Wmaybe-uninitialized, GCC bug 80635).
    legend.emplace_back(util::json::Object{{"name", name}, {"color", nullptr}, {"value", "12h 30m / 45%"}});
  }
  set(doc, {"dash"}, "legend", legend);
  HarnessOptions options;
  options.platform = Platform::Iphone;
  options.size = QSize(390, 1400);
  ScreensHarness h(options);
  h.show(doc);
  h.load("PanelView");
  QQuickItem* shown = h.find("legend");
  ASSERT_TRUE(shown);
  // Too wide for one row: two lines of two, short values.
  EXPECT_GT(shown->property("arrangement").toInt(), 1);
  const auto entries = h.findAll("legendEntry");
  ASSERT_EQ(entries.size(), 4);
  EXPECT_EQ(h.findIn(entries[0], "legendValue")->property("text").toString(), "12h 30m");
  QSet<int> lines;
  for (QQuickItem* e : entries) lines.insert(qRound(e->mapToScene(QPointF(0, 0)).y()));
  EXPECT_EQ(lines.size(), 2);
}

TEST(CardsInTheBody, ListButtonsSendTheirEvents) {
  auto doc = dashboardView();
  set(doc, {"dash", "list"}, "filter", "9:00–10:00");
  ScreensHarness h;
  h.show(doc);
  h.load("PanelView");
  h.takeSent();
  EXPECT_EQ(h.find("listHeaderText")->property("text").toString(), QString::fromUtf8("9:00–10:00"));
  h.click(h.find("clearFilter"));
  h.click(h.find("listMore"));
  h.click(h.find("distMore"));
  EXPECT_EQ(h.takeSent(), (Sent{R"("ClearHour")", R"("ToggleShowAll")", R"("ToggleDistAll")"}));

  // 50 rows, a divider under all but the last; the first stands below the header.
  const auto rows = h.findAll("appRow");
  ASSERT_EQ(rows.size(), 50);
  EXPECT_EQ(h.findAll("appRowDivider").size(), 49);
  EXPECT_EQ(h.findIn(rows[0], "appRowName")->property("text").toString(), "Example App 0");
  EXPECT_EQ(h.findIn(rows[0], "appRowSub")->property("text").toString(), "Social");
}

TEST(CardsInTheBody, AListWithoutHeaderOrButtons) {
  auto doc = dashboardView();
  set(doc, {"dash", "list"}, "note", "");
  set(doc, {"dash", "list"}, "more", nullptr);
  set(doc, {"dash", "list"}, "empty", "Nothing yet");
  set(doc, {"dash", "list"}, "rows", util::json::Array{});
  ScreensHarness h;
  h.show(doc);
  h.load("PanelView");
  EXPECT_TRUE(h.findAll("listHeader").isEmpty());
  EXPECT_TRUE(h.findAll("listMore").isEmpty());
  EXPECT_EQ(h.find("listEmpty")->property("text").toString(), "Nothing yet");
}

// Three years' durations end inside the card at the smallest window and a
// wide one: the text within the card's right inset, which shows only the
// card's ground beside it.
TEST(CardsInTheBody, LongDurationsEndInsideTheCard) {
  auto doc = dashboardView();
  util::json::Array rows;
  for (const auto& [dur, pct] : {std::pair{"2296h 41m", "100.0"}, {"812h 3m", "35.4"}, {"5m", "0.0"}}) {
    util::json::Value row = at(doc, {"dash", "list", "rows", std::size_t{0}});
    set(row, {}, "dur", dur);
    set(row, {}, "pct", pct);
    rows.push_back(std::move(row));
  }
  set(doc, {"dash", "list"}, "rows", std::move(rows));
  for (int width : {520, 1000}) {
    SCOPED_TRACE(width);
    const auto harness = dashboardAt(doc, width);
    ScreensHarness& h = *harness;
    QQuickItem* list = h.find("listCard");
    ASSERT_TRUE(list);
    h.reveal(list);
    const auto durations = h.findAll("appRowDuration");
    ASSERT_EQ(durations.size(), 3);
    BoxedTexts texts;
    for (QQuickItem* duration : durations) {
      texts.push_back({duration->property("text").toString(),
                       duration->mapRectToScene(QRectF(0, 0, duration->width(), duration->height()))});
    }
    expectInsideTheCard(h.view->grabWindow(), list->mapToScene(QPointF(list->width(), 0)), texts);
    // One room for the whole list: the bars keep their proportions.
    const auto bars = h.findAll("appRowBar");
    ASSERT_EQ(bars.size(), 3);
    const double full = h.findIn(bars[0], "valueBarCapsule")->width();
    EXPECT_NEAR(h.findIn(bars[1], "valueBarCapsule")->width() / full, 0.354, 1e-9);
  }
}

TEST(CardsInTheBody, TimeOfDayShowsTheHeatMapAndSlices) {
  ScreensHarness h;
  h.show(dashboardView());
  h.load("PanelView");
  auto* heat = item<HeatMapItem>(h, "heatMapCard");
  ASSERT_TRUE(heat);
  EXPECT_EQ(heat->rowLabels().size(), 11);
  EXPECT_EQ(heat->rowPlaces().size(), 11);
  EXPECT_DOUBLE_EQ(heat->height(), heat->layout().height);
  const auto slices = h.findAll("sliceRow");
  ASSERT_EQ(slices.size(), 4);
  EXPECT_TRUE(h.findAll("sliceLine").size() == 3);  // the first has no line above it
  auto* fill = qobject_cast<FillBarItem*>(h.findIn(slices[1], "fillBar"));
  ASSERT_TRUE(fill);
  EXPECT_EQ(fill->accessibleLabel(), "2.5 / 6 h");  // 0.42 × 6

  // Hovering a cell shows its tip; leaving the grid clears the pick.
  const HeatGridLayout g = heat->layout();
  hover(h, heat, g.rows[2].strip.topLeft() + QPointF(1, g.cellSize / 2));
  ASSERT_TRUE(heat->hover().picked());
  EXPECT_EQ(*heat->hover().picked(), (HeatPick{2, 0}));
  EXPECT_TRUE(heat->tip()->shown());
  hover(h, heat, QPointF(heat->width() / 2, heat->height() + 40));
  EXPECT_FALSE(heat->hover().picked());
}

// Three years' sums in the time-of-day card, at the smallest window and a
// wide one: every sum and peak drawn whole at its usual size, after the
// cells and within the card's right inset, which shows only the card's
// ground beside them.
TEST(CardsInTheBody, LongHeatMapSumsEndInsideTheCard) {
  auto doc = dashboardView();
  set(doc, {"dash", "dist", "total"}, "sum", "17366h 40m");
  QStringList expected{"17366h 40m", QString::fromStdString(at(doc, {"dash", "dist", "total", "peak"}).as_string()),
                       QString::fromStdString(at(doc, {"dash", "dist", "peakHeader"}).as_string())};
  util::json::Array& rows = at(doc, {"dash", "dist", "rows"}).as_array();
  ASSERT_GE(rows.size(), 3u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string sum = std::to_string(2497 - 211 * int(i)) + "h " + std::to_string(41 - int(i)) + "m";
    set(rows[i], {}, "sum", sum);
    expected << QString::fromStdString(sum) << QString::fromStdString(at(rows[i], {"peak"}).as_string());
  }
  expected.sort();
  for (int width : {520, 1000}) {
    SCOPED_TRACE(width);
    const auto harness = dashboardAt(doc, width);
    ScreensHarness& h = *harness;
    auto* heat = item<HeatMapItem>(h, "heatMapCard");
    ASSERT_TRUE(heat);
    h.reveal(heat);
    const HeatGridLayout g = heat->layout();
    ASSERT_FALSE(g.rows.isEmpty());
    const double cellsEnd = g.rows[0].strip.right();
    // The right column: whatever is drawn after the cells.
    BoxedTexts shown;
    const HeatTexts& texts = heat->texts();
    for (const PlacedText& t : texts.texts) {
      if (t.at.x() < cellsEnd) continue;
      shown.push_back({t.text.text(), heat->mapRectToScene(QRectF(t.at, t.text.size()))});
      EXPECT_EQ(texts.fonts[t.font].pixelSize(), 12) << t.text.text().toStdString();
      EXPECT_GE(t.at.x(), cellsEnd + kHeatSpacing - 0.01) << t.text.text().toStdString();
    }
    QStringList whole;
    for (const auto& [text, box] : shown) whole << text;
    whole.sort();
    EXPECT_EQ(whole, expected);

    // The map is as wide as the card's content.
    QQuickItem* card = h.find("timeOfDayCard");
    const QPointF topRight = heat->mapToScene(QPointF(heat->width(), 0));
    EXPECT_DOUBLE_EQ(topRight.x(), card->mapToScene(QPointF(card->width(), 0)).x());
    const QImage shot = h.view->grabWindow();
    expectInsideTheCard(shot, topRight, shown);
    // Each text is drawn up to the end of its box: its last glyph stands there.
    const QColor ground = shot.pixelColor((topRight + QPointF(2, -4)).toPoint());
    for (const auto& [text, box] : shown) {
      bool inked = false;
      for (int y = int(box.top()); y < int(box.bottom()) && !inked; ++y) {
        inked = shot.pixelColor(QPoint(int(box.right()) - 2, y)) != ground;
      }
      EXPECT_TRUE(inked) << text.toStdString();
    }
  }
}

TEST(CardsInTheBody, PickupsRowsToggleTheirApp) {
  auto doc = dashboardView();
  set(doc, {"dash", "pickups", "first", std::size_t{1}}, "id", nullptr);
  ScreensHarness h;
  h.show(doc);
  h.load("PanelView");
  auto* bars = item<MiniBarsItem>(h, "pickupsChart");
  ASSERT_TRUE(bars);
  EXPECT_TRUE(bars->hasChart());  // a month with its day strip
  EXPECT_EQ(bars->spec()->items.size(), 31);

  const auto rows = h.findAll("firstRow");
  ASSERT_EQ(rows.size(), 8);
  h.takeSent();
  h.click(rows[0]);
  h.click(rows[1]);  // no app key: nothing
  h.click(rows[5]);
  EXPECT_EQ(h.takeSent(), (Sent{R"({"TogglePickupApp":"com.example.app0"})", R"({"TogglePickupApp":"com.example.app5"})"}));
  // Two columns of four on the Mac look; the selected row and the last of
  // each column have no divider.
  EXPECT_EQ(h.findAll("firstRowDivider").size(), 8 - 2 - 1);
  // Two statistics on six columns: four empty cells; the first is marked.
  EXPECT_EQ(h.findAll("statTile").size(), 2);
  EXPECT_EQ(h.findAll("statFiller", false).size(), 4);
  EXPECT_EQ(h.findAll("firstPickupMark").size(), 1);
}

TEST(CardsInTheBody, TableSpreadsItsColumnsOverTheCard) {
  HarnessOptions options;
  options.tableOpen = true;
  ScreensHarness h(options);
  h.show(dashboardView());
  h.load("PanelView");
  QQuickItem* table = h.find("tableCard");
  ASSERT_TRUE(table);
  EXPECT_TRUE(h.findAll("chartCard").isEmpty());
  EXPECT_EQ(h.findAll("tableHead").size(), 6);
  EXPECT_EQ(h.findAll("tableCell").size(), 31 * 6);
  EXPECT_EQ(h.findAll("tableRule").size(), 31);
  const QVariantMap spacing = table->property("spacing").toMap();
  EXPECT_FALSE(spacing["scrolls"].toBool());
  const double natural = table->property("natural").toDouble();
  EXPECT_NEAR(spacing["spacing"].toDouble(), 16 + (table->width() - natural) / 5, 1e-9);
  // Spread over the card: the grid is as wide as the card.
  EXPECT_NEAR(h.find("tableGrid")->width(), table->width(), 2);
}

TEST(CardsInTheBody, TheStillSnapshotDrawsFinalHeightsAtOnce) {
  HarnessOptions options;
  options.mode = views::Screens::Mode::Still;
  ScreensHarness h(options);
  h.show(dashboardView());
  h.load("PanelSnapshot");
  auto* chart = item<UsageChartItem>(h, "usageChart");
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->property("growMs").toInt(), 0);
  const QList<BarShape> bars = chart->shownBars();
  const double sum = 3600 + 15 * 37.5 + 2400 + 15 + 600;
  EXPECT_NEAR(bars[14].bounds.height(), sum / 43200 * chart->frame().plotHeight, 1e-9);
  auto* pickups = item<MiniBarsItem>(h, "pickupsChart");
  ASSERT_TRUE(pickups);
  EXPECT_EQ(pickups->property("growMs").toInt(), 0);
}

}  // namespace
}  // namespace panel::cards
