// The setup screen's decisions: a step's tile colour and status look, and
// the events of its buttons.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "Panel/model/setup_types.h"

namespace panel::views {

// The palette colour of a step's tile, by name: "purple", "green", "gray"
// (exact texts) give purpleColor, greenColor, grayColor; anything else, or
// none, accentBlue.
QString stepTint(const std::optional<QString>& tint);
// The tile's symbol: the step's, else "checklist".
QString stepSymbol(const std::optional<QString>& icon);

struct StepStatusLook {
  bool checkmark = false;  // "ok": the check symbol, its label spoken only
  QString color;           // a palette colour name
  double opacity = 1;      // of the whole row: 0.45 while blocked
};
StepStatusLook stepStatusLook(const QString& status);

// {"SetupAction": the button's action as it came}.
QVariant setupButtonEvent(const model::SetupButton& button);
// {"SetupAction": "continue"}, only while ready.
std::optional<QVariant> continueEvent(const model::SetupVm& s);
// The page animates when the steps' statuses change, in order.
QStringList setupAnimationKey(const model::SetupVm& s);

}  // namespace panel::views
