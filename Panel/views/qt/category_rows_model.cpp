#include "Panel/views/qt/category_rows_model.h"

#include "Panel/views/qt/variant.h"
#include "Panel/views/rules/categories_rules.h"

namespace panel::views {

namespace {
QVariant optionalText(const std::optional<QString>& text) {
  return text ? QVariant(*text) : QVariant::fromValue(nullptr);
}

QVariantMap menuVariant(const RowMenu& menu, const QList<MenuOption>& options) {
  QStringList values;
  QVariantList colors;
  for (const MenuOption& o : options) {
    values.append(o.value);
    colors.append(optionalText(o.color));
  }
  return {{"label", menu.label},
          {"color", optionalText(menu.color)},
          {"bold", menu.bold},
          {"entries", menu.entries},
          {"values", values},
          {"colors", colors},
          {"defaultLabel", optionalText(menu.defaultLabel)},
          {"defaultColor", optionalText(menu.defaultColor)}};
}
}  // namespace

QVariantMap categoryRowVariant(const model::CategoryRow& row, const QList<model::CategoryOption>& options) {
  const auto menu = menuOptions(options);
  return {{"key", row.key},
          {"icon", QVariant::fromValue(row.icon)},
          {"name", row.name},
          {"sub", row.sub},
          {"changed", row.changed},
          {"menu", menuVariant(rowMenu(row.category, row.changed, row.defaultCategory, menu), menu)}};
}

QVariantMap groupRowVariant(const model::GroupRow& row, const QList<model::GroupOption>& options) {
  const auto menu = menuOptions(options);
  return {{"key", row.category},
          {"icon", QVariant::fromValue(row.icon)},
          {"name", row.name},
          {"changed", row.changed},
          {"menu", menuVariant(rowMenu(row.group, row.changed, std::nullopt, menu), menu)}};
}

void CategoryRowsModel::setRows(const QList<model::CategoryRow>& rows, const QList<model::CategoryOption>& options) {
  QList<QVariantMap> shown;
  shown.reserve(rows.size());
  for (const auto& row : rows) shown.append(categoryRowVariant(row, options));
  const bool sameKeys = rows.size() == rows_.size() &&
                        std::equal(rows.begin(), rows.end(), rows_.begin(),
                                   [](const auto& a, const auto& b) { return a.key == b.key; });
  if (sameKeys) {
    // Same rows in the same order: update in place, so delegates (and their
    // open menus) stay.
    QList<int> changedRows;
    for (qsizetype i = 0; i < shown.size(); ++i)
      if (shown[i] != shown_[i]) changedRows.append(static_cast<int>(i));
    rows_ = rows;
    shown_ = std::move(shown);
    for (int i : changedRows) emit dataChanged(index(i), index(i));
    return;
  }
  beginResetModel();
  rows_ = rows;
  shown_ = std::move(shown);
  endResetModel();
}

int CategoryRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant CategoryRowsModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const QVariantMap& row = shown_[index.row()];
  switch (role) {
    case KeyRole:
      return row.value("key");
    case RowRole:
      return row;
    default:
      return {};
  }
}

QHash<int, QByteArray> CategoryRowsModel::roleNames() const { return {{KeyRole, "key"}, {RowRole, "row"}}; }

}  // namespace panel::views
