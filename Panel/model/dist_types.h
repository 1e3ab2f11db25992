// The time-of-day distribution, the pickups section and the data-check lines,
// as the panel reads them from the view model. Values are not checked against
// each other: a byHour of another length, rows of uneven cells or a shade
// outside 0 to 100 decode unchanged; each screen has its rule for them.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <tuple>
#include <type_traits>

#include "Panel/model/chart_types.h"
#include "Panel/model/fields.h"
#include "Panel/model/hero_types.h"

namespace panel::model {

// The box of a heat-map cell; each row shows its first text and its second.
struct CellTip {
  QString title;
  QString line;
  QList<QStringList> rows;
  friend bool operator==(const CellTip&, const CellTip&) = default;
};
constexpr auto fieldsOf(std::type_identity<CellTip>) {
  return std::tuple{field("title", &CellTip::title), field("line", &CellTip::line), field("rows", &CellTip::rows)};
}

struct Cell {
  double shade = 0;  // 0 (no use) to 100
  CellTip tip;
  friend bool operator==(const Cell&, const Cell&) = default;
};
constexpr auto fieldsOf(std::type_identity<Cell>) {
  return std::tuple{field("shade", &Cell::shade), field("tip", &Cell::tip)};
}

// One row of the heat map.
struct DistRow {
  QString label;
  std::optional<IconVm> icon;
  QList<Cell> cells;
  QString sum;
  QString peak;  // "21:00"
  friend bool operator==(const DistRow&, const DistRow&) = default;
};
constexpr auto fieldsOf(std::type_identity<DistRow>) {
  return std::tuple{field("label", &DistRow::label), field("icon", &DistRow::icon), field("cells", &DistRow::cells),
                    field("sum", &DistRow::sum), field("peak", &DistRow::peak)};
}

// The colour legend of the shades (carried, not drawn).
struct Scale {
  QString less;
  QString more;
  QList<double> swatches;
  QString text;
  friend bool operator==(const Scale&, const Scale&) = default;
};
constexpr auto fieldsOf(std::type_identity<Scale>) {
  return std::tuple{field("less", &Scale::less), field("more", &Scale::more), field("swatches", &Scale::swatches),
                    field("text", &Scale::text)};
}

// One part of the day.
struct Slice {
  QString title;  // the part's name, an em space, its hours
  QString value;
  QString sub;
  std::optional<IconVm> icon;
  std::optional<double> fill;  // 0 to 1
  friend bool operator==(const Slice&, const Slice&) = default;
};
constexpr auto fieldsOf(std::type_identity<Slice>) {
  return std::tuple{field("title", &Slice::title), field("value", &Slice::value), field("sub", &Slice::sub),
                    field("icon", &Slice::icon), field("fill", &Slice::fill)};
}

// The time-of-day distribution.
struct Dist {
  QString note;
  QString peakHeader;
  std::optional<DistRow> total;
  QList<DistRow> rows;
  std::optional<Scale> scale;
  std::optional<QString> empty;  // present: shown in place of the grid
  QList<Slice> slices;
  std::optional<QString> more;
  friend bool operator==(const Dist&, const Dist&) = default;
};
constexpr auto fieldsOf(std::type_identity<Dist>) {
  return std::tuple{field("note", &Dist::note),     field("peakHeader", &Dist::peakHeader),
                    field("total", &Dist::total),   field("rows", &Dist::rows),
                    field("scale", &Dist::scale),   field("empty", &Dist::empty),
                    field("slices", &Dist::slices), field("more", &Dist::more)};
}

// A statistic tile of the pickups card.
struct PickupStat {
  QString label;
  QString value;
  std::optional<QString> sub;
  std::optional<bool> mark;  // true: preceded by the first-pickup marker
  friend bool operator==(const PickupStat&, const PickupStat&) = default;
};
constexpr auto fieldsOf(std::type_identity<PickupStat>) {
  return std::tuple{field("label", &PickupStat::label), field("value", &PickupStat::value),
                    field("sub", &PickupStat::sub), field("mark", &PickupStat::mark)};
}

// An app first used after a pickup; with an `id` the row sends
// {"TogglePickupApp": id}.
struct FirstRow {
  std::optional<QString> id;
  IconVm icon;
  QString name;
  qint64 count = 0;
  std::optional<bool> selected;
  friend bool operator==(const FirstRow&, const FirstRow&) = default;
};
constexpr auto fieldsOf(std::type_identity<FirstRow>) {
  return std::tuple{field("id", &FirstRow::id), field("icon", &FirstRow::icon), field("name", &FirstRow::name),
                    field("count", &FirstRow::count), field("selected", &FirstRow::selected)};
}

// The iPhone pickups section.
struct Pickups {
  QString label;
  QString value;
  QString firstLabel;
  QList<FirstRow> first;
  std::optional<QString> empty;
  std::optional<QString> color;
  std::optional<QList<double>> byHour;  // drawn only with exactly 24 values
  std::optional<QList<CountTip>> hourTips;
  std::optional<double> hourMax;
  std::optional<CountStrip> week;
  std::optional<QString> totalLabel;
  std::optional<QString> total;
  std::optional<QString> firstPickupLabel;
  std::optional<QString> firstPickup;  // "7:41": the hour before the ":"
  std::optional<bool> firstPickupCarried;
  std::optional<QString> totalNote;
  std::optional<QList<PickupStat>> stats;
  friend bool operator==(const Pickups&, const Pickups&) = default;
};
constexpr auto fieldsOf(std::type_identity<Pickups>) {
  return std::tuple{field("label", &Pickups::label),
                    field("value", &Pickups::value),
                    field("firstLabel", &Pickups::firstLabel),
                    field("first", &Pickups::first),
                    field("empty", &Pickups::empty),
                    field("color", &Pickups::color),
                    field("byHour", &Pickups::byHour),
                    field("hourTips", &Pickups::hourTips),
                    field("hourMax", &Pickups::hourMax),
                    field("week", &Pickups::week),
                    field("totalLabel", &Pickups::totalLabel),
                    field("total", &Pickups::total),
                    field("firstPickupLabel", &Pickups::firstPickupLabel),
                    field("firstPickup", &Pickups::firstPickup),
                    field("firstPickupCarried", &Pickups::firstPickupCarried),
                    field("totalNote", &Pickups::totalNote),
                    field("stats", &Pickups::stats)};
}

// One line of the data check.
struct CheckLine {
  QString k;
  QString v;
  std::optional<QString> info;  // "websites", "notifications" or "pickups"
  friend bool operator==(const CheckLine&, const CheckLine&) = default;
};
constexpr auto fieldsOf(std::type_identity<CheckLine>) {
  return std::tuple{field("k", &CheckLine::k), field("v", &CheckLine::v), field("info", &CheckLine::info)};
}

}  // namespace panel::model
