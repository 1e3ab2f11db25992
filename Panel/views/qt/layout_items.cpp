/*
 * Wraps the flow and hero-column rules as Qt Quick items. LayoutItem connects each added child's
 * implicit width, implicit height and visibility signals to polish, and relays out when children
 * come or go, when the spacing changes or when its own width changes. Every layout waits for the
 * polish pass, where updatePolish hands the visible children to arrange. So several changes in one
 * frame lead to one layout. Each subclass's arrange positions and sizes the children and sets the
 * item's implicit size.
 */
#include "Panel/views/qt/layout_items.h"

#include <vector>

#include "Panel/views/rules/flow.h"
#include "Panel/views/rules/hero_column.h"

namespace panel::views {

LayoutItem::LayoutItem(QQuickItem* parent) : QQuickItem(parent) {}

void LayoutItem::setSpacing(double spacing) {
  // An equal value returns early, with no signal and no relayout.
  if (spacing == spacing_) return;
  spacing_ = spacing;
  emit spacingChanged();
  relayout();
}

void LayoutItem::watch(QQuickItem* child) {
  // A child's size or visibility change schedules a polish directly.
  connect(child, &QQuickItem::implicitWidthChanged, this, &LayoutItem::polish);
  connect(child, &QQuickItem::implicitHeightChanged, this, &LayoutItem::polish);
  connect(child, &QQuickItem::visibleChanged, this, &LayoutItem::polish);
}

void LayoutItem::itemChange(ItemChange change, const ItemChangeData& data) {
  if (change == ItemChildAddedChange) {
    watch(data.item);
    relayout();
  } else if (change == ItemChildRemovedChange) {
    // Drops every connection from the removed child to this item.
    disconnect(data.item, nullptr, this, nullptr);
    relayout();
  }
  QQuickItem::itemChange(change, data);
}

void LayoutItem::geometryChange(const QRectF& now, const QRectF& before) {
  QQuickItem::geometryChange(now, before);
  // Only a width change relayouts, since both arrange methods place children by width.
  if (now.width() != before.width()) relayout();
}

QList<QQuickItem*> LayoutItem::shownChildren() const {
  QList<QQuickItem*> out;
  for (QQuickItem* child : childItems())
    if (child->isVisible()) out.append(child);
  return out;
}

void LayoutItem::updatePolish() { arrange(shownChildren()); }

void FlowLayout::setLineSpacing(double spacing) {
  if (spacing == lineSpacing_) return;
  lineSpacing_ = spacing;
  emit lineSpacingChanged();
  relayout();
}

void FlowLayout::setJustify(bool justify) {
  if (justify == justify_) return;
  justify_ = justify;
  emit justifyChanged();
  relayout();
}

void FlowLayout::arrange(const QList<QQuickItem*>& children) {
  std::vector<QSizeF> sizes;
  for (QQuickItem* child : children) sizes.emplace_back(child->implicitWidth(), child->implicitHeight());
  // Unbounded: everything on one line, which is the layout's ideal width.
  setImplicitWidth(flowSize(sizes, std::nullopt, spacing(), lineSpacing_).width());
  // With no width set and a zero width, the layout wraps at its implicit width, which gives a
  // single line.
  const bool hasWidth = widthValid() || width() > 0;
  const double available = hasWidth ? width() : implicitWidth();
  setImplicitHeight(flowSize(sizes, available, spacing(), lineSpacing_).height());
  const auto at = flowPlace(sizes, QRectF(0, 0, available, 0), spacing(), lineSpacing_, justify_);
  for (int i = 0; i < children.size(); ++i) {
    children[i]->setPosition(at[i]);
    // Each child gets its implicit size.
    children[i]->setSize(sizes[i]);
  }
}

void HeroColumn::arrange(const QList<QQuickItem*>& children) {
  std::vector<double> ideal;
  for (QQuickItem* child : children) {
    // Resetting the width makes implicitWidth report the child's own ideal rather than the width
    // set last time.
    child->resetWidth();
    ideal.push_back(child->implicitWidth());
  }
  const auto layout = heroColumn(ideal,
                                 [&](int i, double w) {
                                   children[i]->setWidth(w);
                                   return children[i]->implicitHeight();
                                 },
                                 spacing());
  for (int i = 0; i < children.size(); ++i) {
    children[i]->setPosition(QPointF(0, layout.tops[i]));
    // Heights are read at the widths heroColumn left set.
    children[i]->setHeight(children[i]->implicitHeight());
  }
  setImplicitWidth(layout.width);
  setImplicitHeight(layout.height);
}

}  // namespace panel::views
