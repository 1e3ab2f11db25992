// The screens' motions offscreen: each runs when its key changes under the
// live switch and not for a refresh that keeps the key, and the still
// switch gives the final state at once.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <algorithm>
#include <functional>
#include <string_view>

#include "Panel/testing/view_fixture.h"
#include "Panel/views/qt/category_rows_model.h"
#include "Panel/views/testing/screens_harness.h"

namespace panel::views {
namespace {

using panel::testing::at;
using panel::testing::dashboardView;
using panel::testing::fullView;
using panel::testing::set;
using testing::ScreensHarness;

// Well past every spring of the screens (the longest settles in 0.38 s).
constexpr int kSettled = 600;

std::unique_ptr<ScreensHarness> harness(bool still) {
  auto h = std::make_unique<ScreensHarness>();
  h->env->setStill(still);
  return h;
}

util::json::Value withHero(util::json::Value doc, const char* value) {
  set(doc, {"dash", "hero"}, "value", value);
  return doc;
}

// How opaque `item` is drawn inside `within`.
double opacityIn(QQuickItem* item, QQuickItem* within) {
  double opacity = 1;
  for (QQuickItem* i = item; i != nullptr && i != within; i = i->parentItem()) opacity *= i->opacity();
  return opacity;
}

// The cells of a rolling figure that are rolling now.
int rollingCells(QQuickItem* figure) {
  int rolling = 0;
  for (QQuickItem* cell : figure->childItems())
    if (cell->objectName() == "rollingCell" && cell->clip()) ++rolling;
  return rolling;
}

TEST(Motions, TheBodySpringRunsOnlyForANewAnimationKey) {
  for (bool still : {false, true}) {
    auto h = harness(still);
    h->open(withHero(dashboardView(), "2h 10m"));
    EXPECT_EQ(h->screens->bodyMotionMs(), 0);  // the first drawing
    h->show(withHero(dashboardView(), "2h 10m"));
    EXPECT_EQ(h->screens->bodyMotionMs(), 0);  // a refresh with the same figures

    h->show(withHero(dashboardView(), "2h 15m"));
    EXPECT_EQ(h->screens->bodyMotionMs(), still ? 0 : 377);
    QQuickItem* figure = h->find("heroValue");
    EXPECT_EQ(rollingCells(figure), still ? 0 : 1) << "only the changed digit rolls";
    h->step(kSettled);
    EXPECT_EQ(rollingCells(figure), 0);
    EXPECT_EQ(figure->property("text").toString(), "2h 15m");
  }
}

TEST(Motions, APeriodStepSlidesTheOldPaneOutAndTheNewOneIn) {
  for (bool still : {false, true}) {
    auto h = harness(still);
    auto doc = dashboardView();
    set(doc, {}, "nextDisabled", false);
    set(doc, {"dash"}, "period", "May 2026");
    h->open(doc);
    QSignalSpy changing(h->screens.get(), &Screens::periodChanging);
    const double width = h->find("periodPane")->width();

    h->click(h->find("nextButton"));  // direction +1
    set(doc, {"dash"}, "period", "June 2026");
    h->show(withHero(doc, "9h 1m"));
    const auto stacks = h->findAll("periodStack");
    if (still) {
      EXPECT_EQ(changing.count(), 0);
      ASSERT_EQ(stacks.size(), 1);
      EXPECT_EQ(stacks[0]->x(), 0);
      continue;
    }
    EXPECT_EQ(changing.count(), 1);
    ASSERT_EQ(stacks.size(), 2);  // the old one frozen, the new one live
    h->step(60);
    EXPECT_LT(stacks[0]->x(), 0);  // out through the leading edge
    EXPECT_LT(stacks[0]->opacity(), 1);
    EXPECT_GT(stacks[1]->x(), 0);  // in from the trailing edge
    EXPECT_LT(stacks[1]->x(), width);
    EXPECT_NE(h->findIn(stacks[0], "heroValue")->property("text"), h->findIn(stacks[1], "heroValue")->property("text"));
    h->step(kSettled);
    const auto after = h->findAll("periodStack");
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0]->x(), 0);
    EXPECT_EQ(after[0]->opacity(), 1);
    EXPECT_EQ(h->findIn(after[0], "heroValue")->property("text").toString(), "9h 1m");

    // After a pick the panes only fade, in place.
    h->click(h->findIn(h->find("modePicker"), "option_week"));
    set(doc, {"dash"}, "period", "This Week");
    h->show(doc);
    const auto faded = h->findAll("periodStack");
    ASSERT_EQ(faded.size(), 2);
    h->step(60);
    EXPECT_EQ(faded[0]->x(), 0);
    EXPECT_EQ(faded[1]->x(), 0);
    EXPECT_LT(faded[1]->opacity(), 1);
  }
}

