#include "Panel/cards/heat_map_item.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "Panel/cards/chart_paint.h"
#include "Panel/cards/short_name.h"
#include "Panel/cards/variant_reader.h"

namespace panel::cards {

namespace {

constexpr double kSmallFont = 12;  // hour labels on the Mac look, sums, peaks, badges

ShadeVector shadesOf(const model::DistRow& row) {
  ShadeVector v;
  v.values.reserve(row.cells.size());
  for (const model::Cell& cell : row.cells) v.values.push_back(cell.shade);
  return v;
}

// `text` cut to `width` with an ellipsis.
QString fitted(const QString& text, const QFont& font, double width) {
  return QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max(0.0, width) + 0.5);
}

}  // namespace

HeatMapItem::HeatMapItem(QQuickItem* parent) : CardItem(parent), change_([this] { update(); }), tip_(this) {
  setAcceptHoverEvents(true);
  connect(&hover_, &HeatHover::pickedChanged, this, [this] {
    updateTip();
    update();
  });
  connect(&hover_, &HeatHover::pointerChanged, this, [this] { updateTip(); });
  relayout();
}

void HeatMapItem::setDistValue(const QVariant& value) {
  distValue_ = value;
  setDist(fromVariant<model::Dist>(value));
}

void HeatMapItem::setDist(model::Dist dist) {
  if (dist == dist_) return;
  QList<ShadeVector> shown;
  const auto rows = heatRows(dist_);
  for (int i = 0; i < rows.size(); ++i) shown.push_back(shownShades(i));
  dist_ = std::move(dist);
  if (appeared_) {
    previousShades_ = std::move(shown);
    change_.run(changeMs_);
  }
  syncIcons();
  relayout();
  updateTip();
  emit distChanged();
  update();
}

QStringList HeatMapItem::rowLabels() const {
  QStringList labels;
  for (const model::DistRow* row : heatRows(dist_)) labels.push_back(row->label);
  return labels;
}

ShadeVector HeatMapItem::shownShades(int row) const {
  const auto rows = heatRows(dist_);
  const ShadeVector target = row < rows.size() ? shadesOf(*rows[row]) : ShadeVector{};
  if (!change_.running() || row >= previousShades_.size()) return target;
  return interpolate(previousShades_[row], target, change_.value());
}

double HeatMapItem::headerHeight() const {
  if (platform() == Platform::Iphone) return 0;
  return QFontMetricsF(cardFont(kSmallFont)).height();
}

HeatGridLayout HeatMapItem::layout() const { return heatGridLayout(dist_, width(), platform(), headerHeight()); }

void HeatMapItem::relayout() {
  if (dist_.empty) {
    setImplicitHeight(textSize(*dist_.empty, cardFont(kSmallFont)).height());
    return;
  }
  const HeatGridLayout g = layout();
  setImplicitHeight(g.height);
  hover_.rowWidth = g.rows.isEmpty() ? std::max(0.0, g.hourLabels.width()) : g.rows.front().strip.width();
}

void HeatMapItem::lookChanged() {
  relayout();
  update();
}

void HeatMapItem::hostChanged() {
  icons_.clear();
  syncIcons();
  update();
}

void HeatMapItem::syncIcons() {
  const auto rows = heatRows(dist_);
  icons_.resize(rows.size());
  for (int i = 0; i < rows.size(); ++i) {
    const std::optional<model::IconVm>& icon = rows[i]->icon;
    if (!icon) {
      icons_[i].reset();
    } else if (icons_[i]) {
      icons_[i]->setIcon(*icon);
    } else {
      icons_[i] = std::make_unique<AppIcon>(*icon, host());
      connect(icons_[i].get(), &AppIcon::imageChanged, this, [this] { update(); });
      icons_[i]->load();
    }
  }
}

void HeatMapItem::itemChange(ItemChange change, const ItemChangeData& data) {
  if (change == ItemSceneChange && data.window != nullptr) appeared_ = true;
  CardItem::itemChange(change, data);
}

void HeatMapItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  CardItem::geometryChange(newGeometry, oldGeometry);
  if (newGeometry.width() != oldGeometry.width()) relayout();
  updateTip();
}

void HeatMapItem::paint(QPainter* painter) {
  const Platform pf = platform();
  const HeatLook look = heatLook(pf);
  const QColor tertiary = color(palette::tertiaryText);
  if (dist_.empty) {
    drawTextAt(*painter, QPointF(0, 0), *dist_.empty, cardFont(kSmallFont), tertiary);
    return;
  }
  painter->setRenderHint(QPainter::Antialiasing);
  const HeatGridLayout g = layout();

  // The hour labels, and the peak column's header on the Mac look.
  const bool boundaries = pf == Platform::Iphone;
  for (const HourLabel& label : hourLabels(g.columns, look.gap, boundaries, g.hourLabels.width(), g.hourLabels.height())) {
    const QFont font = cardFont(label.fontSize);
    const QSizeF size = textSize(label.text, font);
    const QPointF at = g.hourLabels.topLeft() + label.at;
    const QPointF topLeft = label.anchor == HourLabel::Anchor::BottomCentre
                                ? QPointF(at.x() - size.width() / 2, at.y() - size.height())
                                : QPointF(at.x(), at.y() - size.height() / 2);
    drawTextAt(*painter, topLeft, label.text, font, tertiary);
  }
  if (pf == Platform::Mac) {
    const QFont font = cardFont(kSmallFont);
    const QString text = fitted(dist_.peakHeader, font, g.peakHeader.width());
    painter->setFont(font);
    painter->setPen(tertiary);
    painter->drawText(g.peakHeader, Qt::AlignRight | Qt::AlignVCenter, text);
  }

  const auto rows = heatRows(dist_);
  const ShadePalette shades = shadePalette(appearance());
  const QColor outline = color(palette::primaryText);
  for (int i = 0; i < rows.size() && i < g.rows.size(); ++i) {
    const HeatRowBox& box = g.rows[i];
    paintLabel(*painter, i, *rows[i], box, look);

    // The strip of cells.
    const ShadeVector row = shownShades(i);
    const int n = int(row.values.size());
    painter->setPen(Qt::NoPen);
    for (int c = 0; c < n; ++c) {
      const QRectF cell = heatCellRect(c, n, box.strip.width(), box.strip.height(), g.gap).translated(box.strip.topLeft());
      painter->setBrush(shadeColor(shades, row.values[c]));
      painter->drawRoundedRect(cell, g.radius, g.radius);
      if (hover_.picked() && hover_.picked()->row == i && hover_.picked()->hour == c) {
        const double r = std::max(0.0, g.radius - 0.75);
        painter->setPen(QPen(outline, 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(cell.adjusted(0.75, 0.75, -0.75, -0.75), r, r);
        painter->setPen(Qt::NoPen);
      }
    }
    paintRight(*painter, *rows[i], box, box.total);
  }
}

void HeatMapItem::paintLabel(QPainter& painter, int row, const model::DistRow& r, const HeatRowBox& box,
                             const HeatLook& look) {
  const Platform pf = platform();
  const QFont font = cardFont(look.labelFontSize);
  const QRectF column = box.label;
  if (box.total) {
    if (pf == Platform::Iphone) return;  // an invisible placeholder
    painter.setFont(font);
    painter.setPen(color(palette::secondaryText));
    painter.drawText(column, Qt::AlignRight | Qt::AlignVCenter, fitted(r.label, font, column.width()));
    return;
  }
  const double iconTop = column.center().y() - look.iconSize / 2;
  double x = column.left();
  std::optional<QString> text;
  if (r.icon) {
    const QRectF square(x, iconTop, look.iconSize, look.iconSize);
    if (row < int(icons_.size()) && icons_[row]) icons_[row]->paint(painter, square, appearance());
    x += look.iconSize + 6;
    if (pf == Platform::Mac) text = shortName(pf, r.label);
  } else {
    // A badge with "+" and the label's last word, then its first word.
    QFont badgeFont = cardFont(kSmallFont, QFont::DemiBold);
    const QString badge = badgeText(r.label);
    const double natural = textSize(badge, badgeFont).width();
    if (natural + 6 > column.width() && natural > 0) {
      const double scale = std::max(0.6, (column.width() - 6) / natural);
      badgeFont.setPixelSize(std::max(1, qRound(kSmallFont * scale)));
    }
    const double badgeWidth =
        std::min(column.width(), std::max(look.iconSize, textSize(badge, badgeFont).width() + 6));
    const QRectF plate(x, iconTop, badgeWidth, look.iconSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(palette::fillColor));
    painter.drawRoundedRect(plate, look.badgeRadius, look.badgeRadius);
    painter.setFont(badgeFont);
    painter.setPen(color(palette::secondaryText));
    painter.drawText(plate, Qt::AlignCenter, fitted(badge, badgeFont, badgeWidth - 6));
    x += badgeWidth + 6;
    text = firstWord(r.label);
  }
  if (text && x < column.right()) {
    painter.setFont(font);
    painter.setPen(color(palette::primaryText));
    const QRectF room(x, column.top(), column.right() - x, column.height());
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, fitted(*text, font, room.width()));
  }
}

void HeatMapItem::paintRight(QPainter& painter, const model::DistRow& r, const HeatRowBox& box, bool total) {
  const Platform pf = platform();
  const QFont sumFont = cardFont(kSmallFont, total ? QFont::DemiBold : QFont::Normal);
  const QFont peakFont = cardFont(kSmallFont);
  const QString sum = pf == Platform::Iphone ? hoursText(r.sum) : r.sum;
  double right = box.right.right();
  if (pf == Platform::Mac) {
    const double w = textSize(r.peak, peakFont).width();
    painter.setFont(peakFont);
    painter.setPen(color(palette::tertiaryText));
    painter.drawText(QRectF(right - w - 1, box.right.top(), w + 1, box.right.height()), Qt::AlignRight | Qt::AlignVCenter,
                     r.peak);
    right -= w + 5;
  }
  const double room = right - box.right.left();
  const QString shown = fitted(sum, sumFont, room);
  painter.setFont(sumFont);
  painter.setPen(color(total ? palette::primaryText : palette::secondaryText));
  painter.drawText(QRectF(box.right.left(), box.right.top(), std::max(0.0, room), box.right.height()),
                   Qt::AlignRight | Qt::AlignVCenter, shown);
}

void HeatMapItem::pointerAt(std::optional<QPointF> point) {
  if (dist_.empty) return;
  hover_.gridHover(point);
  if (!point) return;
  const HeatGridLayout g = layout();
  const auto rows = heatRows(dist_);
  for (int i = 0; i < g.rows.size() && i < rows.size(); ++i) {
    const QRectF& strip = g.rows[i].strip;
    if (point->x() >= strip.left() && point->x() < strip.right() && point->y() >= strip.top() &&
        point->y() < strip.bottom()) {
      hover_.rowHover(*point - strip.topLeft(), i, int(rows[i]->cells.size()), g.gap);
      break;
    }
  }
}

void HeatMapItem::updateTip() {
  const auto rows = heatRows(dist_);
  const std::optional<HeatPick>& pick = hover_.picked();
  if (dist_.empty || !pick || pick->row >= rows.size() || pick->hour >= rows[pick->row]->cells.size()) {
    tip_.setShown(false, hoverMs_);
    return;
  }
  tip_.setContent(cellTip(rows[pick->row]->cells[pick->hour].tip));
  tip_.placeBox(heatTipPosition(hover_.pointer(), tip_.boxSize(), width()));
  tip_.setShown(true, hoverMs_);
}

void HeatMapItem::hoverEnterEvent(QHoverEvent* event) { pointerAt(event->position()); }
void HeatMapItem::hoverMoveEvent(QHoverEvent* event) { pointerAt(event->position()); }
void HeatMapItem::hoverLeaveEvent(QHoverEvent*) { pointerAt(std::nullopt); }

}  // namespace panel::cards
