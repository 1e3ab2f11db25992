/*
 * Reconciles a new item list with the stored one by position, so rows are never reset wholesale.
 * Surplus tail rows are removed first. Kept positions whose item differs are then overwritten. New
 * positions are appended last. For example, going from 5 items to 3 removes rows 3 and 4, then
 * compares rows 0 to 2.
 */
#include "Panel/views/qt/positional_model.h"

namespace panel::views {

void PositionalModel::setItems(const QVariantList& items) {
  const int before = static_cast<int>(items_.size());
  const int after = static_cast<int>(items.size());
  if (after < before) {
    beginRemoveRows({}, after, before - 1);
    items_.resize(after);
    endRemoveRows();
  }
  // A single dataChanged covers the span from the first to the last differing position, so
  // unchanged rows inside that span are reported too.
  int first = -1, last = -1;
  for (int i = 0; i < std::min(before, after); ++i) {
    if (items_[i] == items[i]) continue;
    items_[i] = items[i];
    if (first < 0) first = i;
    last = i;
  }
  if (first >= 0) emit dataChanged(index(first), index(last), {ItemRole});
  if (after > before) {
    beginInsertRows({}, before, after - 1);
    for (int i = before; i < after; ++i) items_.append(items[i]);
    endInsertRows();
  }
  // itemsChanged is emitted only when some row was removed, inserted or overwritten; an identical
  // list emits nothing.
  if (first >= 0 || after != before) emit itemsChanged();
}

int PositionalModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant PositionalModel::data(const QModelIndex& index, int role) const {
  if (role != ItemRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  return items_[index.row()];
}

QHash<int, QByteArray> PositionalModel::roleNames() const { return {{ItemRole, "item"}}; }

}  // namespace panel::views
