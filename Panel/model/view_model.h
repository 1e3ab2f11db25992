// The root of the view model as the panel reads it: the fixed texts, the
// copy button, the preparing screen and the dashboard's cards, with the
// screens of setup_types.h and categories_types.h. PanelCore decodes one per
// render (decodeViewModel) and publishes it; copies share nothing mutable.
#pragma once

#include <QList>
#include <QString>
#include <expected>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "Panel/model/categories_types.h"
#include "Panel/model/chart_types.h"
#include "Panel/model/decode.h"
#include "Panel/model/dist_types.h"
#include "Panel/model/fields.h"
#include "Panel/model/hero_types.h"
#include "Panel/model/setup_types.h"
#include "util/json.h"

namespace panel::model {

struct CopyButton {
  QString label;
  bool disabled = false;
  friend bool operator==(const CopyButton&, const CopyButton&) = default;
};
constexpr auto fieldsOf(std::type_identity<CopyButton>) {
  return std::tuple{field("label", &CopyButton::label), field("disabled", &CopyButton::disabled)};
}

// The texts of the info buttons.
struct Infos {
  QString websites;
  QString notifications;
  QString pickups;
  std::optional<QString> macLock;
  // The info text of a data-check key: "websites", "notifications" or
  // "pickups" (exact texts); any other key, "macLock" included, gives none.
  std::optional<QString> text(QStringView key) const;
  friend bool operator==(const Infos&, const Infos&) = default;
};
constexpr auto fieldsOf(std::type_identity<Infos>) {
  return std::tuple{field("websites", &Infos::websites), field("notifications", &Infos::notifications),
                    field("pickups", &Infos::pickups), field("macLock", &Infos::macLock)};
}

// The panel's fixed texts, in the locale the core rendered.
struct Labels {
  QString title;
  QString copyHint;
  QString iphone;
  QString mac;
  QString week;
  QString day;
  QString month;
  QString prev;
  QString next;
  QString showTable;
  QString mostUsed;
  QString apps;
  QString categories;
  QString clearFilter;
  QString timeOfDay;
  QString allData;
  QString selectedPeriod;
  QString pickups;
  QString pickupsNote;
  QString dataCheck;
  QString includeSystem;
  QString perDay;
  QString loading;
  std::optional<QString> allDevices;
  std::optional<QString> changeCategory;
  std::optional<QString> updateNow;
  std::optional<QString> updating;
  std::optional<QString> showCategories;
  std::optional<QString> showApps;
  std::optional<QString> showGroups;
  std::optional<QString> all;
  std::optional<QString> notifications;
  std::optional<Infos> infos;
  friend bool operator==(const Labels&, const Labels&) = default;
};
constexpr auto fieldsOf(std::type_identity<Labels>) {
  using L = Labels;
  return std::tuple{field("title", &L::title),
                    field("copyHint", &L::copyHint),
                    field("iphone", &L::iphone),
                    field("mac", &L::mac),
                    field("week", &L::week),
                    field("day", &L::day),
                    field("month", &L::month),
                    field("prev", &L::prev),
                    field("next", &L::next),
                    field("showTable", &L::showTable),
                    field("mostUsed", &L::mostUsed),
                    field("apps", &L::apps),
                    field("categories", &L::categories),
                    field("clearFilter", &L::clearFilter),
                    field("timeOfDay", &L::timeOfDay),
                    field("allData", &L::allData),
                    field("selectedPeriod", &L::selectedPeriod),
                    field("pickups", &L::pickups),
                    field("pickupsNote", &L::pickupsNote),
                    field("dataCheck", &L::dataCheck),
                    field("includeSystem", &L::includeSystem),
                    field("perDay", &L::perDay),
                    field("loading", &L::loading),
                    field("allDevices", &L::allDevices),
                    field("changeCategory", &L::changeCategory),
                    field("updateNow", &L::updateNow),
                    field("updating", &L::updating),
                    field("showCategories", &L::showCategories),
                    field("showApps", &L::showApps),
                    field("showGroups", &L::showGroups),
                    field("all", &L::all),
                    field("notifications", &L::notifications),
                    field("infos", &L::infos)};
}

// The first-run card laid over the panel while names and icons are fetched.
// Equal when every text is equal and `fraction` is absent in both or
// numerically equal (a NaN equals nothing).
struct PreparingVm {
  QString title;
  QString note;
  QString remaining;
  std::optional<double> fraction;  // 0 to 1; none: indeterminate
  std::optional<QString> count;
  std::optional<QString> percent;
  friend bool operator==(const PreparingVm&, const PreparingVm&) = default;
};
constexpr auto fieldsOf(std::type_identity<PreparingVm>) {
  return std::tuple{field("title", &PreparingVm::title),       field("note", &PreparingVm::note),
                    field("remaining", &PreparingVm::remaining), field("fraction", &PreparingVm::fraction),
                    field("count", &PreparingVm::count),       field("percent", &PreparingVm::percent)};
}

// The dashboard's cards of one period.
struct Dashboard {
  Hero hero;
  ChartVm chart;
  QList<LegendItem> legend;
  TableVm table;
  ListVm list;
  Dist dist;
  std::optional<Pickups> pickups;
  QList<CheckLine> check;
  std::optional<WeekStrip> weekStrip;
  std::optional<QString> period;  // none: the view model's rangeLabel stands in
  friend bool operator==(const Dashboard&, const Dashboard&) = default;
};
constexpr auto fieldsOf(std::type_identity<Dashboard>) {
  return std::tuple{field("hero", &Dashboard::hero),       field("chart", &Dashboard::chart),
                    field("legend", &Dashboard::legend),   field("table", &Dashboard::table),
                    field("list", &Dashboard::list),       field("dist", &Dashboard::dist),
                    field("pickups", &Dashboard::pickups), field("check", &Dashboard::check),
                    field("weekStrip", &Dashboard::weekStrip), field("period", &Dashboard::period)};
}

// The root.
struct ViewModel {
  QString locale;
  Labels t;
  QString device;     // "all", "ios", "mac"
  QString mode;       // "day", "week", "month", "all"
  QString listMode;   // "apps", "cats"
  QString distScope;  // "all", "period"
  QString distMode;   // "apps", "cats"
  bool includeSystem = false;
  CopyButton copy;
  std::optional<QString> banner;
  std::optional<SetupButton> bannerAction;
  std::optional<QString> updated;
  std::optional<bool> refreshing;  // none counts as false
  std::optional<bool> categoriesEditable;
  std::optional<CategoriesVm> categories;  // present: the categories screen
  QString rangeLabel;
  bool nextDisabled = false;
  std::optional<bool> prevDisabled;  // none counts as false
  std::optional<bool> showGroups;    // none counts as false
  std::optional<QString> totalInfo;
  std::optional<QString> anchor;    // "yyyy-MM-dd"
  std::optional<QString> firstDay;  // "yyyy-MM-dd"
  std::optional<QString> today;     // "yyyy-MM-dd"
  std::optional<Dashboard> dash;    // none: `t.loading` in place of the body
  std::optional<SetupVm> setup;     // present: the setup screen
  std::optional<PreparingVm> preparing;

