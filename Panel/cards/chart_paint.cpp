/*
 * Paints chart pieces with QPainter: paths for bars with only the top corners rounded, one-line
 * text at a top-left point, the average's label with its optional note, and the first-pickup
 * triangle. avgLabelSize and drawAvgLabel measure through the same width rule, so the drawn label
 * matches the reported natural size until a column width forces a smaller font and elision.
 */
#include "Panel/cards/chart_paint.h"

#include <QFontMetricsF>
#include <algorithm>

#include "Panel/cards/card_item.h"

namespace panel::cards {

QPainterPath topRoundedRect(const QRectF& rect, double radius) {
  QPainterPath path;
  // Half the width keeps the two top arcs from overlapping, and the height bounds it because only
  // the top curves. Example: a 10 × 30 rect asked for radius 8 gets 5.
  const double r = std::clamp(radius, 0.0, std::min(rect.width() / 2, rect.height()));
  if (r <= 0) {
    path.addRect(rect);
    return path;
  }
  path.moveTo(rect.left(), rect.bottom());
  path.lineTo(rect.left(), rect.top() + r);
  path.arcTo(QRectF(rect.left(), rect.top(), 2 * r, 2 * r), 180, -90);
  path.lineTo(rect.right() - r, rect.top());
  path.arcTo(QRectF(rect.right() - 2 * r, rect.top(), 2 * r, 2 * r), 90, -90);
  path.lineTo(rect.right(), rect.bottom());
  path.closeSubpath();
  return path;
}

QSizeF textSize(const QString& text, const QFont& font) {
  const QFontMetricsF metrics(font);
  return {metrics.horizontalAdvance(text), metrics.height()};
}

void drawTextAt(QPainter& painter, QPointF topLeft, const QString& text, const QFont& font, const QColor& color) {
  const QSizeF size = textSize(text, font);
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(QRectF(topLeft, QSizeF(size.width() + 1, size.height())), Qt::AlignLeft | Qt::AlignTop, text);
}

namespace {

constexpr double kNoteSpacing = 4;

double avgLabelWidth(const AvgLabelText& text, const QFont& font) {
  const QFontMetricsF metrics(font);
  double w = metrics.horizontalAdvance(text.label);
  if (text.note) w += kNoteSpacing + metrics.horizontalAdvance(*text.note);
  return w;
}

}  // namespace

QSizeF avgLabelSize(const AvgLabelText& text, double fontSize) {
  const QFont font = cardFont(fontSize, QFont::DemiBold);
  return {avgLabelWidth(text, font), QFontMetricsF(font).height()};
}

void drawAvgLabel(QPainter& painter, QPointF topLeft, const AvgLabelText& text, double fontSize,
                  std::optional<double> width, const QColor& color) {
  QFont font = cardFont(fontSize, QFont::DemiBold);
  const double natural = avgLabelWidth(text, font);
  const double height = QFontMetricsF(font).height();
  // Example: fontSize 12, natural 100 and width 80 give scale 0.8 and a 10 px font; width 40 stops
  // at 0.6, a 7 px font, and elision cuts what remains.
  if (width && natural > *width && natural > 0) {
    // Shrinks to fit, down to 60 %; what still does not fit is cut.
    const double scale = std::max(0.6, *width / natural);
    font.setPixelSize(std::max(1, qRound(fontSize * scale)));
  }
  const QFontMetricsF metrics(font);
  const double room = width ? *width : natural;
  painter.setFont(font);
  painter.setPen(color);
  // Centres the smaller font within the full-size line height, so the row keeps the height
  // avgLabelSize reports.
  const double y = topLeft.y() + (height - metrics.height()) / 2;
  const QString label = metrics.elidedText(text.label, Qt::ElideRight, room + 0.5);
  const double labelWidth = metrics.horizontalAdvance(label);
  painter.drawText(QRectF(topLeft.x(), y, labelWidth + 1, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
  if (text.note) {
    // The note gets only what the label leaves after the spacing, and is skipped when nothing is
    // left.
    const double left = room - labelWidth - kNoteSpacing;
    if (left > 0) {
      const QString note = metrics.elidedText(*text.note, Qt::ElideRight, left + 0.5);
      painter.drawText(QRectF(topLeft.x() + labelWidth + kNoteSpacing, y, left + 1, metrics.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, note);
    }
  }
}

void drawFirstPickupMark(QPainter& painter, QPointF topLeft, const QColor& color) {
  // A filled triangle pointing up, with slightly rounded corners.
  const double s = kFirstPickupMarkSize;
  QPainterPath path;
  path.moveTo(topLeft + QPointF(s / 2, 1.5));
  path.lineTo(topLeft + QPointF(s - 0.5, s - 1.5));
  path.lineTo(topLeft + QPointF(0.5, s - 1.5));
  path.closeSubpath();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The 1-wide round pen rounds the corners and reaches half a pixel past the path, so at size 9
  // the mark spans x 0 to 9.
  painter.setPen(QPen(color, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(color);
  painter.drawPath(path);
  painter.restore();
}

}  // namespace panel::cards
