/*
 * Paints the application's mark. It uses the window icon when one is set. Otherwise it draws a
 * rounded tile in the app-mark fill, with the display name's first letter in accent blue, both
 * resolved for the appearance read at paint time.
 */
#include "Panel/views/qt/app_mark_item.h"

#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include "Panel/theme/appearance.h"
#include "Panel/views/qt/theme.h"

namespace panel::views {

AppMarkImage::AppMarkImage(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void AppMarkImage::paint(QPainter* painter) {
  const QRectF rect(0, 0, width(), height());
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->setRenderHint(QPainter::Antialiasing);
  const QIcon icon = QGuiApplication::windowIcon();
  if (!icon.isNull()) {
    // The pixmap is requested at twice the item's size so it stays sharp on dense screens; the
    // empty source rect draws the whole pixmap.
    painter->drawPixmap(rect, icon.pixmap(rect.size().toSize() * 2), QRectF());
    return;
  }
  const Appearance appearance = currentAppearance();
  QPainterPath tile;
  // The corner radius is 22.5% of each side: a 64-pixel tile gets 14.4.
  tile.addRoundedRect(rect, rect.width() * 0.225, rect.height() * 0.225);
  painter->fillPath(tile, palette::appMarkFill.resolve(appearance));
  QFont font(Theme::fontFamily());
  font.setPixelSize(std::max(1, qRound(rect.height() * 0.5)));
  font.setBold(true);
  painter->setFont(font);
  painter->setPen(palette::accentBlue.resolve(appearance));
  const QString name = QGuiApplication::applicationDisplayName();
  painter->drawText(rect, Qt::AlignCenter, name.isEmpty() ? QStringLiteral("D") : name.left(1).toUpper());
}

}  // namespace panel::views
