// The panel's one log category. The panel logs only two things, both at
// error level: a core error ("core: <message>") and a view model that does
// not decode ("view model: <fault>"); everything else fails silently and keeps
// the last good state.
#pragma once

#include <QLoggingCategory>

namespace panel {

Q_DECLARE_LOGGING_CATEGORY(panelLog)

}  // namespace panel