  // The title of the screen shown: the setup screen's while `setup` is
  // present, else the labels' title.
  QString title() const;
  friend bool operator==(const ViewModel&, const ViewModel&) = default;
};
constexpr auto fieldsOf(std::type_identity<ViewModel>) {
  using V = ViewModel;
  return std::tuple{field("locale", &V::locale),
                    field("t", &V::t),
                    field("device", &V::device),
                    field("mode", &V::mode),
                    field("listMode", &V::listMode),
                    field("distScope", &V::distScope),
                    field("distMode", &V::distMode),
                    field("includeSystem", &V::includeSystem),
                    field("copy", &V::copy),
                    field("banner", &V::banner),
                    field("bannerAction", &V::bannerAction),
                    field("updated", &V::updated),
                    field("refreshing", &V::refreshing),
                    field("categoriesEditable", &V::categoriesEditable),
                    field("categories", &V::categories),
                    field("rangeLabel", &V::rangeLabel),
                    field("nextDisabled", &V::nextDisabled),
                    field("prevDisabled", &V::prevDisabled),
                    field("showGroups", &V::showGroups),
                    field("totalInfo", &V::totalInfo),
                    field("anchor", &V::anchor),
                    field("firstDay", &V::firstDay),
                    field("today", &V::today),
                    field("dash", &V::dash),
                    field("setup", &V::setup),
                    field("preparing", &V::preparing)};
}

// The view model of one parsed document, or the first fault.
std::expected<ViewModel, DecodeError> decodeViewModel(const util::json::Value& document);

}  // namespace panel::model
