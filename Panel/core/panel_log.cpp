/*
 * Defines the panel's log category declared in the header.
 */
#include "Panel/core/panel_log.h"

namespace panel {

Q_LOGGING_CATEGORY(panelLog, "com.larkspin.dwellbook.panel")

}  // namespace panel
