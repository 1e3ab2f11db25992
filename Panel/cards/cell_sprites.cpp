/*
 * Builds and caches each heat-map row's strip of rounded cells as one premultiplied image, and
 * reports where a cell lands on screen. draw hashes everything the strip's pixels depend on into a
 * key, and rebuilds that row's image only when the key changes. A rebuild tints each cell through
 * an alpha mask from coverage; one mask serves every cell of the same device-pixel size.
 * cellOnScreen snaps against the same strip origin as draw, so its rectangles match the drawn
 * pixels.
 */
#include "Panel/cards/cell_sprites.h"

#include <QPaintDevice>
#include <algorithm>
#include <cmath>

#include "Panel/cards/heat_geometry.h"

namespace panel::cards {

// Rounds each edge rather than the size, so rectangles sharing an edge still share it after
// snapping. For example, left 1.3 and right 3.6 at ratio 2 become 3 and 7 device pixels, which
// gives x 1.5 and width 2. A ratio of zero or less counts as 1.
QRectF snappedToPixels(const QRectF& rect, double devicePixelRatio) {
  const double r = devicePixelRatio > 0 ? devicePixelRatio : 1;
  const double left = std::round(rect.left() * r);
  const double top = std::round(rect.top() * r);
  const double right = std::round(rect.right() * r);
  const double bottom = std::round(rect.bottom() * r);
  return {left / r, top / r, (right - left) / r, (bottom - top) / r};
}

namespace {

// The strip's origin on whole device pixels; its cells are snapped against it.
QPointF stripOrigin(const QRectF& strip, double ratio) { return snappedToPixels(strip, ratio).topLeft(); }

}  // namespace

// Lays the cell out relative to the snapped origin, snaps it there and moves it back. This matches
// draw's arithmetic on the strip's local image.
QRectF StripImages::cellOnScreen(const StripCells& cells, int i, int count, double ratio) {
  const QPointF origin = stripOrigin(cells.strip, ratio);
  const QRectF cell = heatCellRect(i, count, cells.strip.width(), cells.strip.height(), cells.gap)
                          .translated(cells.strip.topLeft() - origin);
  return snappedToPixels(cell, ratio).translated(origin);
}

// A mask's pixels depend on radius and ratio as well as size, so a change to either empties the
// whole cache. The key holds the width in the high 32 bits and the height in the low 32 bits.
const QImage& StripImages::coverage(int w, int h, double radius, double ratio) {
  if (radius != radius_ || ratio != ratio_) {
    coverage_.clear();
    radius_ = radius;
    ratio_ = ratio;
  }
  const quint64 key = (quint64(w) << 32) | quint64(h);
  auto found = coverage_.constFind(key);
  if (found != coverage_.constEnd()) return *found;
  QImage mask(w, h, QImage::Format_Alpha8);
  mask.fill(0);
  QPainter p(&mask);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawRoundedRect(QRectF(0, 0, w, h), radius * ratio, radius * ratio);
  p.end();
  return *coverage_.insert(key, mask);
}

// The key takes in the shades, the strip's size, only the fractional part of its x and y, gap,
// radius, ratio and palette. A strip moved by whole points therefore keeps its image.
void StripImages::draw(QPainter& painter, int row, const StripCells& cells, const ShadePalette& palette) {
  const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
  const QList<double>& shades = *cells.shades;
  std::size_t key = qHashRange(shades.begin(), shades.end());
  for (double v : {cells.strip.width(), cells.strip.height(), cells.strip.x() - std::floor(cells.strip.x()),
                   cells.strip.y() - std::floor(cells.strip.y()), cells.gap, cells.radius, ratio}) {
    key = qHashMulti(key, v);
  }
  for (const LinearRgb& c : palette.colors) key = qHashMulti(key, c.r, c.g, c.b);

  // Grows on demand; each row index owns one cached image.
  if (row >= int(strips_.size())) strips_.resize(row + 1);
  Strip& strip = strips_[row];
  const QPointF origin = stripOrigin(cells.strip, ratio);
  if (strip.image.isNull() || strip.key != key) {
    const QRectF local = cells.strip.translated(-origin);
    // The image runs from the snapped origin to the strip's far edge, plus one pixel, so edge
    // cells rounded outward still fit.
    const QSize size(int(std::ceil(local.right() * ratio)) + 1, int(std::ceil(local.bottom() * ratio)) + 1);
    // An empty strip draws nothing and leaves the old image and key as they were.
    if (size.width() <= 0 || size.height() <= 0) return;
    strip.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    strip.image.fill(Qt::transparent);
    const int n = int(shades.size());
    for (int c = 0; c < n; ++c) {
      // The cell in whole device pixels of the strip's image.
      const QRectF cell = heatCellRect(c, n, local.width(), local.height(), cells.gap).translated(local.topLeft());
      // Edges are rounded independently and clamped to the image, so equal cells may differ by a
      // pixel and need separate masks.
      const int x0 = std::max(0, int(std::lround(cell.left() * ratio)));
      const int y0 = std::max(0, int(std::lround(cell.top() * ratio)));
      const int x1 = std::min(size.width(), int(std::lround(cell.right() * ratio)));
      const int y1 = std::min(size.height(), int(std::lround(cell.bottom() * ratio)));
      if (x1 <= x0 || y1 <= y0) continue;
      const QImage& mask = coverage(x1 - x0, y1 - y0, cells.radius, ratio);
      // Pixels in the gaps stay transparent from the fill. For partial coverage, each channel is
      // scaled by alpha and rounded: red 200 at alpha 128 gives (25600+127)/255 = 100.
      const QRgb rgb = shadeColor(palette, shades[c]).rgb();
      const uint r = qRed(rgb), g = qGreen(rgb), b = qBlue(rgb);
      for (int y = y0; y < y1; ++y) {
        const uchar* alpha = mask.constScanLine(y - y0);
        QRgb* out = reinterpret_cast<QRgb*>(strip.image.scanLine(y)) + x0;
        for (int x = 0; x < x1 - x0; ++x) {
          const uint a = alpha[x];
          // Premultiplied: each channel carries the cell's coverage.
          out[x] = a == 255 ? rgb : qRgba((r * a + 127) / 255, (g * a + 127) / 255, (b * a + 127) / 255, a);
        }
      }
    }
    // With the ratio set, drawImage places the device-pixel image at its logical size.
    strip.image.setDevicePixelRatio(ratio);
    strip.key = key;
  }
  painter.drawImage(origin, strip.image);
}

}  // namespace panel::cards
