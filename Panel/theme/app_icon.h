// AppIcon: the one way the panel draws the square icon of an app or a
// category from an IconVm. The image fetched for the icon's key once it has
// arrived; else the category's symbol in white on a tile of the icon's
// colour; else the letter tile (on the icon's colour in white when `badge`,
// else in the secondary text colour on the fill colour).
#pragma once

#include <QFont>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>

#include "Panel/core/protocols.h"
#include "Panel/model/chart_types.h"
#include "Panel/theme/palette.h"

namespace panel {

class IconCache;
class IconStore;

// The corner radius of an icon tile: a quarter of the edge, rounded to the
// nearest whole number, halves away from zero (30 → 8, 22 → 6, 20 → 5).
double iconCornerRadius(double size);

// What a tile shows when there is no image: its fill, its glyph (a symbol of
// the icon font, or the icon's letter unchanged) and the glyph's colour and
// size. Pure, so the choice is tested apart from the drawing.
struct IconTile {
  enum class Form { Symbol, Letter };
  Form form = Form::Letter;
  DynamicColor fill;
  DynamicColor glyphColor;
  QString glyph;      // the symbol's glyph or the letter
  double glyphSize = 0;  // 0.48 of the edge for a symbol, 0.45 for a letter
};
IconTile iconTile(const model::IconVm& icon, double size);

// Draws the icon into `rect` (a square of `rect.width()`), clipped to the
// rounded tile: `shown` stretched over the square when there is one, else
// the tile.
void paintIcon(QPainter& painter, const QRectF& rect, const model::IconVm& icon, const QImage* shown,
               Appearance appearance);

// The state of one icon view: the icon it shows and the image shown for it.
// An image already in the store shows at once; otherwise load() asks the
// icon cache and shows whatever comes back (also none, so an icon whose key
// went away drops its old image).
class AppIcon : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)

 public:
  // `host` is the environment's (none: no image is ever asked for); `cache`
  // none means IconCache::shared().
  AppIcon(model::IconVm icon, std::shared_ptr<PanelHost> host, IconCache* cache = nullptr,
          QObject* parent = nullptr);

  const model::IconVm& icon() const { return icon_; }
  // A new icon; when its image key differs, the earlier load's answer is
  // ignored and a new load starts.
  void setIcon(model::IconVm icon);
  void setHost(std::shared_ptr<PanelHost> host) { host_ = std::move(host); }

  bool hasImage() const { return image_.has_value(); }
  const std::optional<QImage>& image() const { return image_; }

  // Shows the stored image of the icon's key at once, or asks the cache.
  void load();
  void paint(QPainter& painter, const QRectF& rect, Appearance appearance) const;

 signals:
  void imageChanged();

 private:
  void show(std::optional<QImage> image);

  model::IconVm icon_;
  std::shared_ptr<PanelHost> host_;
  IconCache& cache_;
  std::optional<QImage> image_;
  quint64 generation_ = 0;  // of the load whose answer counts
};

}  // namespace panel
