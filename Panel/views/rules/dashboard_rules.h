// The dashboard's decisions, apart from any drawing: which picker entries
// exist, which event each control sends, which sections show and with which
// texts. Events are the plain values PanelCore::dispatch takes: a text for
// an event without a value, a one-entry map {name: value} otherwise.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

#include "Panel/model/view_model.h"

namespace panel::views {

struct PickerOption {
  QString value;  // what a pick sends
  QString label;  // what the picker shows
  friend bool operator==(const PickerOption&, const PickerOption&) = default;
};

// ("all", allDevices) only when that label exists, then ("ios", iphone),
// ("mac", mac).
QList<PickerOption> deviceOptions(const model::Labels& t);
// day, week, month, then ("all", all) only when that label exists.
QList<PickerOption> modeOptions(const model::Labels& t);
// The categories screen always offers "all", as "All Devices" when the
// labels carry no name for it.
QList<PickerOption> categoriesDeviceOptions(const model::Labels& t);

// {name: value}.
QVariant namedEvent(const QString& name, const QVariant& value);

// The event of one period step: "Next" for a step forward unless
// `nextDisabled`, "Prev" for a step back unless `prevDisabled` is true;
// none when the step is refused (or 0).
std::optional<QString> periodStepEvent(const model::ViewModel& vm, int step);

// {"SetupAction": the banner button's action} when the banner shows a button
// (a banner text and its action are both present); none otherwise.
std::optional<QVariant> bannerEvent(const model::ViewModel& vm);
// The banner button's caption when it is shown.
std::optional<QString> bannerButtonLabel(const model::ViewModel& vm);

// The period the dashboard shows: its own period text, else the range label.
QString periodText(const model::ViewModel& vm, const model::Dashboard& d);
// The body animates when this changes: the period text, the hero's figure,
// the number of list rows and the three modes, joined with "|".
QString bodyAnimationKey(const model::ViewModel& vm, const model::Dashboard& d);

struct SwitchLink {
  QString title;
  QVariant event;
  friend bool operator==(const SwitchLink&, const SwitchLink&) = default;
};
// A section's switch to the other mode: from "cats" to apps (showApps, else
// apps), from anything else to categories (showCategories, else categories).
SwitchLink modeSwitch(const QString& mode, const QString& eventName, const model::Labels& t);
// The summary card's groups switch; none without the label showGroups.
std::optional<SwitchLink> groupsSwitch(const model::ViewModel& vm);

// The table toggle's chevron: pointing right while the table is hidden, down
// (turned 90 degrees) while it shows.
double tableChevronRotation(bool tableShown);

// The notifications note shows off the Mac when its label and the info texts
// exist.
bool showsNotificationsNote(const model::ViewModel& vm);
// The pickups header's info text (with the info texts) or the tiles' note
// (without them): exactly one of the two.
std::optional<QString> pickupsInfo(const model::ViewModel& vm);
std::optional<QString> pickupsNote(const model::ViewModel& vm);
// The info button text of a data-check line: its key's info text when both
// the key and the info texts exist.
std::optional<QString> checkInfo(const model::CheckLine& line, const std::optional<model::Infos>& infos);
// On the narrow look a short value (under 11 characters) is sized before the
// key (priority 2 against the key's 1); a long one yields (0).
int checkValuePriority(const QString& value);
// The hero's info text: totalInfo; else off the Mac the websites info; else
// none.
std::optional<QString> heroInfo(const model::ViewModel& vm);

struct UpdatedLineState {
  std::optional<QString> updated;  // the status text
  bool spinner = false;            // while refreshing
  bool link = false;               // the update-now link shows
  QString linkText;
  bool linkEnabled = false;        // also gates Command-R
  friend bool operator==(const UpdatedLineState&, const UpdatedLineState&) = default;
};
UpdatedLineState updatedLine(const model::ViewModel& vm, bool showsLink);

}  // namespace panel::views
