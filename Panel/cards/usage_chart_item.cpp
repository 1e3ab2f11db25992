/*
 * Paints a stacked bar chart from a ChartVm and animates its bars from the previous chart to the
 * current one. setChart keeps the outgoing chart in previous_ and starts moveBars only when the
 * bar count, yMax, parts or dim changed. shownBars builds every bar on the current frame and,
 * while moving, blends each one part by part from the bar built on the old chart's frame. paint
 * draws in a fixed order: marks, grid lines, bars clipped to a top-rounded outline, bar labels,
 * value labels on plates, then the average line, whose label is placed against the value labels'
 * tops. Presses and releases go through click_, which decides whether a release is a click on a
 * bar.
 */
#include "Panel/cards/usage_chart_item.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyleHints>
#include <algorithm>
#include <functional>

#include "Panel/cards/chart_labels.h"
#include "Panel/cards/chart_paint.h"
#include "Panel/cards/variant_reader.h"

namespace panel::cards {

namespace {

// Blends x, y, width and height on a straight line: t 0 gives a, t 1 gives b; heights 34 and 51 at
// t 0.5 give 42.5.
QRectF lerp(const QRectF& a, const QRectF& b, double t) {
  return {a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t, a.width() + (b.width() - a.width()) * t,
          a.height() + (b.height() - a.height()) * t};
}

// A bar part by part between two states; a part missing on one side grows
// from, or shrinks to, nothing at the other side's base.
BarShape lerp(const BarShape& from, const BarShape& to, double t, double baseline) {
  BarShape out;
  out.opacity = from.opacity + (to.opacity - from.opacity) * t;
  out.radius = from.radius + (to.radius - from.radius) * t;
  // Linear search by key; the pointer points into shape.parts, so it is only valid while that
  // shape lives.
  auto find = [](const BarShape& shape, int key) -> const BarPart* {
    for (const BarPart& p : shape.parts) {
      if (p.key == key) return &p;
    }
    return nullptr;
  };
  // A zero-height rectangle on the baseline with the part's own x and width, so a part that exists
  // on one side only grows from, or sinks to, the plot's bottom.
  auto flat = [&](const QRectF& r) { return QRectF(r.x(), baseline, r.width(), 0); };
  // The union of both sides' keys, each key once.
  QList<int> keys;
  for (const BarPart& p : to.parts) keys.push_back(p.key);
  for (const BarPart& p : from.parts) {
    if (!keys.contains(p.key)) keys.push_back(p.key);
  }
  // Highest key first, the same order barShape uses, which puts the highest key on top.
  std::sort(keys.begin(), keys.end(), std::greater<>());
  for (int key : keys) {
    const BarPart* a = find(from, key);
    const BarPart* b = find(to, key);
    // Every key came from one of the two lists, so at least one of a and b is set.
    const QRectF ra = a ? a->rect : flat(b->rect);
    const QRectF rb = b ? b->rect : flat(a->rect);
    out.parts.push_back({key, lerp(ra, rb, t)});
  }
  // Bounds start as a null rectangle and take the first part whole; with no parts they stay null,
  // and paint skips the bar.
  for (const BarPart& p : out.parts) out.bounds = out.bounds.isNull() ? p.rect : out.bounds.united(p.rect);
  return out;
}

}  // namespace

// click_ takes the platform's drag distance, so a press that moves further than that is not a
// click; the implicit height uses the Mac look until lookChanged sets the platform's own.
UsageChartItem::UsageChartItem(QQuickItem* parent)
    : BarChartItem(parent), click_(QGuiApplication::styleHints()->startDragDistance()) {
  setAcceptedMouseButtons(Qt::LeftButton);
  setImplicitHeight(usageChartLook(Platform::Mac).height);
}

void UsageChartItem::setChartValue(const QVariant& value) {
  // The raw value is kept so that QML reads back exactly what it set; fromVariant fills any
  // missing field with its default.
  chartValue_ = value;
  setChart(fromVariant<model::ChartVm>(value));
}

void UsageChartItem::setChart(model::ChartVm chart) {
  // An equal chart changes nothing: no signal, no repaint and no restart of the motion.
  if (chart == chart_) return;
  // Only the count, yMax, parts or dim move bars; a change to labels, tips or marks only repaints.
  const bool barsMoved = [&] {
    if (chart.bars.size() != chart_.bars.size() || chart.yMax != chart_.yMax) return true;
    for (int i = 0; i < chart.bars.size(); ++i) {
      if (chart.bars[i].parts != chart_.bars[i].parts || chart.bars[i].dim != chart_.bars[i].dim) return true;
    }
    return false;
  }();
  // previous_ must take the outgoing chart before chart_ is replaced, because shownBars reads it
  // as the motion's starting point.
  previous_ = std::move(chart_);
  chart_ = std::move(chart);
  if (barsMoved) moveBars();
  // A hovered index past the new bar count is dropped, for example bar 30 after a switch to a
  // 7-bar week.
  if (hover() && hover()->index >= chart_.bars.size()) setHover(std::nullopt);
  // Runs after the hover is cleared, so the tip either hides or shows the current bar's content.
  updateTip();
  emit chartChanged();
  update();
}

void UsageChartItem::lookChanged() {
  setImplicitHeight(usageChartLook(platform()).height);
  update();
}

void UsageChartItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  BarChartItem::geometryChange(newGeometry, oldGeometry);
  // The tip's x depends on the width through frame(), so a resize places it again.
  updateTip();
}

