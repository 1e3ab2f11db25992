/*
 * Instantiates the OptionsButton QML type from an inline snippet in the caller's engine and hands
 * it the options menu as an initial property. It then pins the button's ownership to C++ and
 * attaches it to the given parent.
 */
#include "Dwellbook/menu/options_button.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include "Dwellbook/menu/options_menu.h"

namespace dwellbook::menu {

QQuickItem* createOptionsButton(QQmlEngine& engine, OptionsMenu& options, QQuickItem* parent) {
  // Qt 6.4 has no default import path for compiled-in modules.
  const QString modules = QStringLiteral("qrc:/qt/qml");
  // Checked first so that repeated calls do not stack duplicate import paths.
  if (!engine.importPathList().contains(modules)) engine.addImportPath(modules);
  QQmlComponent component(&engine);
  // A local address: the component is then compiled at once, not fetched.
  component.setData("import Dwellbook.Menu\nOptionsButton {}\n",
                    QUrl::fromLocalFile(QStringLiteral("/dwellbook-options-button.qml")));
  if (!component.isReady()) {
    qWarning("options button: %s", qUtf8Printable(component.errorString()));
    return nullptr;
  }
  QObject* made = component.createWithInitialProperties({{QStringLiteral("options"), QVariant::fromValue(&options)}});
  auto* button = qobject_cast<QQuickItem*>(made);
  if (!button) {
    qWarning("options button: %s", qUtf8Printable(component.errorString()));
    delete made;
    return nullptr;
  }
  // Keeps the QML engine's garbage collector from deleting a button that C++ or its parent owns.
  QQmlEngine::setObjectOwnership(button, QQmlEngine::CppOwnership);
  if (parent) {
    // The QObject parent governs deletion; the item parent makes the button draw inside it.
    button->setParent(parent);
    button->setParentItem(parent);
  }
  return button;
}

}  // namespace dwellbook::menu
