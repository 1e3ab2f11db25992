/*
 * Turns the result of SingleInstance::claim into either running on (nullopt) or an exit status,
 * logging why. A first claim runs and logs any problem the instance reports. An instance already
 * running gives 0, and a folder held elsewhere gives 1 with the refusal in the log alone. Only a
 * claim whose old instance did not end in time falls out of the switch to log the wait and the
 * refusal and show a message box.
 */
#include "Dwellbook/app/launch_claim.h"

#include <QString>
#include <string>

namespace dwellbook::app {

namespace {

// duration_cast truncates, so a patience of 2500 ms reads as "2".
std::string seconds(std::chrono::milliseconds patience) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(patience).count());
}

}  // namespace

std::optional<int> claimOrEnd(SingleInstance& instance, bool replace, Alerts& alerts, const platform::Logger& log,
                              std::chrono::milliseconds patience) {
  // Built before the claim because the kHeldElsewhere and kNotEnded paths both log it.
  const std::string refusal = "launch: another Dwellbook is running over " + instance.folder().string() + "; this one ends";
  switch (instance.claim(replace, patience)) {
    case SingleInstance::Claim::kFirst:
      if (!instance.problem().empty()) log.error("launch: " + instance.problem());
      return std::nullopt;
    case SingleInstance::Claim::kAlreadyRunning:
      return 0;
    case SingleInstance::Claim::kHeldElsewhere:
      log.error(refusal);
      return 1;
    case SingleInstance::Claim::kNotEnded:
      break;
  }
  const std::optional<DataFolderLock::Holder> holder = instance.holder();
  // With no known holder the string is empty, and the "(process N) " part and the " or end process
  // N" hint are both left out of the log line and the box text.
  const std::string process = holder ? "process " + std::to_string(holder->pid) : std::string();
  log.error("launch: the Dwellbook " + (process.empty() ? std::string() : "(" + process + ") ") +
            "this one waited for has not ended within " + seconds(patience) + " s");
  log.error(refusal);
  const QString detail =
      QStringLiteral("The Dwellbook that was running before%1 has not ended within %2 seconds, and two cannot keep "
                     "one history. Quit it%3, then open Dwellbook again.")
          .arg(process.empty() ? QString() : QStringLiteral(" (%1)").arg(QString::fromStdString(process)),
               QString::fromStdString(seconds(patience)),
               process.empty() ? QString() : QStringLiteral(" or end %1").arg(QString::fromStdString(process)));
  alerts.showError(QStringLiteral("Dwellbook could not start"), detail);
  return 1;
}

}  // namespace dwellbook::app
