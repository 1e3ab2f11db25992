// The panel core's types the screens hand around in QML, made known to it
// without adding QML macros to the core.
#pragma once

#include <QtQml/qqmlregistration.h>

#include "Panel/theme/environment.h"

namespace panel::views {

struct PanelEnvironmentForeign {
  Q_GADGET
  QML_FOREIGN(panel::PanelEnvironment)
  QML_ANONYMOUS
};

}  // namespace panel::views