UsageChartFrame UsageChartItem::frame() const {
  return usageChartFrame(width(), int(chart_.bars.size()), chart_.week, chart_.yMax, platform());
}

QList<BarShape> UsageChartItem::shownBars() const {
  const UsageChartFrame f = frame();
  const double growth = this->growth();
  QList<BarShape> bars;
  bars.reserve(chart_.bars.size());
  for (int i = 0; i < chart_.bars.size(); ++i) bars.push_back(barShape(f, i, chart_.bars[i].parts, chart_.bars[i].dim, growth));
  // Without motion the bars are final; growth alone scales their heights.
  if (!moving()) return bars;
  // The old bars are laid out with the old count, week flag and yMax, but at today's width, so
  // they start where they were last drawn.
  const UsageChartFrame before =
      usageChartFrame(width(), int(previous_.bars.size()), previous_.week, previous_.yMax, platform());
  for (int i = 0; i < bars.size(); ++i) {
    // A bar beyond the old count starts from an empty shape, so each of its parts grows from the
    // baseline; bars past the new count are not drawn.
    const BarShape from = i < previous_.bars.size()
                              ? barShape(before, i, previous_.bars[i].parts, previous_.bars[i].dim, growth)
                              : BarShape{};
    bars[i] = lerp(from, bars[i], moveProgress(), f.plotBottom());
  }
  return bars;
}

