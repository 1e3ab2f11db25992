/*
 * Paints the heat map as one Qt Quick item and routes hover input to its pick and tip. setDist
 * snapshots the shades on screen, swaps the data, measures, relays out and refreshes the tip. The
 * `change_` progress then drives a fade that shownShades reads while painting. The layout is
 * recomputed from the current width on demand, while the laid-out texts stay cached until relayout
 * clears them. Hover events reach pointerAt, which feeds the shared HeatHover, and its signals
 * refresh the tip and repaint.
 */
#include "Panel/cards/heat_map_item.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "Panel/cards/chart_paint.h"
#include "Panel/cards/variant_reader.h"

namespace panel::cards {

namespace {

// Copies the shades in order, so index i of the vector is cell i of the row.
ShadeVector shadesOf(const model::DistRow& row) {
  ShadeVector v;
  v.values.reserve(row.cells.size());
  for (const model::Cell& cell : row.cells) v.values.push_back(cell.shade);
  return v;
}


}  // namespace

// Each tick of the change progress only repaints. A pick change repaints for the outline, and both
// hover signals reposition the tip. The closing relayout sets the implicit height and the hover's
// strip width before any distribution arrives.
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
  // The shades now on screen, a fade in progress included, are captured before dist_ is replaced,
  // so the next fade starts from them instead of jumping.
  QList<ShadeVector> shown;
  const auto rows = heatRows(dist_);
  for (int i = 0; i < rows.size(); ++i) shown.push_back(shownShades(i));
  dist_ = std::move(dist);
  // Until the item has been in a window, nothing fades and the new shades show at once.
  if (appeared_) {
    previousShades_ = std::move(shown);
    change_.run(changeMs_);
  }
  // measure must run before relayout, because the layout reads widestRightText_. The tip is
  // refreshed afterwards, because the pick may now lie outside the new rows.
  syncIcons();
  measure();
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

QVariantList HeatMapItem::rowPlaces() const {
  QVariantList places;
  if (dist_.empty) return places;
  const auto rows = heatRows(dist_);
  const HeatGridLayout g = layout();
  for (int i = 0; i < rows.size() && i < g.rows.size(); ++i) {
    places.push_back(QVariantMap{{"label", rows[i]->label}, {"y", g.rows[i].row.y()}, {"height", g.rows[i].row.height()}});
  }
  return places;
}

ShadeVector HeatMapItem::shownShades(int row) const {
  const auto rows = heatRows(dist_);
  const ShadeVector target = row < rows.size() ? shadesOf(*rows[row]) : ShadeVector{};
  // Rows with no snapshot, such as rows the new distribution added, show their target directly.
  // Otherwise interpolate pads the shorter vector with 0, so extra cells grow from 0.
  if (!change_.running() || row >= previousShades_.size()) return target;
  return interpolate(previousShades_[row], target, change_.value());
}

double HeatMapItem::headerHeight() const {
  if (platform() == Platform::Iphone) return 0;
  return QFontMetricsF(cardFont(kHeatSmallFont)).height();
}

HeatGridLayout HeatMapItem::layout() const {
  return heatGridLayout(dist_, width(), platform(), headerHeight(), widestRightText_);
}

const HeatTexts& HeatMapItem::texts() {
  // The texts are laid out lazily from the current layout. relayout resets this cache, so a width
  // or distribution change lays them out again.
  if (!texts_) texts_ = layoutHeatTexts(dist_, layout(), platform());
  return *texts_;
}

// Once per distribution and look, not per width: the right column's texts
// stay the same when the window is resized.
void HeatMapItem::measure() { widestRightText_ = heatRightTextWidth(dist_, platform()); }

void HeatMapItem::relayout() {
  texts_.reset();
  emit layoutChanged();
  // An empty distribution is only its text, so the height is that text's height and the hover's
  // strip width is left as it was.
  if (dist_.empty) {
    setImplicitHeight(textSize(*dist_.empty, cardFont(kHeatSmallFont)).height());
    return;
  }
  const HeatGridLayout g = layout();
  setImplicitHeight(g.height);
  // rowHover uses the first strip's width for every row. With no rows, the hour labels' width
  // stands in, never below 0.
  hover_.rowWidth = g.rows.isEmpty() ? std::max(0.0, g.hourLabels.width()) : g.rows.front().strip.width();
}

void HeatMapItem::lookChanged() {
  measure();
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
  // appeared_ only ever turns true, once the item is put in a scene with a window, and it enables
  // the fade in setDist.
  if (change == ItemSceneChange && data.window != nullptr) appeared_ = true;
  CardItem::itemChange(change, data);
}

void HeatMapItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  CardItem::geometryChange(newGeometry, oldGeometry);
  // Only the width feeds the layout, so height-only changes skip relayout. The tip is repositioned
  // in any case, because its placement uses width().
  if (newGeometry.width() != oldGeometry.width()) relayout();
  updateTip();
}

