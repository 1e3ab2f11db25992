// The application's icon for the setup and preparing screens: the window
// icon the application set, else a tile of the app mark's fill with the
// application's initial, so it always shows an image.
#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace panel::views {

class AppMarkImage : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit AppMarkImage(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
};

}  // namespace panel::views
