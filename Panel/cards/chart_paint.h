// Drawing shared by the usage chart and the small bar chart: bars with
// rounded top corners, dashed mark lines with their labels, the average's
// label, and texts placed by a corner.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

#include "Panel/model/chart_types.h"

namespace panel::cards {

// A rectangle whose two top corners are rounded with `radius` (at most half
// its width) and whose bottom corners are square.
QPainterPath topRoundedRect(const QRectF& rect, double radius);

// Draws `text` on one line at its natural size with its top-left corner at
// `topLeft`.
void drawTextAt(QPainter& painter, QPointF topLeft, const QString& text, const QFont& font, const QColor& color);
// The natural size of `text` on one line.
QSizeF textSize(const QString& text, const QFont& font);

// The average's label: its text and, with a note, the note 4 after it, both
// semibold; inside a column `width` wide when given, shrinking down to 60 %
// of its size before it is cut. Its natural size when drawn without a width.
struct AvgLabelText {
  QString label;
  std::optional<QString> note;
};
QSizeF avgLabelSize(const AvgLabelText& text, double fontSize);
void drawAvgLabel(QPainter& painter, QPointF topLeft, const AvgLabelText& text, double fontSize,
                  std::optional<double> width, const QColor& color);

// The small up-pointing arrow that marks the first pickup, with its top-left
// corner at `topLeft` (the symbol at size 9: 9 wide, 9 high).
inline constexpr double kFirstPickupMarkSize = 9;
void drawFirstPickupMark(QPainter& painter, QPointF topLeft, const QColor& color);

}  // namespace panel::cards
