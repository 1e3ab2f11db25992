/*
 * A QML item that draws kFillSegments rounded segments, each a track with its share of heat colour
 * laid over it, and a standalone first-pickup mark. setFill maps the property through fillLevel
 * and starts move_, whose callback repaints; paint reads shownLevel, which blends from the
 * previously drawn level to the new one.
 */
#include "Panel/cards/fill_bar_item.h"

#include <QPainter>

#include "Panel/cards/chart_paint.h"
#include "Panel/cards/slice_rules.h"

namespace panel::cards {

namespace {

constexpr double kSegmentSpacing = 2;
constexpr double kSegmentRadius = 1.5;

}  // namespace

FillBarItem::FillBarItem(QQuickItem* parent) : CardItem(parent), move_([this] { update(); }) {
  setImplicitHeight(10);
}

void FillBarItem::setFill(const QVariant& fill) {
  fill_ = fill;
  // Null, invalid or non-numeric values reach fillLevel as no value.
  const bool number = fill.isValid() && fill.typeId() != QMetaType::Nullptr && fill.canConvert<double>();
  const double level = fillLevel(number ? std::optional<double>(fill.toDouble()) : std::nullopt);
  if (level != level_) {
    // Starting from the level drawn now lets a change in mid-motion continue without a jump; with
    // no window the move takes 0 ms.
    from_ = shownLevel();
    level_ = level;
    move_.run(window() != nullptr ? changeMs_ : 0);
  }
  emit fillChanged();
}

// Example: from 2 to 5 with move_ at 0.5 draws 3.5.
double FillBarItem::shownLevel() const { return from_ + (level_ - from_) * move_.value(); }

QString FillBarItem::accessibleLabel() const { return fillLabel(level_); }

void FillBarItem::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  const double w = (width() - (kFillSegments - 1) * kSegmentSpacing) / kFillSegments;
  if (w <= 0) return;
  const double level = shownLevel();
  const auto& heat = palette::heatColors();
  const QColor track = color(palette::fillColor);
  for (int i = 0; i < kFillSegments; ++i) {
    const QRectF segment(i * (w + kSegmentSpacing), 0, w, height());
    painter->setBrush(track);
    painter->drawRoundedRect(segment, kSegmentRadius, kSegmentRadius);
    // Segments whose share is zero or less keep only the track.
    const double share = segmentShare(level, i);
    if (share <= 0) continue;
    painter->setBrush(heat[i]);
    painter->drawRoundedRect(QRectF(segment.topLeft(), QSizeF(segment.width() * share, segment.height())), kSegmentRadius,
                             kSegmentRadius);
  }
}

FirstPickupMarkItem::FirstPickupMarkItem(QQuickItem* parent) : CardItem(parent) {
  setImplicitWidth(kFirstPickupMarkSize);
  setImplicitHeight(kFirstPickupMarkSize);
}

void FirstPickupMarkItem::paint(QPainter* painter) {
  drawFirstPickupMark(*painter, QPointF(0, 0), color(palette::tertiaryText));
}

}  // namespace panel::cards
