#include "Panel/views/qt/engine.h"

#include <QFont>
#include <QGuiApplication>
#include <QQmlEngine>

#include "Panel/views/qt/theme.h"

namespace panel::views {

void prepareEngine(QQmlEngine& engine) {
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QFont font(Theme::fontFamily());
  font.setPixelSize(17);
  QGuiApplication::setFont(font);
}

}  // namespace panel::views
