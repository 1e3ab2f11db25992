/*
 * Computes the heat map's layout in grid coordinates from a distribution, a width and a platform
 * look, along with the sums, badges and tip position it shows. heatGridLayout fixes the order:
 * column count, then the right column, whose width the cell size depends on, then the corner
 * radius from the cell. The rows then stack under the header, with the total first.
 */
#include "Panel/cards/heat_geometry.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "Panel/cards/number_text.h"

namespace panel::cards {

HeatLook heatLook(Platform platform) {
  // Values follow HeatLook's field order; every platform other than Iphone takes the second set.
  if (platform == Platform::Iphone) return {26, 42, 9, 3, 22, 24, 12, 24, 6, -8, 0};
  return {116, 106, 14, 2, 15, 20, 14, 20, 5, 0, 6};
}

QList<const model::DistRow*> heatRows(const model::Dist& dist) {
  QList<const model::DistRow*> rows;
  rows.reserve(dist.rows.size() + 1);
  // The list points into dist and stays valid only while dist is unchanged.
  if (dist.total) rows.push_back(&*dist.total);
  for (const model::DistRow& row : dist.rows) rows.push_back(&row);
  return rows;
}

int heatColumnCount(const model::Dist& dist) {
  if (dist.total) return static_cast<int>(dist.total->cells.size());
  if (!dist.rows.isEmpty()) return static_cast<int>(dist.rows.front().cells.size());
  return 12;
}

HeatRightColumn heatRightColumn(double widestText, double gridWidth, Platform platform, int columns) {
  const HeatLook look = heatLook(platform);
  // Rounding up turns 111.3 into 112; NaN and negatives fail the test and count as 0.
  const double widest = widestText > 0 ? std::ceil(widestText) : 0;  // a NaN counts for nothing
  HeatRightColumn right{std::max(look.rightWidth, widest)};
  if (!(gridWidth > 0)) return right;
  // Example: Mac at 452 with 24 columns keeps 96 + 46 = 142 for the cells, leaving 452 − 116 − 16
  // − 142 = 178, so a 200-wide text gets width 178 and font floor(12 × 178 / 200) = 10. The look's
  // width still wins when the room is smaller.
  const double cellsFloor = columns < 1 ? 0 : columns * kHeatMinCellWidth + (columns - 1) * look.gap;
  const double room = gridWidth - look.labelWidth - 2 * kHeatSpacing - cellsFloor;
  right.width = std::max(look.rightWidth, std::min(right.width, room));
  // Font sizes are whole pixels: the largest that fits, rounded down.
  if (widest > right.width) {
    right.fontSize = std::max(kHeatMinRightFont, std::floor(kHeatSmallFont * right.width / widest));
  }
  return right;
}

double heatCellSize(double gridWidth, Platform platform, int columns, double rightWidth) {
  const HeatLook look = heatLook(platform);
  if (!(gridWidth > 0) || columns < 1) return look.cellBeforeWidth;
  const double available = gridWidth - look.labelWidth - rightWidth - 2 * kHeatSpacing;
  if (!(available > 0)) return look.cellBeforeWidth;
  // Example: Mac at 700 with a 106 column leaves 462, so 24 cells and 23 gaps of 2 give (462 − 46)
  // / 24 ≈ 17.33.
  const double size = (available - look.gap * (columns - 1)) / columns;
  return std::max(size, 8.0);
}

double heatCornerRadius(double cellSize) { return std::max(2.0, 0.18 * cellSize); }

double heatRowHeight(double cellSize, Platform platform) {
  return std::max(cellSize, heatLook(platform).minRowHeight);
}

HeatGridLayout heatGridLayout(const model::Dist& dist, double gridWidth, Platform platform, double headerHeight,
                              double widestRightText) {
  const HeatLook look = heatLook(platform);
  HeatGridLayout g;
  g.columns = heatColumnCount(dist);
  g.right = heatRightColumn(widestRightText, gridWidth, platform, g.columns);
  g.cellSize = heatCellSize(gridWidth, platform, g.columns, g.right.width);
  g.radius = heatCornerRadius(g.cellSize);
  g.gap = look.gap;
  const double width = std::max(gridWidth, 0.0);
  const double stripX = look.labelWidth + kHeatSpacing;
  const double stripWidth = std::max(0.0, width - look.labelWidth - g.right.width - 2 * kHeatSpacing);
  const double rightX = stripX + stripWidth + kHeatSpacing;

  const double header = std::max(headerHeight, look.hourRowHeight);
  // A negative hourRowPadding widens the hour row past the strips on both sides.
  g.hourLabels = QRectF(stripX + look.hourRowPadding, (header - look.hourRowHeight) / 2,
                        stripWidth - 2 * look.hourRowPadding, look.hourRowHeight);
  g.peakHeader = QRectF(rightX, 0, g.right.width, header);

  double y = header + look.gap;
  const double rowHeight = heatRowHeight(g.cellSize, platform);
  const auto rows = heatRows(dist);
  g.rows.reserve(rows.size());
  for (int i = 0; i < rows.size(); ++i) {
    HeatRowBox box;
    box.total = dist.total && i == 0;
    box.row = QRectF(0, y, width, rowHeight);
    box.label = QRectF(0, y, look.labelWidth, rowHeight);
    box.strip = QRectF(stripX, y + (rowHeight - g.cellSize) / 2, stripWidth, g.cellSize);
    box.right = QRectF(rightX, y, g.right.width, rowHeight);
    g.rows.push_back(box);
    // Example, Mac at 700 with header 15 and a total: rows start at 17, 47 (17 + 20 + 2 + 6 + 2)
    // and 69.
    y += rowHeight + look.gap;
    // The total row stands apart by a clear space of its own in the stack.
    if (box.total && look.totalRowSpace > 0) y += look.totalRowSpace + look.gap;
  }
  // Takes back the gap after the last row; with no rows the height is the header's.
  g.height = y - look.gap;
  return g;
}

QRectF heatCellRect(int i, int count, double width, double height, double gap) {
  if (count < 1) return {};
  const double w = (width - (count - 1) * gap) / count;
  return {i * (w + gap), 0, w, height};
}

QList<HourLabel> hourLabels(int columns, double gap, bool boundaries, double width, double height) {
  QList<HourLabel> out;
  const int e = columns < 2 ? 1 : columns;
  // Whole hours per column: 12 columns step by 2 and 24 by 1; past 24 the step is 0 and every
  // label shows hour 0.
  const int step = e <= 24 ? 24 / e : 0;
  if (boundaries) {
    const double c = (width - 16 - (e - 1) * gap) / e;
    const double p = c + gap;
    for (int l = 0; l <= e; ++l) {
      // Inner label l sits in the middle of the gap before column l, shifted by the 8 inset.
      const double x = l == 0 ? 8 : l == e ? width - 8 : l * p - gap / 2 + 8;
      out.push_back({QString::number(qint64(l) * step), QPointF(x, height), HourLabel::Anchor::BottomCentre, 9});
    }
    return out;
  }
  const double c = (width - (e - 1) * gap) / e;
  const double p = c + gap;
  // Example: 12 columns on a 200 canvas with gap 2 give 14.8-wide cells, so only every second
  // column is labelled: 00, 04, 08 …
  const int stride = c < 20 && columns < 13 ? 2 : 1;
  for (int k = 0; k < e; k += stride) {
    const int t = k * step;
    if (columns < 13 || t % 3 == 0) {
      out.push_back({QStringLiteral("%1").arg(t, 2, 10, QLatin1Char('0')), QPointF(k * p, height / 2),
                     HourLabel::Anchor::LeadingCentre, 12});
    }
  }
  return out;
}

namespace {

QStringList words(const QString& text) { return text.split(u' ', Qt::SkipEmptyParts); }

}  // namespace

QString hoursText(const QString& sum) {
  const QStringList pieces = words(sum);
  if (pieces.isEmpty()) return sum;
  double total = 0;
  bool read = false;
  for (const QString& piece : pieces) {
    // SkipEmptyParts leaves each piece at least one character long, so chopping one is valid.
    const QStringView number = QStringView(piece).chopped(1);
    if (piece.endsWith(u'h')) {
      if (const auto v = decimalNumber(number)) {
        total += *v;
        read = true;
      }
    } else if (piece.endsWith(u'm')) {
      if (const auto v = decimalNumber(number)) {
        total += *v / 60;
        read = true;
      }
    }
  }
  if (!read || !std::isfinite(total)) return sum;
  // Example: "12h 59m" sums to about 12.98 and prints "13h"; "2m" rounds to 0 and prints "0h".
  const double r = std::round(total * 10) / 10;  // halves away from zero
  if (r != std::trunc(r)) return QString::asprintf("%.1fh", r);
  return QString::asprintf("%.0fh", r);
}

QString badgeText(const QString& label) {
  const QStringList pieces = words(label);
  if (pieces.isEmpty()) return label;
  return u'+' + pieces.back();
}

std::optional<QString> firstWord(const QString& label) {
  const QStringList pieces = words(label);
  if (pieces.isEmpty()) return std::nullopt;
  return pieces.front();
}

QPointF heatTipPosition(QPointF pointer, QSizeF tipSize, double gridWidth) {
  double x = pointer.x() + 12;
  // Example: a 150-wide tip at pointer x 600 would pass a 700 grid, so it flips to 600 − 150 − 12
  // = 438.
  if (pointer.x() + 12 + tipSize.width() > gridWidth) x = pointer.x() - tipSize.width() - 12;
  if (!(x > 0)) x = 0;
  return {x, pointer.y() + 14};
}

}  // namespace panel::cards
