/*
 * Turns category and group rows into menu contents, measured widths, row and column layout
 * numbers, and the events that a pick or a reset sends. rowMenu reads the MenuOption lists that
 * menuOptions builds. A pick returns nothing when its value is already current, while a reset
 * always returns an event with a null value. Events are wrapped by namedEvent from the dashboard
 * rules.
 */
#include "Panel/views/rules/categories_rules.h"

#include <algorithm>
#include <cmath>

#include "Panel/views/rules/dashboard_rules.h"

namespace panel::views {

namespace {
template <class Option>
QList<MenuOption> toMenu(const QList<Option>& options) {
  QList<MenuOption> out;
  for (const Option& o : options) out.append({o.value, o.label, o.color});
  return out;
}

// The first option with an exactly equal value wins; the result is null when none matches, which
// callers treat as an unknown value.
const MenuOption* find(const QList<MenuOption>& options, const QString& value) {
  for (const MenuOption& o : options)
    if (o.value == value) return &o;
  return nullptr;
}

QVariant nullValue() { return QVariant::fromValue(nullptr); }
}  // namespace

QList<MenuOption> menuOptions(const QList<model::CategoryOption>& options) { return toMenu(options); }
QList<MenuOption> menuOptions(const QList<model::GroupOption>& options) { return toMenu(options); }

QString menuEntryTitle(const QString& label, bool current) {
  return current ? label + QStringLiteral("  \u2713") : label;
}

// A current value absent from the options still shows, as its raw text with no colour and no
// checked entry.
RowMenu rowMenu(const QString& current, bool changed, const std::optional<QString>& defaultValue,
                const QList<MenuOption>& options) {
  RowMenu out;
  const MenuOption* now = find(options, current);
  out.label = now ? now->label : current;
  out.color = now ? now->color : std::nullopt;
  out.bold = changed;
  for (const MenuOption& o : options)
    out.entries.append(menuEntryTitle(o.label, o.value == current));
  // The default fields stay empty unless the row is changed, has a default, and that default is
  // one of the options.
  if (changed && defaultValue) {
    if (const MenuOption* d = find(options, *defaultValue)) {
      out.defaultLabel = d->label;
      out.defaultColor = d->color;
    }
  }
  return out;
}

RowMenuLook rowMenuLook() { return {14, 9, 8, 26, 12, 200}; }

// Widths are rounded up before they are compared: titles of 150.2 and 170.6 give 26 + 171 + 12 =
// 209, above the 200 minimum; an empty list gives 200.
double rowMenuWidth(const QList<double>& checkedTitleWidths, const RowMenuLook& look) {
  double widest = 0;
  for (double w : checkedTitleWidths) widest = std::max(widest, std::ceil(w));
  return std::max(look.minimumWidth, look.textLeft + widest + look.textRight);
}

std::optional<QVariant> categoryPick(const model::CategoryRow& row, const QString& value) {
  if (value == row.category) return std::nullopt;
  return namedEvent(QStringLiteral("SetCategory"), QVariantMap{{"key", row.key}, {"category", value}});
}

QVariant categoryReset(const model::CategoryRow& row) {
  return namedEvent(QStringLiteral("SetCategory"), QVariantMap{{"key", row.key}, {"category", nullValue()}});
}

std::optional<QVariant> groupPick(const model::GroupRow& row, const QString& value) {
  if (value == row.group) return std::nullopt;
  return namedEvent(QStringLiteral("SetGroup"), QVariantMap{{"category", row.category}, {"group", value}});
}

QVariant groupReset(const model::GroupRow& row) {
  return namedEvent(QStringLiteral("SetGroup"), QVariantMap{{"category", row.category}, {"group", nullValue()}});
}

bool showsGroups(const model::CategoriesVm& c) { return c.groups && !c.groups->isEmpty() && c.groupOptions; }

QString groupsTitle(const model::CategoriesVm& c) { return c.groupsTitle.value_or(QStringLiteral("Groups")); }

RowList rowList(const QString& name) {
  if (name == u"groups") return RowList::Groups;
  if (name == u"changed") return RowList::Changed;
  return RowList::Apps;
}

CategoryRowLook categoryRowLook(RowList list) {
  if (list == RowList::Groups) return {true, 6, 26, false};
  return {false, 8, 30, true};
}

// For example, a scrolling view 1000 wide gets a column of 720, so the width is 688 and x is (1000
// - 720) / 2 + 16 = 156.
CategoriesColumn categoriesColumn(double width, bool scrolls, bool showsPanelHeader, bool iphone) {
  const double pad = iphone ? 14 : 18;
  if (!scrolls) return {width, 0, 0, pad};
  const double column = std::min(width, 720.0);
  return {column - 32, (width - column) / 2 + 16, showsPanelHeader ? 20.0 : 8.0, pad};
}

}  // namespace panel::views
