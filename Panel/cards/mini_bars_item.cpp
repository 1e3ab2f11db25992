/*
 * Turns the QML inputs (pickups, marks, mode) into a MiniBarsSpec through pickupsBars and paints
 * it. Every setter ends in recompute, which hands the result to setSpec. setSpec keeps the old bar
 * values so a changed chart can move from them, sets the implicit height, and clears or re-places
 * the hover tip. It emits specChanged only when a chart appears or disappears. paint and barAt
 * both lay out through frame(), which depends on the item's width and the measured label column.
 * Before a hover change, hoverWillChange snapshots the current opacities so barOpacity can blend
 * toward the new targets while fade_ runs.
 */
#include "Panel/cards/mini_bars_item.h"

#include <QPainter>
#include <cmath>

#include "Panel/cards/chart_labels.h"
#include "Panel/cards/chart_paint.h"
#include "Panel/cards/variant_reader.h"

namespace panel::cards {

MiniBarsItem::MiniBarsItem(QQuickItem* parent)
    : BarChartItem(parent), fade_([this] { update(); }) {
  // The item takes no room until a spec gives it a chart.
  setImplicitHeight(0);
}

// QVariant inputs are not compared here; setSpec drops the work when the derived spec is
// unchanged.
void MiniBarsItem::setPickups(const QVariant& pickups) {
  pickups_ = pickups;
  recompute();
  emit inputsChanged();
}

void MiniBarsItem::setMarks(const QVariant& marks) {
  marks_ = marks;
  recompute();
  emit inputsChanged();
}

void MiniBarsItem::setMode(const QString& mode) {
  if (mode == mode_) return;
  mode_ = mode;
  recompute();
  emit inputsChanged();
}

void MiniBarsItem::recompute() {
  // A missing or null pickups value means no chart, whatever marks and mode are.
  if (!pickups_.isValid() || pickups_.typeId() == QMetaType::Nullptr) {
    setSpec(std::nullopt);
    return;
  }
  setSpec(pickupsBars(fromVariant<model::Pickups>(pickups_), fromVariant<QList<model::Mark>>(marks_), mode_));
}

void MiniBarsItem::setSpec(std::optional<MiniBarsSpec> spec) {
  // The defaulted operator== compares every field, so identical inputs neither move bars nor
  // repaint.
  if (spec == spec_) return;
  QList<double> before;
  if (spec_) {
    for (const MiniBarItem& item : spec_->items) before.push_back(item.value);
  }
  const bool hadChart = spec_.has_value();
  spec_ = std::move(spec);
  QList<double> after;
  if (spec_) {
    for (const MiniBarItem& item : spec_->items) after.push_back(item.value);
  }
  // Bars move only when a chart was already shown; paint blends bar i from previousValues_[i] by
  // moveProgress, e.g. 10 to 20 at progress 0.5 draws 15.
  if (after != before && hadChart) {
    previousValues_ = before;
    moveBars();
  }
  setImplicitHeight(spec_ ? kPickupsChartHeight : 0);
  // A hovered index past the new bar count is dropped; otherwise updateTip refreshes or hides the
  // tip for the new content.
  if (hover() && (!spec_ || hover()->index >= spec_->items.size())) {
    setHover(std::nullopt);
  } else {
    updateTip();
  }
  // Matches hasChart, which changes only on these transitions.
  if (hadChart != spec_.has_value()) emit specChanged();
  update();
}

double MiniBarsItem::labelsWidth() const {
  const QFont font = cardFont(kPickupsChartFontSize);
  double widest = 0;
  // With no spec the ticks of scale 0 are measured; the tick rules still give labels for a scale
  // of at least 1.
  for (const MiniTick& tick : miniBarsTicks(spec_ ? spec_->yMax : 0)) {
    if (tick.label) widest = std::max(widest, textSize(*tick.label, font).width());
  }
  return std::ceil(widest);
}

MiniBarsFrame MiniBarsItem::frame() const {
  // No spec gives a frame with no bars, so hit tests find nothing.
  if (!spec_) return miniBarsFrame(width(), 0, 0, kPickupsChartHeight, kPickupsChartPadTop, labelsWidth(), false);
  return miniBarsFrame(width(), int(spec_->items.size()), spec_->yMax, kPickupsChartHeight, kPickupsChartPadTop,
                       labelsWidth(), spec_->marker.has_value());
}

// With nothing hovered every bar is opaque; with a hover only the hovered bar is.
double MiniBarsItem::targetOpacity(int i) const { return !hover() || hover()->index == i ? 1 : 0.55; }

double MiniBarsItem::barOpacity(int i) const {
  const double to = targetOpacity(i);
  // Bars missing from the snapshot jump to their target. Example: from 1 toward 0.55 at fade 0.5
  // gives 0.775.
  if (!fade_.running() || i >= fadeFrom_.size()) return to;
  return fadeFrom_[i] + (to - fadeFrom_[i]) * fade_.value();
}

void MiniBarsItem::paint(QPainter* painter) {
  if (!spec_) return;
  const MiniBarsSpec& spec = *spec_;
  const MiniBarsFrame f = frame();
  const int n = int(spec.items.size());
  painter->setRenderHint(QPainter::Antialiasing);
  const QColor separator = color(palette::separatorColor);
  const QColor tertiary = color(palette::tertiaryText);
  const QFont font = cardFont(kPickupsChartFontSize);
  // The average's y is needed both to draw its line and to hide grid labels close to it.
  const std::optional<double> avgY = spec.avg ? std::optional<double>(f.y(spec.avg->v)) : std::nullopt;

  // 1. Marks and their labels.
  painter->setPen(palette::gridDash.pen(separator));
  for (const model::Mark& mark : spec.marks) {
    // Mark positions are in bar units: mark 6 with a slot of 10 sits at x = 60.
    const double x = mark.at * f.slot;
    painter->drawLine(QPointF(x, f.padTop), QPointF(x, f.height - 2));
  }
  // Mark labels share the bottom row with the bar labels, 18 above the item's bottom.
  for (const auto& [position, x] : markLabels(spec.marks, f.slot, f.plotWidth, kPickupsChartFontSize)) {
    drawTextAt(*painter, QPointF(x, f.height - 18), *spec.marks[position].label, font, tertiary);
  }

  // 2. Grid lines, labelled unless the average's label is near.
  for (const MiniTick& tick : miniBarsTicks(spec.yMax)) {
    const double y = f.y(tick.value);
    painter->setPen(QPen(separator, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter->drawLine(QPointF(0, y), QPointF(f.plotWidth, y));
    // gridLabelShown hides a tick label near the average's label; in the geometry tests 14 apart
    // hides it and 14.5 shows it.
    if (tick.label && gridLabelShown(y, avgY)) drawTextAt(*painter, QPointF(f.plotWidth + 6, y - 9), *tick.label, font, tertiary);
  }

  // 3. Bars.
  const double growth = this->growth();
  painter->setPen(Qt::NoPen);
  for (int i = 0; i < n; ++i) {
    double value = spec.items[i].value;
    if (moving() && i < previousValues_.size()) {
      value = previousValues_[i] + (value - previousValues_[i]) * moveProgress();
    }
    const QRectF bar = miniBarRect(f, i, value, growth);
    // Zero, negative, NaN and not-yet-grown values all give height 0 and draw nothing.
    if (bar.height() <= 0) continue;
    painter->setOpacity(barOpacity(i));
    painter->setBrush(color(spec.items[i].color));
    // The radius is 0.4 of the bar width but never more than the bar's height.
    painter->drawPath(topRoundedRect(bar, miniBarRadius(f, bar.height())));
  }
  // Reset so labels, marker and average are drawn opaque.
  painter->setOpacity(1);

  // 4. Bar labels, centred in their slots.
  for (int i = 0; i < n; ++i) {
    if (!spec.items[i].label) continue;
    const QSizeF size = textSize(*spec.items[i].label, font);
    // Centred in slot i: with a slot of 40 and a label 10 wide, bar 2's label starts at 80 + 15 =
    // 95.
    drawTextAt(*painter, QPointF(i * f.slot + (f.slot - size.width()) / 2, f.height - 18), *spec.items[i].label, font,
               tertiary);
  }

  // 5. The arrow under the first pickup's hour.
  if (const std::optional<QPointF> at = markerPosition(f, spec.marker)) drawFirstPickupMark(*painter, *at, tertiary);

  // 6. The average.
  if (avgY) {
    const QColor ink = color(palette::averageLine);
    painter->setPen(palette::averageDash.pen(ink));
    painter->drawLine(QPointF(0, *avgY), QPointF(f.plotWidth, *avgY));
    drawAvgLabel(*painter, QPointF(f.plotWidth + 6, *avgY - 9), {spec.avg->label, spec.avg->note}, kPickupsChartFontSize,
                 labelsWidth(), ink);
  }
}

std::optional<int> MiniBarsItem::barAt(QPointF point) const {
  if (!spec_) return std::nullopt;
  // miniBarIndexAt excludes the label column and everything at or below the baseline.
  return miniBarIndexAt(frame(), point);
}

void MiniBarsItem::hoverWillChange() {
  // The bars fade from where they stand now to the new hover's opacities.
  fadeFrom_.clear();
  // The snapshot uses the still-current hover, so a fade reversed midway continues from what is on
  // screen.
  for (int i = 0; spec_ && i < spec_->items.size(); ++i) fadeFrom_.push_back(barOpacity(i));
  fade_.run(hoverMs());
}

void MiniBarsItem::updateTip() {
  const auto& h = hover();
  // The tip hides when nothing is hovered, there is no chart, the index is stale, or the bar has
  // no tip.
  if (!h || !spec_ || h->index >= spec_->items.size() || !spec_->items[h->index].tip) {
    tip_.setShown(false, hoverMs());
    return;
  }
  tip_.setContent(countTip(*spec_->items[h->index].tip));
  const QSizeF size = tip_.boxSize();
  // tipX moves the box to the pointer's left near the right edge; miniTipY puts it above the
  // pointer, clamped to 0 (geometry tests: tipX(230, 240, 60) = 158, miniTipY(50, 30) = 12).
  tip_.placeBox(QPointF(tipX(h->point.x(), frame().plotWidth, size.width()), miniTipY(h->point.y(), size.height())));
  tip_.setShown(true, hoverMs());
}

}  // namespace panel::cards