void HeatMapItem::paint(QPainter* painter) {
  const QColor tertiary = color(palette::tertiaryText);
  if (dist_.empty) {
    drawTextAt(*painter, QPointF(0, 0), *dist_.empty, cardFont(kHeatSmallFont), tertiary);
    return;
  }
  painter->setRenderHint(QPainter::Antialiasing);
  const HeatGridLayout g = layout();
  const HeatTexts& laid = texts();

  // Badge plates and icons, then every text grouped by font and ink.
  painter->setPen(Qt::NoPen);
  painter->setBrush(color(palette::fillColor));
  for (const QRectF& plate : laid.badges) painter->drawRoundedRect(plate, laid.badgeRadius, laid.badgeRadius);
  for (const auto& [row, square] : laid.icons) {
    if (row < int(icons_.size()) && icons_[row]) icons_[row]->paint(*painter, square, appearance());
  }
  const QColor inks[] = {color(palette::primaryText), color(palette::secondaryText), tertiary};
  // Starting at -1 forces the first text to set both font and pen. After that they change only
  // where the grouped texts switch.
  int font = -1;
  int ink = -1;
  for (const PlacedText& t : laid.texts) {
    if (t.font != font) painter->setFont(laid.fonts[font = t.font]);
    if (int(t.ink) != ink) painter->setPen(inks[ink = int(t.ink)]);
    painter->drawStaticText(t.at, t.text);
  }

  // The strips of cells.
  const auto rows = heatRows(dist_);
  const ShadePalette shades = shadePalette(appearance());
  const QColor outline = color(palette::primaryText);
  const double ratio = painter->device()->devicePixelRatioF();
  for (int i = 0; i < rows.size() && i < g.rows.size(); ++i) {
    const ShadeVector row = shownShades(i);
    const StripCells cells{g.rows[i].strip, &row.values, g.gap, g.radius};
    strips_.draw(*painter, i, cells, shades);
    // The picked cell's outline, 0.75 inside its fill.
    const std::optional<HeatPick>& pick = hover_.picked();
    // The hour check skips a pick left over from a distribution that had more cells in this row.
    if (pick && pick->row == i && pick->hour < row.values.size()) {
      const QRectF shown = StripImages::cellOnScreen(cells, pick->hour, int(row.values.size()), ratio);
      // The radius shrinks by the same 0.75 inset so the outline follows the rounded corners, and
      // it never goes below 0.
      const double r = std::max(0.0, g.radius - 0.75);
      painter->setPen(QPen(outline, 1.5));
      painter->setBrush(Qt::NoBrush);
      painter->drawRoundedRect(shown.adjusted(0.75, 0.75, -0.75, -0.75), r, r);
    }
  }
}

void HeatMapItem::pointerAt(std::optional<QPointF> point) {
  if (dist_.empty) return;
  hover_.gridHover(point);
  if (!point) return;
  const HeatGridLayout g = layout();
  const auto rows = heatRows(dist_);
  for (int i = 0; i < g.rows.size() && i < rows.size(); ++i) {
    const QRectF& strip = g.rows[i].strip;
    // Half-open bounds give a point on a shared edge to one strip only. A point over labels or
    // between rows matches nothing, so the earlier pick stays.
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
  // Hides the tip when the pick no longer names an existing cell, for example after a new
  // distribution with fewer rows. HeatHover itself keeps the pick.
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
