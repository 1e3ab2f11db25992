// The heat map's rounded cells, drawn fast. A long heat map has thousands of
// cells; rasterizing each as an antialiased rounded rectangle on every paint
// takes most of a frame. Instead each row's strip of cells is kept as one
// image while its shades, size and colours stay, so a repaint (a new pick)
// copies one image a row; and a strip is made by writing each cell's colour
// through the coverage of a rounded rectangle rendered once per cell size,
// cells snapped to whole device pixels so one coverage fits every cell.
#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <cstddef>
#include <vector>

#include "Panel/cards/heat_shading.h"

namespace panel::cards {

// The rectangle a cell covers once snapped to whole device pixels.
QRectF snappedToPixels(const QRectF& rect, double devicePixelRatio);

// One row's strip of cells: where it stands, its shades and the cells' gap
// and corner radius.
struct StripCells {
  QRectF strip;
  const QList<double>* shades = nullptr;
  double gap = 0;
  double radius = 0;
};

class StripImages {
 public:
  // Draws row `row`'s strip on `painter` in the colours of `palette`.
  void draw(QPainter& painter, int row, const StripCells& cells, const ShadePalette& palette);
  // Where cell `i` of a strip of `count` stands on screen, as drawn.
  static QRectF cellOnScreen(const StripCells& cells, int i, int count, double devicePixelRatio);

 private:
  struct Strip {
    std::size_t key = 0;
    QImage image;
  };
  // The coverage of a cell `w` × `h` device pixels.
  const QImage& coverage(int w, int h, double radius, double ratio);

  std::vector<Strip> strips_;  // by row
  QHash<quint64, QImage> coverage_;  // by size, for one radius and ratio
  double radius_ = -1;
  double ratio_ = 0;
};

}  // namespace panel::cards
