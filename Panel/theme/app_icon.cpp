/*
 * The icon is drawn as either a fetched image clipped to a rounded square or a tile that iconTile
 * chose, with a symbol or a letter. AppIcon holds the current icon and its image. It takes an
 * already stored image at once and otherwise asks the cache. A generation number lets only the
 * latest load's answer be shown.
 */
#include "Panel/theme/app_icon.h"

#include <QPainterPath>
#include <cmath>

#include "Panel/theme/icon_cache.h"
#include "Panel/theme/symbols.h"

namespace panel {

double iconCornerRadius(double size) { return std::round(0.25 * size); }

IconTile iconTile(const model::IconVm& icon, double size) {
  IconTile tile;
  // The symbol form needs all three: a symbol on the icon, a name for it from categorySymbol, and
  // a glyph for that name in the icon font. If any one is missing, the letter tile is used.
  if (icon.symbol) {
    if (std::optional<QString> symbol = categorySymbol(*icon.symbol)) {
      if (std::optional<QString> glyph = symbolGlyph(*symbol)) {
        tile.form = IconTile::Form::Symbol;
        tile.fill = hexColor(icon.color);
        tile.glyphColor = dynamicColor(0xFFFFFF, 0xFFFFFF);
        tile.glyph = *glyph;
        tile.glyphSize = 0.48 * size;
        return tile;
      }
    }
  }
  tile.form = IconTile::Form::Letter;
  tile.fill = icon.badge ? hexColor(icon.color) : palette::fillColor;
  tile.glyphColor = icon.badge ? dynamicColor(0xFFFFFF, 0xFFFFFF) : palette::secondaryText;
  tile.glyph = icon.letter;
  tile.glyphSize = 0.45 * size;
  return tile;
}

void paintIcon(QPainter& painter, const QRectF& rect, const model::IconVm& icon, const QImage* shown,
               Appearance appearance) {
  const double size = rect.width();
  const double radius = iconCornerRadius(size);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath shape;
  shape.addRoundedRect(rect, radius, radius);
  // The clip also keeps a square image from showing past the rounded corners.
  painter.setClipPath(shape);
  if (shown != nullptr && !shown->isNull()) {
    painter.drawImage(rect, *shown);  // stretched to the square
  } else {
    const IconTile tile = iconTile(icon, size);
    painter.fillPath(shape, tile.fill.resolve(appearance));
    QFont font;
    if (tile.form == IconTile::Form::Symbol) {
      font = symbolFont(tile.glyphSize);
    } else {
      // The size is at least 1 px, because Qt takes only positive pixel sizes. Example: a 1 px
      // edge gives 0.45, which rounds to 0 and is raised to 1.
      font.setPixelSize(std::max(1, qRound(tile.glyphSize)));
    }
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(tile.glyphColor.resolve(appearance));
    painter.drawText(rect, Qt::AlignCenter, tile.glyph);
  }
  painter.restore();
}

AppIcon::AppIcon(model::IconVm icon, std::shared_ptr<PanelHost> host, IconCache* cache, QObject* parent)
    : QObject(parent), icon_(std::move(icon)), host_(std::move(host)), cache_(cache ? *cache : IconCache::shared()) {
  // The constructor only takes an already stored image. An image not in the store is fetched only
  // once load() is called.
  if (icon_.image) image_ = cache_.store().find(*icon_.image);
}

void AppIcon::setIcon(model::IconVm icon) {
  // Only a different image key starts a load. A change of letter, colour or symbol just replaces
  // icon_ and emits nothing.
  const bool newKey = icon.image != icon_.image;
  icon_ = std::move(icon);
  if (newKey) load();
}

void AppIcon::load() {
  // Raising the generation first means a callback still pending from an earlier load compares
  // unequal and is dropped.
  const quint64 generation = ++generation_;
  if (icon_.image) {
    if (std::optional<QImage> stored = cache_.store().find(*icon_.image)) {
      show(std::move(stored));
      return;
    }
  }
  cache_.image(icon_.image, host_, this, [this, generation](std::optional<QImage> image) {
    if (generation == generation_) show(std::move(image));
  });
}

void AppIcon::show(std::optional<QImage> image) {
  // cacheKey tells whether two QImages share the same image data without comparing pixels. A reply
  // carrying the same image as before therefore does not emit imageChanged.
  const bool changed = image.has_value() != image_.has_value() || (image && image->cacheKey() != image_->cacheKey());
  image_ = std::move(image);
  if (changed) emit imageChanged();
}

void AppIcon::paint(QPainter& painter, const QRectF& rect, Appearance appearance) const {
  paintIcon(painter, rect, icon_, image_ ? &*image_ : nullptr, appearance);
}

}  // namespace panel
