/*
 * Implements CardRules for the cards' QML. Each function reads QML's variants into model types
 * with fromVariant, measures texts in cardFont where a rule needs widths, calls the matching rules
 * function and packs its answer into maps and lists under the keys the QML reads. Colours resolve
 * in the light or dark appearance passed in, not the watcher's, so a binding that passes `dark` is
 * evaluated again on a switch. The watcher only forwards darkChanged to the dark property.
 */
#include "Panel/cards/card_rules_object.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

#include "Panel/cards/card_item.h"
#include "Panel/cards/chart_paint.h"

#include "Panel/cards/legend_rules.h"
#include "Panel/cards/list_rules.h"
#include "Panel/cards/pickups_rules.h"
#include "Panel/cards/short_name.h"
#include "Panel/cards/slice_rules.h"
#include "Panel/cards/table_rules.h"
#include "Panel/cards/variant_reader.h"

namespace panel::cards {

namespace {

Platform look(bool iphone) { return iphone ? Platform::Iphone : Platform::Mac; }

QList<double> numbers(const QVariantList& list) {
  QList<double> out;
  out.reserve(list.size());
  for (const QVariant& v : list) out.push_back(v.toDouble());
  return out;
}

QVariant orNull(const std::optional<QString>& text) { return text ? QVariant(*text) : QVariant::fromValue(nullptr); }

}  // namespace

CardRules::CardRules(QObject* parent) : QObject(parent) {
  connect(&watcher_, &AppearanceWatcher::darkChanged, this, &CardRules::darkChanged);
}

QString CardRules::shortName(bool iphone, const QString& name) const { return cards::shortName(look(iphone), name); }

QString CardRules::legendValue(bool iphone, const QString& value) const {
  return cards::legendValue(look(iphone), value);
}

// The widths are measured here rather than taken from QML, so the layout matches the fonts
// painted. A line carries "clips" only when it shrinks; its "widths" list then holds the shrunk
// widths and is empty otherwise.
QVariantMap CardRules::legendLayout(const QVariant& items, bool iphone, double offered) const {
  QVariantList lines;
  const LegendLayout layout = cards::legendLayout(look(iphone), numbers(legendEntryWidths(items, iphone)), offered);
  for (const LegendLine& line : layout.lines) {
    QVariantList entries, widths;
    for (int i : line.entries) entries.push_back(i);
    for (double w : line.shrunk.value_or(QList<double>{})) widths.push_back(w);
    lines.push_back(QVariantMap{{"entries", entries}, {"clips", line.shrunk.has_value()}, {"widths", widths}});
  }
  // The Mac look flows the given items itself, so they are handed back; the iPhone look draws from
  // the lines and gets an empty list.
  return {{"flowItems", iphone ? QVariant(QVariantList{}) : items},
          {"arrangement", layout.arrangement},
          {"lines", lines}};
}

// Only the clips flag and the widths come back from QML. The line's entries are not needed, since
// `index` is the entry's place within the line, and a place past the shrunk widths gets `natural`.
double CardRules::legendEntryWidth(const QVariantMap& line, int index, double natural) const {
  LegendLine shown;
  if (line.value(QStringLiteral("clips")).toBool()) shown.shrunk = numbers(line.value(QStringLiteral("widths")).toList());
  return cards::legendEntryWidth(shown, index, natural);
}

QVariantList CardRules::legendEntryWidths(const QVariant& items, bool iphone) const {
  const QFont name = cardFont(14, QFont::Medium);
  const QFont value = cardFont(14);
  QVariantList out;
  for (const model::LegendItem& item : fromVariant<QList<model::LegendItem>>(items)) {
    // The wider of name and value, rounded up to whole points. The value is measured after
    // legendValue, so on the iPhone look only its shortened text counts.
    out.push_back(std::ceil(std::max(textSize(item.name, name).width(),
                                     textSize(cards::legendValue(look(iphone), item.value), value).width())));
  }
  return out;
}

QColor CardRules::seriesColor(const QVariant& hex, bool dark) const {
  const auto text = fromVariant<std::optional<QString>>(hex);
  // No text gives the secondary text colour; any text goes to hexColor.
  const DynamicColor c = text ? hexColor(text) : palette::secondaryText;
  return c.resolve(dark ? Appearance::Dark : Appearance::Light);
}

QColor CardRules::hex(const QVariant& hex, bool dark) const {
  return hexColor(fromVariant<std::optional<QString>>(hex)).resolve(dark ? Appearance::Dark : Appearance::Light);
}

QVariantMap CardRules::listHeader(const QVariant& list) const {
  const auto l = fromVariant<model::ListVm>(list);
  const QString text = listHeaderText(l);
  return {{"text", text}, {"shown", !text.isEmpty()}, {"filtered", l.filter.has_value()}};
}

QVariantMap CardRules::listRow(const QVariant& row, int index, int count, bool hasHeader) const {
  const auto r = fromVariant<model::ListRow>(row);
  return {{"fraction", barFraction(r.pct)},
          {"textKey", rowTextKey(r)},
          {"topSpace", rowHasTopSpace(index, hasHeader)},
          {"divider", rowHasDivider(index, count)}};
}

double CardRules::durationReserve(const QVariant& list, double gap) const {
  const QFontMetricsF metrics(cardFont(14));
  QList<double> widths;
  for (const model::ListRow& row : fromVariant<model::ListVm>(list).rows) {
    // One cell per character, each as wide as the character alone.
    double width = 0;
    // Each grapheme cluster is measured alone and the advances are summed, so no kerning joins
    // neighbours: "2h" counts as the advance of "2" plus that of "h". The loop ends when
    // toNextBoundary gives -1.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, row.dur);
    for (qsizetype start = 0; finder.toNextBoundary() != -1; start = finder.position()) {
      width += metrics.horizontalAdvance(row.dur.mid(start, finder.position() - start));
    }
    widths.push_back(width);
  }
  return cards::durationReserve(widths, gap);
}

// nameMinimumPixelSize turns the look's size and scale into whole pixels, for example 17 × 0.8 →
// 13.
QVariantMap CardRules::appRowLook(bool iphone) const {
  const AppRowLook l = cards::appRowLook(look(iphone));
  return {{"iconSize", l.iconSize},
          {"padding", l.padding},
          {"textBarSpacing", l.textBarSpacing},
          {"nameSize", l.nameSize},
          {"nameMinimumPixelSize", nameMinimumPixelSize(l.nameSize, l.nameMinimumScale)},
          {"subGap", l.subGap},
          {"showsSub", l.showsSub},
          {"monospacedDuration", l.monospacedDuration},
          {"dividerInset", l.dividerInset}};
}

double CardRules::nameWidthBesideSub(double natural, double room, bool subShown, double subWidth, double gap) const {
  return cards::nameWidthBesideSub(natural, room, subShown, subWidth, gap);
}

// On the iPhone look the secondary text is shortened with shortSub; the accessible text always
// joins the full secondary text and the value with ", ".
QVariantMap CardRules::slice(const QVariant& slice, bool iphone) const {
  const auto s = fromVariant<model::Slice>(slice);
  const SliceTitle title = sliceTitle(s.title);
  return {{"name", title.name},
          {"hours", orNull(title.hours)},
          {"sub", iphone ? shortSub(s.sub) : s.sub},
          {"accessibleSub", s.sub + QStringLiteral(", ") + s.value}};
}

QVariantMap CardRules::sliceRowLook(bool iphone) const {
  const SliceRowLook l = cards::sliceRowLook(look(iphone));
  return {{"spacing", l.spacing},       {"nameWidth", l.nameWidth},       {"titleWidth", l.titleWidth},
          {"valueWidth", l.valueWidth}, {"minSpacer", l.minSpacer},       {"fillBarWidth", l.fillBarWidth},
          {"showsHours", l.showsHours}, {"showsValue", l.showsValue},     {"showsIcon", l.showsIcon}};
}

QVariantMap CardRules::tableSpacing(double natural, double available, int columns) const {
  const TableSpacing s = cards::tableSpacing(natural, available, columns);
  return {{"scrolls", s.scrolls}, {"spacing", s.spacing}};
}

QVariantMap CardRules::tableLook(bool iphone) const {
  const TableLook l = cards::tableLook(look(iphone));
  return {{"fontSize", l.fontSize}, {"cellPadding", l.cellPadding}};
}

int CardRules::tableColumns(const QVariant& table) const {
  const auto t = fromVariant<model::TableVm>(table);
  // The header's length is the start and any longer row raises it; an empty table still reports 1.
  qsizetype columns = t.head.size();
  for (const QStringList& row : t.rows) columns = std::max(columns, row.size());
  return int(std::max<qsizetype>(1, columns));
}

QVariantMap CardRules::tableCells(const QVariant& table) const {
  const auto t = fromVariant<model::TableVm>(table);
  QVariantList rows;
  for (const QStringList& row : t.rows) rows.push_back(row);
  return {{"head", t.head}, {"rows", rows}};
}

double CardRules::tableNaturalWidth(const QVariant& table, bool iphone) const {
  const auto t = fromVariant<model::TableVm>(table);
  const double size = cards::tableLook(look(iphone)).fontSize;
  QList<double> widths;
  // Grows the column widths to cover every cell of a row. A row longer than those seen before adds
  // columns at 0 before the maxima are taken, each rounded up.
  auto widen = [&](const QStringList& cells, const QFont& font) {
    if (widths.size() < cells.size()) widths.resize(cells.size(), 0.0);
    for (int j = 0; j < cells.size(); ++j) widths[j] = std::max(widths[j], std::ceil(textSize(cells[j], font).width()));
  };
  widen(t.head, cardFont(size, QFont::Medium));
  const QFont body = cardFont(size);
  for (const QStringList& row : t.rows) widen(row, body);
  // One kTableSpacing per gap between columns: columns 50 and 70 wide give 120 plus one spacing.
  // No columns give 0, since the gap count is clamped at 0.
  double total = kTableSpacing * std::max<qsizetype>(0, widths.size() - 1);
  for (double w : widths) total += w;
  return total;
}

QColor CardRules::tableCellColor(bool header, int column, bool dark) const {
  return cards::tableCellColor(header, column).resolve(dark ? Appearance::Dark : Appearance::Light);
}

QVariantMap CardRules::tableCell(bool header, int column) const {
  const TableCellLook look = tableCellLook(header, column);
  return {{"name", look.name}, {"weight", look.weight}, {"alignment", look.alignment}};
}

QColor CardRules::pickupsTint(const QVariant& pickups, bool dark) const {
  return cards::pickupsTint(fromVariant<model::Pickups>(pickups)).resolve(dark ? Appearance::Dark : Appearance::Light);
}

int CardRules::statsColumns(bool iphone, const QVariantList& tileWidths, double offered) const {
  const int columns = cards::statsColumns(look(iphone));
  // The look's column count holds only while the tiles fit the width offered; otherwise the grid
  // falls back to 2 columns.
  return statsFit(numbers(tileWidths), columns, offered) ? columns : 2;
}

QVariantList CardRules::statTileWidths(const QVariant& stats) const {
  QVariantList out;
  for (const model::PickupStat& stat : fromVariant<QList<model::PickupStat>>(stats)) {
    double w = textSize(stat.label, cardFont(14)).width();
    // A marked value is measured with the mark's size and 3 more points before it; the sub-line
    // counts only when present.
    w = std::max(w, textSize(stat.value, cardFont(17)).width() + (stat.mark.value_or(false) ? kFirstPickupMarkSize + 3 : 0));
    if (stat.sub) w = std::max(w, textSize(*stat.sub, cardFont(12)).width());
    out.push_back(std::ceil(w));
  }
  return out;
}

int CardRules::statsCells(int count, int columns) const { return cards::statsCells(count, columns); }

int CardRules::firstColumns(bool iphone) const { return cards::firstColumns(look(iphone)); }

QVariantList CardRules::firstColumn(const QVariant& rows, int column, bool iphone) const {
  const auto list = fromVariant<QList<model::FirstRow>>(rows);
  const QVariantList given = rows.toList();
  const double most = maxFirstCount(list);
  const int columns = cards::firstColumns(look(iphone));
  QVariantList out;
  for (int i = 0; i < list.size(); ++i) {
    // Rows are dealt to columns by firstColumnOf. Each kept entry records its position in the full
    // list, and its fraction is taken against the largest count of all rows, so the bars of every
    // column share one scale.
    if (firstColumnOf(i, int(list.size()), columns) != column) continue;
    out.push_back(QVariantMap{{"position", i},
                              {"row", i < given.size() ? given[i] : QVariant()},
                              {"fraction", firstCountFraction(list[i].count, most)}});
  }
  // The last of each column carries no divider.
  for (int i = 0; i < out.size(); ++i) {
    // A second pass is needed because whether an entry is last in its column is known only after
    // the filtering. toMap gives a copy, so the changed map is written back.
    QVariantMap entry = out[i].toMap();
    const bool selected = list[entry["position"].toInt()].selected.value_or(false);
    entry["selected"] = selected;
    // The divider depends on being last in the column and on the row's selection; rows without a
    // selected flag count as not selected.
    entry["divider"] = firstRowHasDivider(i == out.size() - 1, selected);
    out[i] = entry;
  }
  return out;
}

QVariantMap CardRules::firstRowLook(bool iphone) const {
  const FirstRowLook l = cards::firstRowLook(look(iphone));
  return {{"verticalPadding", l.verticalPadding}, {"iconSize", l.iconSize},
          {"nameBarSpacing", l.nameBarSpacing},   {"nameSize", l.nameSize},
          {"nameMinimumPixelSize", nameMinimumPixelSize(l.nameSize, l.nameMinimumScale)},
          {"dividerInset", l.dividerInset},       {"statsMinimumScale", l.statsMinimumScale}};
}

}  // namespace panel::cards
