#include "Panel/views/qt/engine.h"

#include <QFont>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include "Panel/views/qt/theme.h"

// The cards' module, which the dashboard body imports, compiled in beside
// this one.
Q_IMPORT_QML_PLUGIN(Dwellbook_CardsPlugin)

namespace panel::views {

void prepareEngine(QQmlEngine& engine) {
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QFont font(Theme::fontFamily());
  font.setPixelSize(17);
  QGuiApplication::setFont(font);
}

}  // namespace panel::views
