/*
 * Adapts the screens' numeric rules for QML. Each method converts its QVariant or Qt arguments to
 * plain types and calls the views:: rule of the same role. It then packs the result into numbers,
 * lists or QVariantMaps whose keys are the names QML bindings read. No state is kept between
 * calls, so their order does not matter.
 */
#include "Panel/views/qt/rules_object.h"

#include <QHash>
#include <cmath>
#include <vector>

#include "Panel/views/rules/bars.h"
#include "Panel/views/rules/categories_rules.h"
#include "Panel/views/rules/check_row.h"
#include "Panel/views/rules/dashboard_rules.h"
#include "Panel/views/rules/fit_first.h"
#include "Panel/views/rules/hero_column.h"
#include "Panel/views/rules/hero_text.h"
#include "Panel/views/rules/motion.h"
#include "Panel/views/rules/rolling_text.h"
#include "Panel/views/rules/segmented.h"
#include "Panel/views/rules/text_fit.h"

namespace panel::views {

namespace {
std::vector<double> numbers(const QVariantList& list) {
  std::vector<double> out;
  out.reserve(list.size());
  for (const QVariant& v : list) out.push_back(v.toDouble());
  return out;
}
}  // namespace

int Rules::fitFirst(const QVariantList& idealWidths, double offered) const {
  return views::fitFirst(numbers(idealWidths), offered);
}

double Rules::valueBarWidth(double fraction, double width, double reserve) const {
  return views::valueBarWidth(fraction, width, reserve);
}

double Rules::valueBarGap() const { return kValueBarGap; }

// A fraction that does not convert to a number, such as a null or undefined value from QML,
// reaches the rule as NaN rather than as 0.
double Rules::progressFillWidth(const QVariant& fraction, double width) const {
  bool ok = false;
  const double f = fraction.toDouble(&ok);
  return views::progressFillWidth(ok ? f : std::nan(""), width);
}

// Both scale the offered width by fixed shares, so they grow linearly with it.
double Rules::slidingWidth(double width) const { return width * kSlidingShare; }
double Rules::slidingShift(double width) const { return width * kSlidingShift; }

QVariantList Rules::rollingSlots(const QString& text) const {
  QVariantList out;
  for (const auto& slot : views::rollingSlots(text))
    out.append(QVariantMap{{"id", slot.id}, {"character", slot.character}});
  return out;
}

// Previous characters are looked up by slot id, not by string position. A slot whose id is missing
// from `previous` gets "" there and is marked changed unless its own character is also empty. A
// slot whose id and character both match is unchanged. That is what lets a figure roll only the
// cells that differ.
QVariantList Rules::rollingCells(const QString& text, const QString& previous) const {
  QHash<int, QString> before;
  for (const auto& slot : views::rollingSlots(previous)) before.insert(slot.id, slot.character);
  QVariantList out;
  for (const auto& slot : views::rollingSlots(text))
    out.append(QVariantMap{{"id", slot.id},
                           {"character", slot.character},
                           {"previous", before.value(slot.id, QString())},
                           {"changed", before.value(slot.id, QString()) != slot.character}});
  return out;
}

// True exactly when the segmented pick rule yields a value for this press.
bool Rules::picks(const QString& value, const QString& option) const {
  return segmentedPick(value, option).has_value();
}

QVariantMap Rules::segmented(const QVariantList& labelWidths, bool fill, double offered) const {
  const auto layout = segmentedLayout(numbers(labelWidths), fill, offered);
  QVariantList widths;
  for (double w : layout.widths) widths.append(w);
  return {{"widths", widths}, {"width", layout.width}};
}

// Only each option's "value" field is read. An option without one contributes "", so the indices
// still line up with `options`.
int Rules::segmentedIndex(const QVariantList& options, const QString& value) const {
  QStringList values;
  for (const QVariant& option : options) values.append(option.toMap().value(QStringLiteral("value")).toString());
  return views::segmentedIndex(values, value);
}

// Only the "widths" list of the map from segmented() is read back; the rebuilt layout's total
// width keeps its default.
QVariantMap Rules::segmentPlace(const QVariantMap& layout, int index) const {
  SegmentedLayout shown;
  shown.widths = numbers(layout.value(QStringLiteral("widths")).toList());
  const SegmentPlace place = views::segmentPlace(shown, index);
  return {{"shown", place.shown}, {"x", place.x}, {"width", place.width}};
}

QVariantMap Rules::segmentLook(int index, int selectedIndex) const {
  const SegmentLook look = views::segmentLook(index, selectedIndex);
  return {{"selected", look.selected}, {"weight", look.weight}};
}

// The list name is turned into a list kind by rowList before the look is chosen.
QVariantMap Rules::categoryRowLook(const QString& listName) const {
  const CategoryRowLook look = views::categoryRowLook(rowList(listName));
  return {{"group", look.group}, {"pad", look.pad}, {"iconSize", look.iconSize}, {"showsSub", look.showsSub}};
}

// The map's keys are the names the row menu's QML reads. A renamed field here has to be renamed
// there too.
QVariantMap Rules::rowMenuLook() const {
  const RowMenuLook look = views::rowMenuLook();
  return {{"fontSize", look.fontSize},
          {"dotX", look.dotX},
          {"dotSize", look.dotSize},
          {"textLeft", look.textLeft},
          {"textRight", look.textRight}};
}

int Rules::minimumPixelSize(double size, double scale) const { return views::minimumPixelSize(size, scale); }

QVariantMap Rules::checkRowLook(bool iphone) const {
  const CheckRowLook look = views::checkRowLook(iphone);
  return {{"pad", look.pad},
          {"fontSize", look.fontSize},
          {"fit", look.fit},
          {"keyMinimumPixelSize", look.keyMinimumPixelSize},
          {"valueMinimumPixelSize", look.valueMinimumPixelSize}};
}

QVariantMap Rules::checkRowWidths(bool iphone, bool valueFirst, double width, bool hasInfo, double infoWidth,
                                  double keyNatural, double valueNatural) const {
  const CheckRowWidths w = views::checkRowWidths(iphone, valueFirst, width, hasInfo, infoWidth, keyNatural, valueNatural);
  return {{"key", w.key}, {"value", w.value}, {"infoRoom", w.infoRoom}};
}

double Rules::heroSideGap(double rowWidth, double mainWidth, double sideWidth) const {
  return views::heroSideGap(rowWidth, mainWidth, sideWidth);
}

double Rules::heroSideX(double heroWidth, double columnWidth, double measuredWidth) const {
  return views::heroSideX(heroWidth, columnWidth, measuredWidth);
}

double Rules::heroChangeArrowRoom(bool shown, double arrowWidth) const {
  return views::heroChangeArrowRoom(shown, arrowWidth);
}

QString Rules::heroChangeText(const QStringList& wordings, const QVariantList& advances, double offered) const {
  return views::heroChangeText(wordings, numbers(advances), offered);
}

QVariantMap Rules::categoriesColumn(double width, bool scrolls, bool showsPanelHeader, bool iphone) const {
  const CategoriesColumn c = views::categoriesColumn(width, scrolls, showsPanelHeader, iphone);
  return {{"width", c.width}, {"x", c.x}, {"topPadding", c.topPadding}, {"pad", c.pad}};
}

double Rules::tableChevronRotation(bool tableShown) const { return views::tableChevronRotation(tableShown); }

// Returns 0 for a name not in the table, the same as while still. The live tests expect 377 for
// "body" and 270 for "categories".
int Rules::motionMs(const QString& name, bool still) const {
  struct Named {
    const char* name;
    double seconds;
  };
  // Built once, on the first call. Entries wrapped in settleSeconds are springs turned into the
  // time they take to settle; the others are already durations in seconds.
  static const Named kMotions[]{
      {"segmented", settleSeconds(motion::segmented)}, {"banner", settleSeconds(motion::banner)},
      {"rangeLabel", settleSeconds(motion::rangeLabel)}, {"categories", settleSeconds(motion::categories)},
      {"tableToggle", settleSeconds(motion::tableToggle)}, {"body", settleSeconds(motion::body)},
      {"setup", settleSeconds(motion::setup)},            {"rootFade", motion::rootFade},
      {"updatedLine", motion::updatedLine},               {"progress", motion::progress},
      {"sliding", motion::sliding},                       {"crossFade", motion::crossFade},
      {"chartGrow", settleSeconds(motion::chartGrow)},    {"chartHover", motion::chartHover}};
  // Linear search by exact name; the first match wins.
  for (const Named& m : kMotions)
    if (name == QLatin1String(m.name)) return views::motionMs(m.seconds, still);
  return 0;
}

// The direction is that of the last period step; the two offsets say where the new stack enters
// from and where the old one leaves to.
QVariantMap Rules::paneSlide(int direction, double width) const {
  const PaneSlide slide = views::paneSlide(direction, width);
  return {{"enterFrom", slide.enterFrom}, {"leaveTo", slide.leaveTo}};
}

}  // namespace panel::views
