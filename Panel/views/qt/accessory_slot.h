// AccessorySlot: where a header places the host's accessory view (the
// options button). There is one accessory item and several headers that may
// show it (the dashboard's, the categories screen's, the setup screen's), and
// screens come and go: the slot takes the item whenever it is shown in a
// window, and takes it back when the item loses its place (the header that
// held it went away), so the accessory stays reachable through any number of
// screen changes. The slot is as large as the item while it holds it, and
// empty otherwise.
#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace panel::views {

class AccessorySlot : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  // The accessory view (the environment's; none: the slot stays empty).
  Q_PROPERTY(QObject* accessory READ accessory WRITE setAccessory NOTIFY accessoryChanged)
  Q_PROPERTY(bool holding READ holding NOTIFY holdingChanged)

 public:
  explicit AccessorySlot(QQuickItem* parent = nullptr);
  ~AccessorySlot() override;

  QObject* accessory() const { return accessory_; }
  void setAccessory(QObject* accessory);
  bool holding() const { return accessory_ && accessory_->parentItem() == this; }

 signals:
  void accessoryChanged();
  void holdingChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  void claim();
  void placed(QQuickItem* parent);
  void follow();
  void unwatch();

  QPointer<QQuickItem> accessory_;
  QList<QMetaObject::Connection> watches_;
  bool held_ = false;
};

}  // namespace panel::views