void UsageChartItem::paint(QPainter* painter) {
  const UsageChartFrame f = frame();
  const UsageChartLook look = usageChartLook(platform());
  painter->setRenderHint(QPainter::Antialiasing);
  const QColor separator = color(palette::separatorColor);
  const QColor tertiary = color(palette::tertiaryText);
  const QFont labelFont = cardFont(kChartLabelFontSize);

  // 1. Marks and their labels.
  const QList<model::Mark> marks = chart_.marks.value_or(QList<model::Mark>());
  painter->setPen(palette::gridDash.pen(separator));
  for (const model::Mark& mark : marks) {
    // Mark positions are in slot units: at 2.5 with a slot of 10 draws at x 25.
    const double x = mark.at * f.slot;
    painter->drawLine(QPointF(x, f.padTop), QPointF(x, look.markBottom));
  }
  for (const auto& [position, x] : markLabels(marks, f.slot, f.width, kChartLabelFontSize)) {
    drawTextAt(*painter, QPointF(x, look.labelTop), *marks[position].label, labelFont, tertiary);
  }

  // 2. Grid lines, the one at 0 too.
  painter->setPen(QPen(separator, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  for (const model::Tick& tick : chart_.ticks) {
    const double y = f.y(tick.v);
    painter->drawLine(QPointF(0, y), QPointF(f.width, y));
  }

  // 3. Bars.
  painter->setPen(Qt::NoPen);
  const QList<BarShape> bars = shownBars();
  for (const BarShape& bar : bars) {
    // Empty bounds (all zero, or before growing) draw nothing and set no clip.
    if (bar.bounds.isEmpty()) continue;
    // save and restore keep this bar's opacity and clip from reaching the next bar.
    painter->save();
    painter->setOpacity(bar.opacity);
    // One clip over the whole stack rounds only the top of the bar, not each part.
    painter->setClipPath(topRoundedRect(bar.bounds, bar.radius));
    for (const BarPart& part : bar.parts) {
      // A part whose key has no entry in keys gets no hex, which hexColor resolves.
      const std::optional<QString> hex = part.key < chart_.keys.size() ? chart_.keys[part.key].color : std::nullopt;
      painter->fillRect(part.rect, color(hexColor(hex)));
    }
    painter->restore();
  }

  // 4. Bar labels, except in the day view.
  const bool dayView = !chart_.week && f.bars == 24;
  if (!dayView) {
    QList<std::optional<QString>> labels;
    labels.reserve(chart_.bars.size());
    for (const model::Bar& bar : chart_.bars) labels.push_back(bar.label);
    painter->setFont(labelFont);
    painter->setPen(tertiary);
    // One line's height, measured from "0", serves every label.
    const double h = textSize(QStringLiteral("0"), labelFont).height();
    for (const auto& [index, text] : barLabels(labels, f.slot, kChartLabelFontSize)) {
      const double w = textSize(text, labelFont).width();
      // Centred in its slot: with a slot of 13.5 and text 10 wide, bar 2 starts at 27 + 1.75.
      const double x = index * f.slot + (f.slot - w) / 2;
      painter->drawText(QRectF(x, look.labelTop, w + 1, h), Qt::AlignLeft | Qt::AlignTop, text);
    }
  }

  // 5. Value labels at the right edge, just under their lines.
  const QFont valueFont = cardFont(look.valueFontSize);
  QColor plate = color(palette::cardBackground);
  plate.setAlphaF(0.85);
  QList<double> valueTops;
  for (const ValueLabel& label : valueLabels(f, chart_.ticks)) {
    const QString& text = chart_.ticks[label.tick].label;
    const QSizeF size = textSize(text, valueFont);
    // The plate is anchored to the right edge, 4 points wider than the text, and the text is inset
    // by 2.
    const QRectF box(f.width - size.width() - 4, label.top, size.width() + 4, size.height());
    painter->setPen(Qt::NoPen);
    painter->setBrush(plate);
    painter->drawRoundedRect(box, 3, 3);
    drawTextAt(*painter, box.topLeft() + QPointF(2, 0), text, valueFont, tertiary);
    // avgLabelPosition reads these tops to place the average label.
    valueTops.push_back(label.top);
  }

  // 6. The average line and its label.
  if (chart_.avg) {
    const double y = f.y(chart_.avg->v);
    const QColor ink = color(palette::averageLine);
    painter->setPen(palette::averageDash.pen(ink));
    painter->drawLine(QPointF(0, y), QPointF(f.width, y));
    const AvgLabelText text{chart_.avg->label, chart_.avg->note};
    const QSizeF size = avgLabelSize(text, look.valueFontSize);
    // Three points of padding on each side, matching the 3-point text offset below.
    const double avgWidth = size.width() + 6;
    const QPointF at = avgLabelPosition(y, valueTops, f.width, avgWidth);
    painter->setPen(Qt::NoPen);
    painter->setBrush(plate);
    painter->drawRoundedRect(QRectF(at, QSizeF(avgWidth, size.height())), 4, 4);
    drawAvgLabel(*painter, at + QPointF(3, 0), text, look.valueFontSize, std::nullopt, ink);
  }
}

// Hit test on the current frame; the label row below the plot and points outside it give no bar.
std::optional<int> UsageChartItem::barAt(QPointF point) const { return barIndexAt(frame(), point); }

void UsageChartItem::updateTip() {
  const auto& h = hover();
  // No hover, or a hover on a bar that no longer exists, hides the tip.
  if (!h || h->index >= chart_.bars.size()) {
    tip_.setShown(false, hoverMs());
    return;
  }
  tip_.setContent(barTip(chart_.bars[h->index].tip));
  const QSizeF size = tip_.boxSize();
  // tipX picks the box's x from the pointer, the width and the box's width; the box sits 10 points
  // above the pointer.
  tip_.placeBox(QPointF(tipX(h->point.x(), frame().width, size.width()), h->point.y() - 10));
  tip_.setShown(true, hoverMs());
}

void UsageChartItem::mousePressEvent(QMouseEvent* event) {
  // The bar under the press and its position are recorded; accepting the press keeps the release
  // coming to this item.
  click_.press(barAt(event->position()), event->position());
  event->accept();
}

void UsageChartItem::mouseMoveEvent(QMouseEvent* event) { click_.move(event->position()); }

void UsageChartItem::mouseReleaseEvent(QMouseEvent* event) {
  // The tip goes away first; the pointer's next move shows it again.
  setHover(std::nullopt);
  // The tip is hidden before the click is judged; click_ reports an index only when the release
  // ends a press that is not a drag.
  if (const std::optional<int> index = click_.release(barAt(event->position()), event->position()))
    emit barClicked(*index);
}

// A lost grab drops the pending press, so no click is reported later.
void UsageChartItem::mouseUngrabEvent() { click_.cancel(); }

}  // namespace panel::cards
