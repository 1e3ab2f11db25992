/*
 * Maps a setup step's optional tint, icon and status text to palette names, a symbol and a status
 * look. It also builds the screen's "SetupAction" events, either passing a button's action through
 * unchanged or sending "continue" only while the view model is ready.
 */
#include "Panel/views/rules/setup_rules.h"

#include "Panel/views/rules/dashboard_rules.h"

namespace panel::views {

QString stepTint(const std::optional<QString>& tint) {
  // An empty optional compares unequal to every text, so it falls through to accentBlue.
  if (tint == u"purple") return QStringLiteral("purpleColor");
  if (tint == u"green") return QStringLiteral("greenColor");
  if (tint == u"gray") return QStringLiteral("grayColor");
  return QStringLiteral("accentBlue");
}

QString stepSymbol(const std::optional<QString>& icon) { return icon.value_or(QStringLiteral("checklist")); }

StepStatusLook stepStatusLook(const QString& status) {
  if (status == u"ok") return {true, QStringLiteral("greenColor"), 1};
  if (status == u"waiting") return {false, QStringLiteral("orangeColor"), 1};
  if (status == u"todo") return {false, QStringLiteral("accentBlue"), 1};
  if (status == u"blocked") return {false, QStringLiteral("tertiaryText"), 0.45};
  // Any unrecognised status gets the plain tertiary look at full opacity.
  return {false, QStringLiteral("tertiaryText"), 1};
}

QVariant setupButtonEvent(const model::SetupButton& button) {
  return namedEvent(QStringLiteral("SetupAction"), button.action.any());
}

std::optional<QVariant> continueEvent(const model::SetupVm& s) {
  if (!s.ready) return std::nullopt;
  return namedEvent(QStringLiteral("SetupAction"), QStringLiteral("continue"));
}

QStringList setupAnimationKey(const model::SetupVm& s) {
  QStringList out;
  // One entry per step, in order, so a reorder also changes the key.
  for (const auto& step : s.steps) out.append(step.status);
  return out;
}

}  // namespace panel::views