// The list's rows, the time-of-day slice's top app and the pickups'
// first-app rows stay by position and fade their text to the next app's.
TEST(Motions, RowsStayAndFadeToTheirNextApp) {
  struct Case {
    const char* row;
    const char* label;
    std::size_t index;  // of the row edited
    std::function<void(util::json::Value&)> edit;
  };
  const Case cases[] = {
      {"appRow", "appRowName", 0,
       [](util::json::Value& d) { set(d, {"dash", "list", "rows", std::size_t{0}}, "name", "Another App"); }},
      {"sliceRow", "sliceSub", 1,
       [](util::json::Value& d) { set(d, {"dash", "dist", "slices", std::size_t{1}}, "sub", "Another App"); }},
      {"firstRow", "firstRowName", 0,
       [](util::json::Value& d) {
         set(d, {"dash", "pickups", "first", std::size_t{0}}, "id", "com.example.another");
         set(d, {"dash", "pickups", "first", std::size_t{0}}, "name", "Another App");
       }},
  };
  for (const Case& c : cases) {
    for (bool still : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.row << (still ? " still" : " live"));
      auto h = harness(still);
      auto doc = dashboardView();
      h->open(doc);
        QQuickItem* row = h->findAll(c.row).value(qsizetype(c.index));
      ASSERT_NE(row, nullptr);
      const QString before = h->findIn(row, c.label)->property("text").toString();

      c.edit(doc);
      h->show(withHero(doc, "1h 1m"));
      EXPECT_EQ(h->findAll(c.row).at(qsizetype(c.index)), row) << "the row keeps its place and its item";
      QList<QQuickItem*> inRow;
      for (QQuickItem* label : h->findAll(c.label, false))
        if (row->isAncestorOf(label)) inRow.append(label);
      if (still) {
        ASSERT_EQ(inRow.size(), 1);
        EXPECT_NE(inRow[0]->property("text").toString(), before);
        continue;
      }
      ASSERT_EQ(inRow.size(), 2);  // the old text fading out over the new one fading in
      h->step(60);
      EXPECT_EQ(inRow[0]->property("text").toString(), before);
      EXPECT_LT(opacityIn(inRow[0], row), 1);
      EXPECT_GT(opacityIn(inRow[1], row), 0);
      EXPECT_LT(opacityIn(inRow[1], row), 1);
      h->step(kSettled);
      const QString after = h->findIn(row, c.label)->property("text").toString();
      EXPECT_NE(after, before);
      EXPECT_EQ(after, inRow[1]->property("text").toString());
    }
  }
}

TEST(Motions, AShorterListDropsRowsAtItsEndOnly) {
  auto h = harness(false);
  auto doc = dashboardView();
  h->open(doc);
  const auto rows = h->findAll("appRow");
  at(doc, {"dash", "list", "rows"}).as_array().pop_back();
  h->show(doc);
  const auto fewer = h->findAll("appRow");
  ASSERT_EQ(fewer.size(), rows.size() - 1);
  EXPECT_TRUE(std::equal(fewer.begin(), fewer.end(), rows.begin()));
}

TEST(Motions, TheRangeLabelCountsToTheNextPeriod) {
  for (bool still : {false, true}) {
    auto h = harness(still);
    auto doc = dashboardView();
    h->open(doc);
    QQuickItem* range = h->find("rangeText");
    set(doc, {}, "rangeLabel", "June 2026");
    h->show(doc);
    EXPECT_EQ(range->property("moving").toBool(), !still);
    EXPECT_EQ(range->property("text").toString(), "June 2026");
    h->step(kSettled);
    EXPECT_FALSE(range->property("moving").toBool());
  }
}

TEST(Motions, AppsMoveIntoAndOutOfTheChangedListByKey) {
  for (bool still : {false, true}) {
    auto h = harness(still);
    auto doc = fullView();
    set(doc, {}, "setup", nullptr);
    set(doc, {}, "preparing", nullptr);
    h->open(doc);
    CategoryRowsModel* changed = h->screens->changedRows();
    QSignalSpy resets(changed, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(changed, &QAbstractItemModel::rowsInserted);
    const int rows = changed->rowCount();
    ASSERT_GT(rows, 0);

    // A second app's category changed: its row comes into the list.
    auto& list = at(doc, {"categories", "changed"}).as_array();
    auto moved = list.front();
    moved.as_object()["key"] = util::json::Value("com.example.moved");
    list.push_back(moved);
    h->show(doc);
    EXPECT_EQ(h->screens->categoriesMotionMs(), still ? 0 : 270);
    EXPECT_EQ(changed->rowCount(), rows + 1);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(resets.count(), 0);
    h->settle();
    const auto shown = h->findAll("changedRow");
    ASSERT_EQ(shown.size(), rows + 1);
    if (still) EXPECT_EQ(shown.last()->opacity(), 1);
    else EXPECT_LT(shown.last()->opacity(), 1);
    h->step(kSettled);
    EXPECT_EQ(shown.last()->opacity(), 1);

    // A change that keeps the lists' keys moves nothing.
    set(doc, {"categories"}, "title", "Categories again");
    h->show(doc);
    EXPECT_EQ(h->screens->categoriesMotionMs(), 0);
  }
}

}  // namespace
}  // namespace panel::views
