// The usage chart, its legend and table, the most-used list, and the icon
// description every app or category row carries, as the panel reads them
// from the view model. Figures of use are seconds; colours are hex texts read
// by the palette's hex rule. Plain immutable values; decode.h reads them.
#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <optional>
#include <tuple>
#include <type_traits>

#include "Panel/model/fields.h"

namespace panel::model {

// How to draw the square icon of an app or a category: the image fetched for
// `image` once it has arrived; else the symbol tile when `symbol` names a
// known category; else the letter tile in the `badge` style.
struct IconVm {
  std::optional<QString> image;  // an app key, or "category:" and a category key
  QString letter;
  bool badge = false;  // true: letter in white on `color`; false: on the fill colour
  std::optional<QString> color;
  std::optional<QString> symbol;  // a category key
  friend bool operator==(const IconVm&, const IconVm&) = default;
};
constexpr auto fieldsOf(std::type_identity<IconVm>) {
  return std::tuple{field("image", &IconVm::image), field("letter", &IconVm::letter), field("badge", &IconVm::badge),
                    field("color", &IconVm::color), field("symbol", &IconVm::symbol)};
}
// Combines the five fields in declaration order, each optional one with its
// presence, so icons that compare equal hash equal.
size_t qHash(const IconVm& icon, size_t seed = 0) noexcept;

// A value on the y axis with its label; as the average line, `note` is a
// second line under the label.
struct Tick {
  double v = 0;
  QString label;
  std::optional<QString> note;
  friend bool operator==(const Tick&, const Tick&) = default;
};
constexpr auto fieldsOf(std::type_identity<Tick>) {
  return std::tuple{field("v", &Tick::v), field("label", &Tick::label), field("note", &Tick::note)};
}

// One series of stacked bars.
struct Key {
  QString name;
  std::optional<QString> color;
  friend bool operator==(const Key&, const Key&) = default;
};
constexpr auto fieldsOf(std::type_identity<Key>) {
  return std::tuple{field("name", &Key::name), field("color", &Key::color)};
}

// One line of a bar's tip.
struct TipRow {
  QString name;
  std::optional<QString> color;  // the 8-point swatch
  QString value;
  friend bool operator==(const TipRow&, const TipRow&) = default;
};
constexpr auto fieldsOf(std::type_identity<TipRow>) {
  return std::tuple{field("name", &TipRow::name), field("color", &TipRow::color), field("value", &TipRow::value)};
}

// The box shown while the pointer is over a bar.
struct ChartTip {
  QString title;
  QString total;  // "0m" for a bar without use
  QList<TipRow> rows;
  QString hint;  // what a click on the bar does
  friend bool operator==(const ChartTip&, const ChartTip&) = default;
};
constexpr auto fieldsOf(std::type_identity<ChartTip>) {
  return std::tuple{field("title", &ChartTip::title), field("total", &ChartTip::total), field("rows", &ChartTip::rows),
                    field("hint", &ChartTip::hint)};
}

// One bar; its position in the chart's bars is the index "BarClicked" sends.
struct Bar {
  std::optional<QString> label;
  QList<double> parts;  // one per key of the chart, in the keys' order
  bool dim = false;
  ChartTip tip;
  friend bool operator==(const Bar&, const Bar&) = default;
};
constexpr auto fieldsOf(std::type_identity<Bar>) {
  return std::tuple{field("label", &Bar::label), field("parts", &Bar::parts), field("dim", &Bar::dim),
                    field("tip", &Bar::tip)};
}

// A label along the x axis, `at` in bar slots (0 = left edge of the first).
struct Mark {
  double at = 0;
  std::optional<QString> label;
  friend bool operator==(const Mark&, const Mark&) = default;
};
constexpr auto fieldsOf(std::type_identity<Mark>) {
  return std::tuple{field("at", &Mark::at), field("label", &Mark::label)};
}

// The usage bar chart: hours of a day (`week` false) or days of a period.
struct ChartVm {
  bool week = false;
  QString aria;  // the chart's one accessibility label
  double yMax = 0;  // a value v is drawn at v / max(1, yMax) of the plot
  QList<Tick> ticks;
  std::optional<Tick> avg;
  QList<Key> keys;  // stacking order
  QList<Bar> bars;  // left to right
  std::optional<QList<Mark>> marks;
  friend bool operator==(const ChartVm&, const ChartVm&) = default;
};
constexpr auto fieldsOf(std::type_identity<ChartVm>) {
  return std::tuple{field("week", &ChartVm::week), field("aria", &ChartVm::aria),   field("yMax", &ChartVm::yMax),
                    field("ticks", &ChartVm::ticks), field("avg", &ChartVm::avg),   field("keys", &ChartVm::keys),
                    field("bars", &ChartVm::bars),   field("marks", &ChartVm::marks)};
}

// One entry of the legend under the chart; `value` may hold two figures
// joined by " / ".
struct LegendItem {
  QString name;
  std::optional<QString> color;
  QString value;
  friend bool operator==(const LegendItem&, const LegendItem&) = default;
};
constexpr auto fieldsOf(std::type_identity<LegendItem>) {
  return std::tuple{field("name", &LegendItem::name), field("color", &LegendItem::color),
                    field("value", &LegendItem::value)};
}

// The chart's figures as rows of texts; column 0 labels, the others figures.
// Rows need not be as long as `head`.
struct TableVm {
  QStringList head;
  QList<QStringList> rows;
  friend bool operator==(const TableVm&, const TableVm&) = default;
};
constexpr auto fieldsOf(std::type_identity<TableVm>) {
  return std::tuple{field("head", &TableVm::head), field("rows", &TableVm::rows)};
}

// One row of the most-used list.
struct ListRow {
  IconVm icon;
  QString name;
  std::optional<QString> sub;
  QString dur;
  QString pct;  // the share in percent as a plain number text
  std::optional<QString> color;
  friend bool operator==(const ListRow&, const ListRow&) = default;
};
constexpr auto fieldsOf(std::type_identity<ListRow>) {
  return std::tuple{field("icon", &ListRow::icon), field("name", &ListRow::name), field("sub", &ListRow::sub),
                    field("dur", &ListRow::dur),   field("pct", &ListRow::pct),   field("color", &ListRow::color)};
}

// The most-used list, apps or categories.
struct ListVm {
  QString note;
  std::optional<QString> filter;  // present while narrowed to a clicked hour
  QList<ListRow> rows;            // most used first
  std::optional<QString> more;    // caption of the show-all switch
  std::optional<QString> empty;
  friend bool operator==(const ListVm&, const ListVm&) = default;
};
constexpr auto fieldsOf(std::type_identity<ListVm>) {
  return std::tuple{field("note", &ListVm::note), field("filter", &ListVm::filter), field("rows", &ListVm::rows),
                    field("more", &ListVm::more), field("empty", &ListVm::empty)};
}

}  // namespace panel::model

template <>
struct std::hash<panel::model::IconVm> {
  std::size_t operator()(const panel::model::IconVm& icon) const noexcept { return panel::model::qHash(icon); }
};
