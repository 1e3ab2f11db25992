// What a start does with its claim on the data folder (single_instance.h):
// run, or end with the status it ends with, saying why. An instance that
// did not end in time while this one waited for it (a relaunch above all)
// is told in a message box as well as in the log: the person asked for the
// application, and would otherwise see nothing at all.
#pragma once

#include <chrono>
#include <optional>

#include "Dwellbook/app/single_instance.h"
#include "Dwellbook/app/system_services.h"
#include "Dwellbook/platform/log.h"

namespace dwellbook::app {

// None: this process is the instance (what it lacks logged). Else the exit
// status: 0 when the running instance was asked to show its window, 1 when
// another holds the folder.
std::optional<int> claimOrEnd(SingleInstance& instance, bool replace, Alerts& alerts, const platform::Logger& log,
                              std::chrono::milliseconds patience = kRelaunchPatience);

}  // namespace dwellbook::app
