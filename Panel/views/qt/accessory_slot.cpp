#include "Panel/views/qt/accessory_slot.h"

namespace panel::views {

AccessorySlot::AccessorySlot(QQuickItem* parent) : QQuickItem(parent) {}

AccessorySlot::~AccessorySlot() {
  // Going away while holding the item leaves it without a place; the slot
  // shown elsewhere takes it then (placed()), not this one.
  unwatch();
}

void AccessorySlot::unwatch() {
  for (const auto& c : watches_) disconnect(c);
  watches_.clear();
}

void AccessorySlot::setAccessory(QObject* accessory) {
  auto* item = qobject_cast<QQuickItem*>(accessory);
  if (item == accessory_) return;
  unwatch();
  accessory_ = item;
  if (item) {
    watches_ << connect(item, &QQuickItem::parentChanged, this, &AccessorySlot::placed)
             << connect(item, &QQuickItem::implicitWidthChanged, this, &AccessorySlot::follow)
             << connect(item, &QQuickItem::implicitHeightChanged, this, &AccessorySlot::follow);
  }
  emit accessoryChanged();
  claim();
  follow();
}

void AccessorySlot::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  if (change == ItemSceneChange || change == ItemVisibleHasChanged) claim();
}

void AccessorySlot::claim() {
  // Only a slot the person can see takes the item: a hidden header (the
  // dashboard's under the categories screen) leaves it where it is shown.
  if (!accessory_ || window() == nullptr || !isVisible() || accessory_->parentItem() == this) return;
  accessory_->setParentItem(this);
  accessory_->setPosition(QPointF(0, 0));
}

void AccessorySlot::placed(QQuickItem* parent) {
  follow();
  // The header that held it went away: take it back on the next turn, once
  // the screen change that removed that header has finished.
  if (parent == nullptr) QMetaObject::invokeMethod(this, &AccessorySlot::claim, Qt::QueuedConnection);
}

void AccessorySlot::follow() {
  const bool held = holding();
  setImplicitSize(held ? accessory_->implicitWidth() : 0, held ? accessory_->implicitHeight() : 0);
  if (held != held_) {
    held_ = held;
    emit holdingChanged();
  }
}

}  // namespace panel::views
