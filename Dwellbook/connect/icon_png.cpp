#include "Dwellbook/connect/icon_png.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace dwellbook::connect {

std::optional<std::string> iconPng(const QIcon& icon, int edge) {
  QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return std::nullopt;
  image.fill(Qt::transparent);
  if (!icon.isNull()) {
    // The largest image the icon has, scaled to fill the square: an icon
    // drawn for menus is smaller than the host's tile.
    const QPixmap pixmap = icon.pixmap(QSize(edge, edge));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(0, 0, edge, edge), pixmap);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return std::nullopt;
  return bytes.toStdString();
}

}  // namespace dwellbook::connect
