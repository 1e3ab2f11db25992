// The panel's options button made in a given QML engine (the panel window's
// root view), over the application's options menu.
#pragma once

class QQmlEngine;
class QQuickItem;

namespace dwellbook::menu {

class OptionsMenu;

// Makes OptionsButton.qml over `options` in `engine` (whose import path it
// extends by the compiled-in module's) as a child of `parent`, which owns
// it; with no parent the caller owns it (a panel that places its accessory
// itself). Null, with the errors logged, when it cannot be made. `options`
// must outlive the button.
QQuickItem* createOptionsButton(QQmlEngine& engine, OptionsMenu& options, QQuickItem* parent);

}  // namespace dwellbook::menu
