// A list model for repeated items identified by their position (the
// most-used rows, the slices, the legend's entries, the first apps): a new
// list updates the positions it keeps in place and inserts or removes only
// at its end. So a delegate stays while its position does and animates its
// own changes (a cross-fading name, a rolling figure) instead of being made
// anew, as a repeater over a plain list would.
#pragma once

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace panel::views {

class PositionalModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  // The items, in order; a delegate reads its own as `item`.
  Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY itemsChanged)

 public:
  enum Role { ItemRole = Qt::UserRole + 1 };
  using QAbstractListModel::QAbstractListModel;

  const QVariantList& items() const { return items_; }
  // Positions past the old end are inserted, positions past the new end
  // removed, and kept positions whose item differs reported changed.
  void setItems(const QVariantList& items);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void itemsChanged();

 private:
  QVariantList items_;
};

}  // namespace panel::views
