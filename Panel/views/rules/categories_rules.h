// The categories screen's decisions: which sections show, what each row's
// menu shows and which event a pick or a reset sends. A category row and a
// group row share one design; the functions take the row's current value and
// its option list either way.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

#include "Panel/model/categories_types.h"

namespace panel::views {

struct MenuOption {
  QString value;
  QString label;
  std::optional<QString> color;  // hex; none: the fallback tint
};
QList<MenuOption> menuOptions(const QList<model::CategoryOption>& options);
QList<MenuOption> menuOptions(const QList<model::GroupOption>& options);

// An entry's title: its label, with "  ✓" after it while it is current.
QString menuEntryTitle(const QString& label, bool current);

struct RowMenu {
  QString label;                 // the current option's label, or the raw value
  std::optional<QString> color;  // the current option's colour; none: the fallback tint
  bool bold = false;             // the row is changed
  QStringList entries;           // titles, the current one with "  ✓"
  // The default category and its colour, shown before an arrow; category rows
  // that are changed and whose default is one of the options only.
  std::optional<QString> defaultLabel;
  std::optional<QString> defaultColor;
  friend bool operator==(const RowMenu&, const RowMenu&) = default;
};
// `defaultValue` is none for group rows.
RowMenu rowMenu(const QString& current, bool changed, const std::optional<QString>& defaultValue,
                const QList<MenuOption>& options);

// The entries of a row's menu: the colour dot `dotSize` across at `dotX`,
// the title at `fontSize` from `textLeft`, and `textRight` kept clear
// before the menu's right border.
struct RowMenuLook {
  double fontSize = 0;
  double dotX = 0;
  double dotSize = 0;
  double textLeft = 0;
  double textRight = 0;
  double minimumWidth = 0;
  friend bool operator==(const RowMenuLook&, const RowMenuLook&) = default;
};
RowMenuLook rowMenuLook();
// The menu's width: the widest of its titles as each reads when checked
// (`checkedTitleWidths`, check mark included) between the look's paddings,
// at least its minimum. Every entry has the mark's room, so the width is the
// same whichever entry is current and the mark never meets the border.
double rowMenuWidth(const QList<double>& checkedTitleWidths, const RowMenuLook& look);

// {"SetCategory": {"key", "category"}} for a pick of another entry; none for
// the entry already current. A reset sends the same with a null category.
std::optional<QVariant> categoryPick(const model::CategoryRow& row, const QString& value);
QVariant categoryReset(const model::CategoryRow& row);
// {"SetGroup": {"category", "group"}}, the same way.
std::optional<QVariant> groupPick(const model::GroupRow& row, const QString& value);
QVariant groupReset(const model::GroupRow& row);

// The three lists of rows, by the name the view gives them: "groups" and
// "changed" (exact texts), every other name the list of all apps. A pick or
// a reset on a row goes to the list's rows: group rows send SetGroup, the
// others SetCategory.
enum class RowList { Changed, Apps, Groups };
RowList rowList(const QString& name);

// A row's look in its list: group rows are tighter (6 of padding above and
// below, a 26-point icon) and show no sub-text; app rows have 8 and 30.
struct CategoryRowLook {
  bool group = false;
  double pad = 0;
  double iconSize = 0;
  bool showsSub = false;
  friend bool operator==(const CategoryRowLook&, const CategoryRowLook&) = default;
};
CategoryRowLook categoryRowLook(RowList list);

// The screen's column in a view `width` wide: a scrolling screen centres a
// column of at most 720 less 16 on both sides and sits 20 below the panel
// header it shows (8 without one); an embedded one takes the whole width.
// The cards pad their rows by 14 on the iPhone look, else 18.
struct CategoriesColumn {
  double width = 0;
  double x = 0;
  double topPadding = 0;
  double pad = 0;
  friend bool operator==(const CategoriesColumn&, const CategoriesColumn&) = default;
};
CategoriesColumn categoriesColumn(double width, bool scrolls, bool showsPanelHeader, bool iphone);

// The groups section shows while `groups` holds rows and `groupOptions` is
// present (even empty); its heading is groupsTitle, else "Groups".
bool showsGroups(const model::CategoriesVm& c);
QString groupsTitle(const model::CategoriesVm& c);

}  // namespace panel::views
