/*
 * Turns an icon request path into a category key, and a key into PNG artwork. categoryArtwork
 * first checks the key against kArtworkCategories and the catalog parser. It then paints a badge
 * icon in the category's colour onto a transparent 96-pixel square and encodes that as PNG.
 */
#include "Dwellbook/app/category_artwork.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "Panel/model/chart_types.h"
#include "Panel/theme/app_icon.h"
#include "catalog/category.h"
#include "shared/view/colours.h"
#include "util/utf8.h"

namespace dwellbook::app {

// Example: "/icon/category%3Asocial" drops its first six characters to give "category%3Asocial",
// decodes to "category:social", and mid(9) yields "social". The prefix itself is never checked,
// and a path shorter than "/icon/" yields an empty key.
std::string categoryKeyOfIconPath(std::string_view path) {
  constexpr std::string_view kIcon = "/icon/";
  constexpr qsizetype kCategoryPrefix = 9;  // "category:"
  const std::string_view encoded = path.substr(std::min(path.size(), kIcon.size()));
  const QByteArray decoded = QByteArray::fromPercentEncoding(QByteArray(encoded.data(), qsizetype(encoded.size())));
  if (!util::is_valid_utf8(std::string_view(decoded.constData(), decoded.size()))) return {};
  return QString::fromUtf8(decoded).mid(kCategoryPrefix).toStdString();
}

std::optional<std::string> categoryArtwork(std::string_view categoryKey, panel::Appearance appearance) {
  // The list is checked before parsing, so a key the parser accepts but the list lacks still gets
  // no artwork.
  if (std::find(kArtworkCategories.begin(), kArtworkCategories.end(), categoryKey) == kArtworkCategories.end()) {
    return std::nullopt;
  }
  const std::optional<catalog::Category> category = catalog::parse_category(categoryKey);
  if (!category) return std::nullopt;

  panel::model::IconVm icon;
  icon.badge = true;
  icon.symbol = QString::fromUtf8(categoryKey.data(), qsizetype(categoryKey.size()));
  if (auto color = shared::view::category_color(*category)) icon.color = QString::fromStdString(*color);

  QImage image(kArtworkPixels, kArtworkPixels, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return std::nullopt;
  image.fill(Qt::transparent);
  {
    // The painter is scoped so it has finished with the image before the image is saved.
    QPainter painter(&image);
    panel::paintIcon(painter, QRectF(0, 0, kArtworkPixels, kArtworkPixels), icon, nullptr, appearance);
  }
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return std::nullopt;
  return std::string(png.constData(), png.size());
}

}  // namespace dwellbook::app
