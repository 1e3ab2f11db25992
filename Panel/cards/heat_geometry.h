// The time-of-day heat map's layout: a label column, one strip of cells per
// row, a sum and peak column, an hour-label row on top; the texts it derives
// (iPhone sums in hours, badges) and where its tip stands. Pure functions, in
// the grid's own coordinates (origin top-left).
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringView>
#include <optional>

#include "Panel/model/dist_types.h"
#include "Panel/theme/environment.h"

namespace panel::cards {

// Sizes that differ between the two looks.
struct HeatLook {
  double labelWidth;
  double rightWidth;       // sum and peak
  double hourRowHeight;
  double gap;              // between cells and between rows
  double cellBeforeWidth;  // the cell size while the width is unknown
  double minRowHeight;
  double labelFontSize;
  double iconSize;         // also the badge's minimum width and height
  double badgeRadius;
  double hourRowPadding;   // negative: the hour row reaches past the cells
  double totalRowSpace;    // extra space under the total row
};
HeatLook heatLook(Platform platform);

// The space between the three columns.
inline constexpr double kHeatSpacing = 8;
// The font size of the small texts: sums, peaks, badges and the Mac look's
// hour labels.
inline constexpr double kHeatSmallFont = 12;

// The rows drawn, in order: the total first when present, then the rows.
QList<const model::DistRow*> heatRows(const model::Dist& dist);
// The number of cells of the first row drawn; 12 when nothing is drawn.
int heatColumnCount(const model::Dist& dist);

// The right column (sums and peaks) and the font of its texts. It is as wide
// as the widest text it holds (`widestText`, measured at kHeatSmallFont as it
// lays out, rounded up), at least the look's width, so long durations such
// as three years' "17366h 40m" show whole; the cells give up the room. They
// keep kHeatMinCellWidth each and their gaps, though, or they would stop
// reading as a day: past that the column stops growing and its texts shrink
// to fit (a smaller figure still reads, a cut one does not), down to
// kHeatMinRightFont, the card's smallest text, and only then are they cut.
// While the grid has no width the column takes what its texts want.
struct HeatRightColumn {
  double width = 0;
  double fontSize = kHeatSmallFont;
  friend bool operator==(const HeatRightColumn&, const HeatRightColumn&) = default;
};
inline constexpr double kHeatMinCellWidth = 4;
inline constexpr double kHeatMinRightFont = 9;
HeatRightColumn heatRightColumn(double widestText, double gridWidth, Platform platform, int columns);

// The side of one cell: the width left between the label column and the
// right column (`rightWidth` wide) shared by `columns` cells and their gaps,
// at least 8; the look's size before measurement while the grid has no
// width, no room is left, or there are no columns to share it.
double heatCellSize(double gridWidth, Platform platform, int columns, double rightWidth);
// At least 2, else 0.18 of the cell.
double heatCornerRadius(double cellSize);
// At least the look's minimum row height.
double heatRowHeight(double cellSize, Platform platform);

// Where everything of one row goes.
struct HeatRowBox {
  QRectF row;    // the whole row
  QRectF label;  // the label column
  QRectF strip;  // the cells, centred vertically in the row
  QRectF right;  // sum and peak
  bool total = false;
};
// The whole grid for a width.
struct HeatGridLayout {
  int columns = 12;
  double cellSize = 0;
  double radius = 0;
  double gap = 0;
  HeatRightColumn right;
  QRectF hourLabels;  // the hour-label canvas (wider than the strips on the iPhone look)
  QRectF peakHeader;  // the right column of the header row
  QList<HeatRowBox> rows;
  double height = 0;
};
// `headerHeight` is the header row's height: the hour-label row, or the peak
// header's text when that is taller; `widestRightText` the widest text of
// the right column (heatRightColumn).
HeatGridLayout heatGridLayout(const model::Dist& dist, double gridWidth, Platform platform, double headerHeight,
                              double widestRightText);

// Cell i of a strip of `count` cells `width` wide: cells share the width less
// the gaps, one after the other. Empty when there are no cells.
QRectF heatCellRect(int i, int count, double width, double height, double gap);

// One label of the hour row: its text, font size, and the point it hangs on:
// the middle of its bottom edge (boundary labels of the iPhone look) or the
// middle of its leading edge (column labels of the Mac look).
struct HourLabel {
  enum class Anchor { BottomCentre, LeadingCentre };
  QString text;
  QPointF at;
  Anchor anchor = Anchor::LeadingCentre;
  double fontSize = 12;
  friend bool operator==(const HourLabel&, const HourLabel&) = default;
};
// The hour labels on a canvas `width` × `height`. Boundaries: every column
// boundary gets its hour (0, 2 … 24), the outer ones 8 in from the edges.
// Columns: the starts of columns, every second one when cells are narrower
// than 20 and there are fewer than 13; with 13 or more columns only hours
// divisible by 3.
QList<HourLabel> hourLabels(int columns, double gap, bool boundaries, double width, double height);

// The iPhone form of a sum: "2h 30m" → "2.5h", "45m" → "0.8h", "3h 0m" →
// "3h"; a text without a piece that reads as hours or minutes unchanged.
QString hoursText(const QString& sum);
// "+" and the label's last word; a label without words unchanged.
QString badgeText(const QString& label);
// The label's first word, or none.
std::optional<QString> firstWord(const QString& label);

// The tip's top-left corner: 12 right of and 14 below the pointer, flipped to
// 12 left of it when it would pass the grid's right edge, never left of 0.
QPointF heatTipPosition(QPointF pointer, QSizeF tipSize, double gridWidth);

}  // namespace panel::cards
