// Everything a QML engine needs before it loads the panel's screens: the
// module's resource path and the pinned text font.
#pragma once

class QQmlEngine;

namespace panel::views {

// Adds the import path of the Dwellbook.Panel module (compiled into the
// binary) and makes the pinned family the application's default font.
void prepareEngine(QQmlEngine& engine);

}  // namespace panel::views
