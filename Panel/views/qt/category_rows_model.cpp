/*
 * Turns the categories screen's rows into QVariantMaps that the QML row delegates bind, and keeps
 * them in a list model. Each option list is measured once per list by rowMenuOptions, and its
 * result is shared by every row's variant. setRows finds the key differences between the old and
 * new rows through keyedEdits and replays them on shown_ as remove, insert and move notifications.
 * It then compares each resulting map with its new one and emits dataChanged only for rows whose
 * contents differ. rows_ holds the model rows and shown_ holds their variants in the same order.
 */
#include "Panel/views/qt/category_rows_model.h"

#include <QFont>
#include <QFontMetricsF>

#include "Panel/views/qt/theme.h"
#include "Panel/views/qt/variant.h"
#include "Panel/views/rules/categories_rules.h"
#include "Panel/views/rules/keyed_edits.h"

namespace panel::views {

namespace {
// An absent text becomes a nullptr variant rather than an empty string.
QVariant optionalText(const std::optional<QString>& text) {
  return text ? QVariant(*text) : QVariant::fromValue(nullptr);
}

// Values and colours are filled index for index from the options, so entry i of each list belongs
// to the same option. The width is the one measured for the whole list.
QVariantMap menuVariant(const RowMenu& menu, const RowMenuOptions& options) {
  QStringList values;
  QVariantList colors;
  for (const MenuOption& o : options.options) {
    values.append(o.value);
    colors.append(optionalText(o.color));
  }
  return {{"label", menu.label},
          {"color", optionalText(menu.color)},
          {"bold", menu.bold},
          {"entries", menu.entries},
          {"values", values},
          {"colors", colors},
          {"width", options.width},
          {"defaultLabel", optionalText(menu.defaultLabel)},
          {"defaultColor", optionalText(menu.defaultColor)}};
}

// Each title measured as the menu's entries draw it, with the check mark.
RowMenuOptions measured(QList<MenuOption> options) {
  // The font matches the menu entries: the theme's family at the look's font size rounded to whole
  // pixels. The widths list is index-aligned with the options and is reduced by rowMenuWidth.
  const RowMenuLook look = rowMenuLook();
  QFont font(Theme::fontFamily());
  font.setPixelSize(qRound(look.fontSize));
  const QFontMetricsF metrics(font);
  QList<double> widths;
  for (const MenuOption& o : options) widths.append(metrics.horizontalAdvance(menuEntryTitle(o.label, true)));
  return {std::move(options), rowMenuWidth(widths, look)};
}
}  // namespace

RowMenuOptions rowMenuOptions(const QList<model::CategoryOption>& options) { return measured(menuOptions(options)); }
RowMenuOptions rowMenuOptions(const QList<model::GroupOption>& options) { return measured(menuOptions(options)); }

QVariantMap categoryRowVariant(const model::CategoryRow& row, const RowMenuOptions& menu) {
  // rowMenu's defaultLabel decides both whether the default shows and its text, which is empty
  // when there is no default.
  const RowMenu shown = rowMenu(row.category, row.changed, row.defaultCategory, menu.options);
  return {{"key", row.key},
          {"icon", QVariant::fromValue(row.icon)},
          {"name", row.name},
          {"sub", row.sub},
          {"changed", row.changed},
          {"menu", menuVariant(shown, menu)},
          {"showsDefault", shown.defaultLabel.has_value()},
          {"defaultText", shown.defaultLabel.value_or(QString())}};
}

// A group row is keyed by its category, has no sub line, and never shows a default, because
// rowMenu is given no default.
QVariantMap groupRowVariant(const model::GroupRow& row, const RowMenuOptions& menu) {
  return {{"key", row.category},
          {"icon", QVariant::fromValue(row.icon)},
          {"name", row.name},
          {"sub", QString()},
          {"changed", row.changed},
          {"menu", menuVariant(rowMenu(row.group, row.changed, std::nullopt, menu.options), menu)},
          {"showsDefault", false},
          {"defaultText", QString()}};
}

// The new variants are built first, so the insert edits can copy from them and the final
// comparison can use them.
void CategoryRowsModel::setRows(const QList<model::CategoryRow>& rows, const QList<model::CategoryOption>& options) {
  QList<QVariantMap> shown;
  shown.reserve(rows.size());
  // Measured once per call and shared by every row.
  const RowMenuOptions menu = rowMenuOptions(options);
  for (const auto& row : rows) shown.append(categoryRowVariant(row, menu));
  QStringList oldKeys, newKeys;
  for (const auto& row : rows_) oldKeys.append(row.key);
  for (const auto& row : rows) newKeys.append(row.key);

  // Rows that came, went or moved are inserted, removed and moved, so the
  // rows that stay keep their delegates (and open menus) and the view can
  // animate the others.
  for (const RowEdit& e : keyedEdits(oldKeys, newKeys)) {
    switch (e.kind) {
      case RowEdit::Kind::Remove:
        // The last row is inclusive: at 2 with count 3 removes rows 2 to 4.
        beginRemoveRows({}, e.at, e.at + e.count - 1);
        shown_.remove(e.at, e.count);
        endRemoveRows();
        break;
      case RowEdit::Kind::Insert:
        beginInsertRows({}, e.at, e.at + e.count - 1);
        // Inserted rows are copied from the new variants at the same indices.
        for (int k = 0; k < e.count; ++k) shown_.insert(e.at + k, shown[e.at + k]);
        endInsertRows();
        break;
      case RowEdit::Kind::Move:
        // Each move edit moves a single row.
        beginMoveRows({}, e.from, e.from, {}, e.at);
        shown_.move(e.from, e.at);
        endMoveRows();
        break;
    }
  }
  // The same rows in the same order now: what changed inside them is
  // updated in place.
  QList<int> changedRows;
  // After the edits, shown_ has the new keys in the new order, so comparing by index pairs each
  // row with itself. A map comparison covers every field, including the menu.
  for (qsizetype i = 0; i < shown.size(); ++i)
    if (shown[i] != shown_[i]) changedRows.append(static_cast<int>(i));
  // Both lists are stored before any dataChanged is emitted, so views that read data() in response
  // see the new values.
  rows_ = rows;
  shown_ = std::move(shown);
  for (int i : changedRows) emit dataChanged(index(i), index(i));
}

int CategoryRowsModel::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent has no children.
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant CategoryRowsModel::data(const QModelIndex& index, int role) const {
  // Invalid indexes and indexes with a parent get an empty QVariant.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const QVariantMap& row = shown_[index.row()];
  switch (role) {
    case KeyRole:
      return row.value("key");
    case RowRole:
      // The whole map is returned, and the delegate reads its fields by name.
      return row;
    default:
      return {};
  }
}

// The names QML uses for the two roles.
QHash<int, QByteArray> CategoryRowsModel::roleNames() const { return {{KeyRole, "key"}, {RowRole, "row"}}; }

}  // namespace panel::views
