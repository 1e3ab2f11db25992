// The setup screen as the panel reads it from the view model. A button's
// action is sent back to the core unchanged as {"SetupAction": action}.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <tuple>
#include <type_traits>

#include "Panel/model/fields.h"
#include "Panel/model/json_value.h"

namespace panel::model {

// A button of a setup step or of the dashboard's banner.
struct SetupButton {
  QString label;
  JSONValue action;  // the key must be present; null is a value
  bool primary = false;
  friend bool operator==(const SetupButton&, const SetupButton&) = default;
};
constexpr auto fieldsOf(std::type_identity<SetupButton>) {
  return std::tuple{field("label", &SetupButton::label), field("action", &SetupButton::action),
                    field("primary", &SetupButton::primary)};
}

// One step of the setup screen.
struct SetupStep {
  qint64 n = 0;  // from 1; not shown
  QString title;
  std::optional<QString> icon;  // a symbol name; none: "checklist"
  std::optional<QString> tint;  // "purple", "green", "gray"; others: the accent
  QString status;  // "ok", "todo", "waiting", "blocked", "skipped", "optional"
  QString statusLabel;
  QStringList lines;
  QList<SetupButton> buttons;
  friend bool operator==(const SetupStep&, const SetupStep&) = default;
};
constexpr auto fieldsOf(std::type_identity<SetupStep>) {
  return std::tuple{field("n", &SetupStep::n),
                    field("title", &SetupStep::title),
                    field("icon", &SetupStep::icon),
                    field("tint", &SetupStep::tint),
                    field("status", &SetupStep::status),
                    field("statusLabel", &SetupStep::statusLabel),
                    field("lines", &SetupStep::lines),
                    field("buttons", &SetupStep::buttons)};
}

// The setup screen, shown in place of the dashboard while present.
struct SetupVm {
  using Step = SetupStep;
  using Button = SetupButton;
  QString title;
  QString intro;
  QList<SetupStep> steps;
  bool ready = false;  // the continue button is enabled
  QString continueLabel;
  QString checking;
  friend bool operator==(const SetupVm&, const SetupVm&) = default;
};
constexpr auto fieldsOf(std::type_identity<SetupVm>) {
  return std::tuple{field("title", &SetupVm::title), field("intro", &SetupVm::intro),
                    field("steps", &SetupVm::steps), field("ready", &SetupVm::ready),
                    field("continueLabel", &SetupVm::continueLabel), field("checking", &SetupVm::checking)};
}

}  // namespace panel::model
