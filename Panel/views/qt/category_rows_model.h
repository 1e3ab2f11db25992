// A list of the categories screen (the changed apps, all apps) as a list
// model, so a list view creates rows (with their icons and menus) only as
// they scroll into view. Rows are identified by app key: a new view model
// inserts, removes and moves rows by key and updates the rest in place.
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "Panel/model/categories_types.h"
#include "Panel/views/rules/categories_rules.h"

namespace panel::views {

class CategoryRowsModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the categories screen's rows")

 public:
  enum Role { KeyRole = Qt::UserRole + 1, RowRole };
  using QAbstractListModel::QAbstractListModel;

  // The rows of the list with the screen's options (their menu entries).
  void setRows(const QList<model::CategoryRow>& rows, const QList<model::CategoryOption>& options);
  const QList<model::CategoryRow>& rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  QList<model::CategoryRow> rows_;
  QList<QVariantMap> shown_;
};

// An option list as every row's menu shows it: its entries and the menu's
// width, measured once for all the rows of a list.
struct RowMenuOptions {
  QList<MenuOption> options;
  double width = 0;
};
RowMenuOptions rowMenuOptions(const QList<model::CategoryOption>& options);
RowMenuOptions rowMenuOptions(const QList<model::GroupOption>& options);

// One category row as the row view binds it: key, icon, name, sub, its
// menu (label, colour, weight, entries and their values, width) and its
// default.
QVariantMap categoryRowVariant(const model::CategoryRow& row, const RowMenuOptions& menu);
QVariantMap groupRowVariant(const model::GroupRow& row, const RowMenuOptions& menu);

}  // namespace panel::views
