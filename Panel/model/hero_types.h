// The headline figures of the summary card, the week strip and the pickups
// card's count strip, as the panel reads them from the view model.
#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <tuple>
#include <type_traits>

#include "Panel/model/chart_types.h"
#include "Panel/model/fields.h"

namespace panel::model {

// The second headline figure.
struct HeroSide {
  QString label;
  QString value;
  QString delta;
  friend bool operator==(const HeroSide&, const HeroSide&) = default;
};
constexpr auto fieldsOf(std::type_identity<HeroSide>) {
  return std::tuple{field("label", &HeroSide::label), field("value", &HeroSide::value),
                    field("delta", &HeroSide::delta)};
}

// The headline figure of the summary card; `delta` may be empty.
struct Hero {
  QString label;
  QString value;
  QString delta;
  std::optional<HeroSide> side;
  friend bool operator==(const Hero&, const Hero&) = default;
};
constexpr auto fieldsOf(std::type_identity<Hero>) {
  return std::tuple{field("label", &Hero::label), field("value", &Hero::value), field("delta", &Hero::delta),
                    field("side", &Hero::side)};
}

// One day of the week strip.
struct WeekBar {
  QString label;
  double total = 0;
  std::optional<QList<double>> parts;  // by the strip's keys; none: not split
  bool selected = false;
  bool future = false;
  friend bool operator==(const WeekBar&, const WeekBar&) = default;
};
constexpr auto fieldsOf(std::type_identity<WeekBar>) {
  return std::tuple{field("label", &WeekBar::label), field("total", &WeekBar::total), field("parts", &WeekBar::parts),
                    field("selected", &WeekBar::selected), field("future", &WeekBar::future)};
}

// The days of the selected week with their totals.
struct WeekStrip {
  double yMax = 0;
  QList<Tick> ticks;
  std::optional<Tick> avg;
  QList<Key> keys;
  QList<WeekBar> bars;
  friend bool operator==(const WeekStrip&, const WeekStrip&) = default;
};
constexpr auto fieldsOf(std::type_identity<WeekStrip>) {
  return std::tuple{field("yMax", &WeekStrip::yMax), field("ticks", &WeekStrip::ticks), field("avg", &WeekStrip::avg),
                    field("keys", &WeekStrip::keys), field("bars", &WeekStrip::bars)};
}

// A two-line tip of the pickups card.
struct CountTip {
  QString title;
  QString value;
  friend bool operator==(const CountTip&, const CountTip&) = default;
};
constexpr auto fieldsOf(std::type_identity<CountTip>) {
  return std::tuple{field("title", &CountTip::title), field("value", &CountTip::value)};
}

// One day's pickups.
struct CountBar {
  QString label;  // empty: no label
  qint64 count = 0;
  bool selected = false;
  bool future = false;  // drawn in the fill colour
  std::optional<CountTip> tip;
  friend bool operator==(const CountBar&, const CountBar&) = default;
};
constexpr auto fieldsOf(std::type_identity<CountBar>) {
  return std::tuple{field("label", &CountBar::label), field("count", &CountBar::count),
                    field("selected", &CountBar::selected), field("future", &CountBar::future),
                    field("tip", &CountBar::tip)};
}

// Pickups per day of the period.
struct CountStrip {
  double yMax = 0;
  std::optional<Tick> avg;
  QList<CountBar> bars;
  friend bool operator==(const CountStrip&, const CountStrip&) = default;
};
constexpr auto fieldsOf(std::type_identity<CountStrip>) {
  return std::tuple{field("yMax", &CountStrip::yMax), field("avg", &CountStrip::avg), field("bars", &CountStrip::bars)};
}

}  // namespace panel::model
