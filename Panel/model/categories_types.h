// The categories screen as the panel reads it from the view model. Category
// and class keys are compared and sent back as texts, never checked.
#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <tuple>
#include <type_traits>

#include "Panel/model/chart_types.h"
#include "Panel/model/fields.h"

namespace panel::model {

// An entry of a row's menu: a category (CategoryOption) or a productivity
// class (GroupOption).
struct CategoryOption {
  QString value;
  QString label;
  std::optional<QString> color;
  friend bool operator==(const CategoryOption&, const CategoryOption&) = default;
};
constexpr auto fieldsOf(std::type_identity<CategoryOption>) {
  return std::tuple{field("value", &CategoryOption::value), field("label", &CategoryOption::label),
                    field("color", &CategoryOption::color)};
}

struct GroupOption {
  QString value;
  QString label;
  std::optional<QString> color;
  friend bool operator==(const GroupOption&, const GroupOption&) = default;
};
constexpr auto fieldsOf(std::type_identity<GroupOption>) {
  return std::tuple{field("value", &GroupOption::value), field("label", &GroupOption::label),
                    field("color", &GroupOption::color)};
}

// One app with its category.
struct CategoryRow {
  QString key;  // the app key, sent back in "SetCategory"
  IconVm icon;
  QString name;
  QString sub;
  QString category;
  bool changed = false;  // differs from the app's default
  std::optional<QString> defaultCategory;
  QString defaultLabel;
  friend bool operator==(const CategoryRow&, const CategoryRow&) = default;
};
constexpr auto fieldsOf(std::type_identity<CategoryRow>) {
  return std::tuple{field("key", &CategoryRow::key),
                    field("icon", &CategoryRow::icon),
                    field("name", &CategoryRow::name),
                    field("sub", &CategoryRow::sub),
                    field("category", &CategoryRow::category),
                    field("changed", &CategoryRow::changed),
                    field("defaultCategory", &CategoryRow::defaultCategory),
                    field("defaultLabel", &CategoryRow::defaultLabel)};
}

// One category with its productivity class.
struct GroupRow {
  QString category;
  IconVm icon;
  QString name;
  QString group;
  bool changed = false;
  friend bool operator==(const GroupRow&, const GroupRow&) = default;
};
constexpr auto fieldsOf(std::type_identity<GroupRow>) {
  return std::tuple{field("category", &GroupRow::category), field("icon", &GroupRow::icon),
                    field("name", &GroupRow::name), field("group", &GroupRow::group),
                    field("changed", &GroupRow::changed)};
}

// The screen that assigns apps to categories and categories to classes. The
// groups list shows only when `groups` is present and not empty and
// `groupOptions` is present.
struct CategoriesVm {
  QString title;
  QString intro;
  QString done;
  QString changedTitle;
  QString changedEmpty;
  QString appsTitle;
  QString reset;
  std::optional<QString> loading;
  QList<CategoryOption> options;
  QList<CategoryRow> changed;
  QList<CategoryRow> apps;
  std::optional<QString> device;       // present: the device picker shows
  std::optional<QString> groupsTitle;  // none: "Groups"
  std::optional<QList<GroupRow>> groups;
  std::optional<QList<GroupOption>> groupOptions;
  friend bool operator==(const CategoriesVm&, const CategoriesVm&) = default;
};
constexpr auto fieldsOf(std::type_identity<CategoriesVm>) {
  return std::tuple{field("title", &CategoriesVm::title),
                    field("intro", &CategoriesVm::intro),
                    field("done", &CategoriesVm::done),
                    field("changedTitle", &CategoriesVm::changedTitle),
                    field("changedEmpty", &CategoriesVm::changedEmpty),
                    field("appsTitle", &CategoriesVm::appsTitle),
                    field("reset", &CategoriesVm::reset),
                    field("loading", &CategoriesVm::loading),
                    field("options", &CategoriesVm::options),
                    field("changed", &CategoriesVm::changed),
                    field("apps", &CategoriesVm::apps),
                    field("device", &CategoriesVm::device),
                    field("groupsTitle", &CategoriesVm::groupsTitle),
                    field("groups", &CategoriesVm::groups),
                    field("groupOptions", &CategoriesVm::groupOptions)};
}

}  // namespace panel::model
