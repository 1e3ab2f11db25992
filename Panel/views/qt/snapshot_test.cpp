// The still snapshot, the iPhone look, the day picker and the copy button
// offscreen: pictures checked by sampled pixels and item geometry, never
// whole images.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QQuickWindow>

#include "Panel/testing/view_fixture.h"
#include "Panel/views/qt/theme.h"
#include "Panel/views/testing/screens_harness.h"

namespace panel::views {
namespace {

using panel::testing::dashboardView;
using panel::testing::fullView;
using panel::testing::set;
using testing::HarnessOptions;
using testing::ScreensHarness;
using Sent = std::vector<std::string>;

QColor pixelAt(const QImage& image, QQuickItem* item, QPointF at) {
  const QPointF p = item->mapToScene(at);
  return image.pixelColor(p.toPoint());
}

TEST(PanelSnapshot, DrawsStillAndDropsEveryEvent) {
  HarnessOptions options;
  options.mode = Screens::Mode::Still;
  options.size = QSize(1000, 1600);
  ScreensHarness h(options);
  auto doc = dashboardView();
  set(doc, {}, "banner", "Sync looks stuck.");
  h.show(doc);
  h.load("PanelSnapshot");
  EXPECT_TRUE(h.screens->env()->still());
  h.click(h.find("nextButton"));
  h.click(h.find("tableToggle"));
  h.screens->send(QStringLiteral("Refresh"));
  EXPECT_TRUE(h.takeSent().empty());  // not even SetPlatform

  const QImage image = h.view->grabWindow();
  Theme theme;
  auto* column = h.find("dashboardColumn");
  EXPECT_EQ(column->width(), 688);  // 720 less the side paddings, centred in 1000
  EXPECT_EQ(column->mapToScene(QPointF(0, 0)).x(), 156);
  EXPECT_EQ(image.pixelColor(5, 5), theme.panelBackground());
  auto* card = h.find("summaryCard");
  EXPECT_EQ(pixelAt(image, card, QPointF(card->width() / 2, card->height() - 4)), theme.cardBackground());
  EXPECT_EQ(pixelAt(image, card, QPointF(1, 1)), theme.panelBackground());  // the rounded corner
  auto* banner = h.find("banner");
  EXPECT_EQ(pixelAt(image, banner, QPointF(banner->width() - 6, 6)), theme.bannerBackground());
  // The enabled back button: white chevron on the accent.
  auto* prev = h.find("prevButton");
  EXPECT_EQ(pixelAt(image, prev, QPointF(4, 15)), theme.accentBlue());
}

TEST(PanelSnapshot, NothingWithoutAViewModel) {
  HarnessOptions options;
  options.mode = Screens::Mode::Still;
  ScreensHarness h(options);
  h.load("PanelSnapshot");
  EXPECT_EQ(h.view->rootObject()->implicitHeight(), 0);
  EXPECT_TRUE(h.findAll("spinner").isEmpty());
}

TEST(Hero, NarrowLookMovesTheInfoToTheSideColumn) {
  HarnessOptions options;
  options.platform = Platform::Iphone;
  options.size = QSize(390, 1400);
  ScreensHarness h(options);
  auto doc = dashboardView();
  set(doc, {}, "totalInfo", "Total across devices");
  h.show(doc);
  h.load("PanelView");
  const auto sent = h.takeSent();
  EXPECT_NE(std::find(sent.begin(), sent.end(), R"({"SetPlatform":"iphone"})"), sent.end());
  const bool side = !panel::testing::at(doc, {"dash", "hero", "side"}).is_null();
  EXPECT_EQ(!h.findAll("heroSideInfo").isEmpty(), side);
  EXPECT_EQ(h.findIn(h.find("heroMainColumn"), "heroInfo") != nullptr, !side);
  // The main column is as wide as its label or figure, never its change line.
  auto* main = h.find("heroMainColumn");
  auto* change = h.findIn(main, "heroChange");
  EXPECT_EQ(change->width(), main->width());
  EXPECT_GT(h.screens->sideWidth(), 0);
  // Cards pad by 14 on this look.
  auto* card = h.find("summaryCard");
  EXPECT_EQ(h.find("periodPane")->mapToItem(card, QPointF(0, 0)), QPointF(14, 14));
}

TEST(DayPicker, OpensOnTheLabelAndSendsThePickedDay) {
  ScreensHarness h;
  auto doc = dashboardView();
  set(doc, {}, "anchor", "2026-12-10");
  set(doc, {}, "firstDay", "2026-12-03");
  set(doc, {}, "today", "2026-12-16");
  h.open(doc);
  h.click(h.find("rangeLabel"));
  ASSERT_FALSE(h.findAll("monthGrid").isEmpty());
  h.click(h.find("day_10"));  // already selected
  h.click(h.find("day_2"));   // before the first day
  h.click(h.find("day_17"));  // after today
  EXPECT_TRUE(h.takeSent().empty());
  EXPECT_FALSE(h.findAll("monthGrid").isEmpty());  // still open
  h.click(h.find("day_5"));
  EXPECT_EQ(h.takeSent(), (Sent{R"({"SetAnchor":"2026-12-05"})"}));
  EXPECT_TRUE(h.findAll("monthGrid").isEmpty());  // closed before the event left

  set(doc, {}, "anchor", nullptr);
  h.show(doc);
  h.settle();
  h.click(h.find("rangeLabel"));
  EXPECT_TRUE(h.findAll("monthGrid").isEmpty());
}

TEST(DayPicker, SpeaksTheCoresLanguageAndStepsMonthsWithinTheRange) {
  struct Case {
    const char* locale;
    const char* anchor;
    const char* firstDay;
    const char* today;
    const char* shown;     // the heading when it opens
    const char* previous;  // after a step back
  };
  const Case cases[]{
      {"tr", "2026-12-10", "2026-11-20", "2026-12-16", "Aralık 2026", "Kasım 2026"},
      {"TR-tr", "2026-12-10", "2026-11-20", "2026-12-16", "Aralık 2026", "Kasım 2026"},
      {"en", "2027-01-05", "2026-12-20", "2027-01-10", "January 2027", "December 2026"},  // over the year
      {"de", "2027-01-05", "2026-12-20", "2027-01-10", "January 2027", "December 2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    Theme theme;
    ScreensHarness h;
    auto doc = dashboardView();
    set(doc, {}, "locale", c.locale);
    set(doc, {}, "anchor", c.anchor);
    set(doc, {}, "firstDay", c.firstDay);
    set(doc, {}, "today", c.today);
    h.open(doc);
    h.click(h.find("rangeLabel"));
    auto* title = h.find("monthTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), QString::fromUtf8(c.shown));
    // Today's month is the last one with days; the first day's the first.
    // An arrow that steps is in the accent colour, one that cannot is grey.
    auto arrow = [&](const char* button) { return h.findIn(h.find(button), "monthArrow")->property("color"); };
    EXPECT_EQ(arrow("previousMonth"), QVariant(theme.accentBlue()));
    EXPECT_EQ(arrow("nextMonth"), QVariant(theme.tertiaryText()));
    h.click(h.find("nextMonth"));
    EXPECT_EQ(title->property("text").toString(), QString::fromUtf8(c.shown));
    h.click(h.find("previousMonth"));
    EXPECT_EQ(title->property("text").toString(), QString::fromUtf8(c.previous));
    EXPECT_EQ(arrow("previousMonth"), QVariant(theme.tertiaryText()));
    EXPECT_EQ(arrow("nextMonth"), QVariant(theme.accentBlue()));
    h.click(h.find("previousMonth"));
    EXPECT_EQ(title->property("text").toString(), QString::fromUtf8(c.previous));
  }
}

TEST(CopyExportButton, SendsCopyJsonUnlessDisabled) {
  ScreensHarness h;
  auto doc = dashboardView();
  set(doc, {"copy"}, "disabled", false);
  h.show(doc);
  h.load("CopyExportButton");
  h.takeSent();
  h.click(h.find("copyExportButton"));
  EXPECT_EQ(h.takeSent(), (Sent{R"("CopyJson")"}));
  set(doc, {"copy"}, "disabled", true);
  h.show(doc);
  h.settle();
  EXPECT_EQ(h.find("copyExportButton")->opacity(), 0.6);
  h.click(h.find("copyExportButton"));
  EXPECT_TRUE(h.takeSent().empty());
  h.show(fullView());  // setup present: not drawn
  h.settle();
  EXPECT_TRUE(h.findAll("copyExportButton").isEmpty());
}

TEST(Theme, ThePinnedFamilyIsInstalled) {
  QFont font(Theme::fontFamily());
  EXPECT_EQ(QFontInfo(font).family(), Theme::fontFamily());
}

}  // namespace
}  // namespace panel::views
