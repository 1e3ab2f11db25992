/*
 * Turns the view model and its labels into the dashboard's choices: picker entries, the events
 * controls send, switch captions, which info texts and notes show, and the state of the updated
 * line. Each function only reads its inputs and returns a new value, keeping no state between
 * calls. The valued events here are built through namedEvent, so each is a one-entry map.
 */
#include "Panel/views/rules/dashboard_rules.h"

namespace panel::views {

using model::Labels;
using model::ViewModel;

QList<PickerOption> deviceOptions(const Labels& t) {
  QList<PickerOption> out;
  // Without the allDevices label the picker has no "all" entry and begins at "ios".
  if (t.allDevices) out.append({QStringLiteral("all"), *t.allDevices});
  out.append({QStringLiteral("ios"), t.iphone});
  out.append({QStringLiteral("mac"), t.mac});
  return out;
}

QList<PickerOption> modeOptions(const Labels& t) {
  QList<PickerOption> out{{QStringLiteral("day"), t.day}, {QStringLiteral("week"), t.week},
                          {QStringLiteral("month"), t.month}};
  if (t.all) out.append({QStringLiteral("all"), *t.all});
  return out;
}

QList<PickerOption> categoriesDeviceOptions(const Labels& t) {
  return {{QStringLiteral("all"), t.allDevices.value_or(QStringLiteral("All Devices"))},
          {QStringLiteral("ios"), t.iphone},
          {QStringLiteral("mac"), t.mac}};
}

QVariant namedEvent(const QString& name, const QVariant& value) { return QVariantMap{{name, value}}; }

// A missing prevDisabled counts as not disabled. A step of 0 matches neither test and yields none.
std::optional<QString> periodStepEvent(const ViewModel& vm, int step) {
  if (step > 0 && !vm.nextDisabled) return QStringLiteral("Next");
  if (step < 0 && !vm.prevDisabled.value_or(false)) return QStringLiteral("Prev");
  return std::nullopt;
}

std::optional<QVariant> bannerEvent(const ViewModel& vm) {
  // A banner without an action shows no button, so there is neither an event nor a label.
  if (!vm.banner || !vm.bannerAction) return std::nullopt;
  return namedEvent(QStringLiteral("SetupAction"), vm.bannerAction->action.any());
}

std::optional<QString> bannerButtonLabel(const ViewModel& vm) {
  if (!vm.banner || !vm.bannerAction) return std::nullopt;
  return vm.bannerAction->label;
}

QString periodText(const ViewModel& vm, const model::Dashboard& d) { return d.period.value_or(vm.rangeLabel); }

QString bodyAnimationKey(const ViewModel& vm, const model::Dashboard& d) {
  // Only the number of rows enters the key, not their contents, so the key changes when any of
  // these six values changes.
  return QStringList{periodText(vm, d), d.hero.value, QString::number(d.list.rows.size()), vm.listMode,
                     vm.distMode, vm.distScope}
      .join(u'|');
}

SwitchLink modeSwitch(const QString& mode, const QString& eventName, const Labels& t) {
  // The event carries the mode being switched to, so while in "cats" the link sends {eventName:
  // "apps"}.
  if (mode == u"cats") return {t.showApps.value_or(t.apps), namedEvent(eventName, QStringLiteral("apps"))};
  return {t.showCategories.value_or(t.categories), namedEvent(eventName, QStringLiteral("cats"))};
}

std::optional<SwitchLink> groupsSwitch(const ViewModel& vm) {
  if (!vm.t.showGroups) return std::nullopt;
  // A missing showGroups flag counts as ungrouped. The title is then the showGroups label and the
  // event is {"SetShowGroups": true}. While grouped, the title names categories and the event
  // sends false.
  const bool grouped = vm.showGroups.value_or(false);
  return SwitchLink{grouped ? vm.t.showCategories.value_or(vm.t.categories) : *vm.t.showGroups,
                    namedEvent(QStringLiteral("SetShowGroups"), !grouped)};
}

bool showsNotificationsNote(const ViewModel& vm) {
  return vm.device != u"mac" && vm.t.notifications && vm.t.infos;
}

std::optional<QString> pickupsInfo(const ViewModel& vm) {
  if (vm.t.infos) return vm.t.infos->pickups;
  return std::nullopt;
}

std::optional<QString> pickupsNote(const ViewModel& vm) {
  // Tests the same condition as pickupsInfo, the other way round, so with the info texts only
  // pickupsInfo can give a text.
  if (vm.t.infos) return std::nullopt;
  return vm.t.pickupsNote;
}

std::optional<QString> checkInfo(const model::CheckLine& line, const std::optional<model::Infos>& infos) {
  if (!line.info || !infos) return std::nullopt;
  return infos->text(*line.info);
}

// Counts UTF-16 units: "12 min" (6) gives 2, while a value of 11 or more units gives 0.
int checkValuePriority(const QString& value) { return value.size() < 11 ? 2 : 0; }

std::optional<QString> heroInfo(const ViewModel& vm) {
  // totalInfo wins on every device, the Mac included.
  if (vm.totalInfo) return vm.totalInfo;
  if (vm.device != u"mac" && vm.t.infos) return vm.t.infos->websites;
  return std::nullopt;
}

UpdatedLineState updatedLine(const ViewModel& vm, bool showsLink) {
  UpdatedLineState out;
  const bool refreshing = vm.refreshing.value_or(false);
  out.updated = vm.updated;
  out.spinner = refreshing;
  // The link needs both the updateNow label and the caller's showsLink. When it is hidden,
  // linkText stays empty and linkEnabled stays false.
  out.link = vm.t.updateNow.has_value() && showsLink;
  if (out.link) {
    // While refreshing, the link reads the updating label if there is one, else updateNow, and it
    // is disabled.
    out.linkText = refreshing && vm.t.updating ? *vm.t.updating : *vm.t.updateNow;
    out.linkEnabled = !refreshing;
  }
  return out;
}

// In degrees.
double tableChevronRotation(bool tableShown) { return tableShown ? 90 : 0; }

}  // namespace panel::views
