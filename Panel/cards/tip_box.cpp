/*
 * Turns bar, heat-map cell and count tips into lists of TipLines, measures them and paints them as
 * a rounded card with a blurred shadow. tipBoxSize and paint use the same font, padding, line
 * spacing and column widths, so the measured box matches what is drawn. TipBoxItem makes its item
 * larger than the box by kMargin on every side to hold the shadow. It keeps the shadow image until
 * the box size changes. It fades its opacity through its Progress, starting from whatever opacity
 * the previous fade left.
 */
#include "Panel/cards/tip_box.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace panel::cards {

namespace {

constexpr double kFontSize = 12;
constexpr double kPadX = 10;
constexpr double kPadY = 8;
constexpr double kLineSpacing = 2;
constexpr double kRadius = 10;
constexpr double kColumnGap = 12;
constexpr double kSwatch = 8;
constexpr double kSwatchSpacing = 6;  // between swatch, name, space and value

QFont lineFont(bool bold) { return cardFont(kFontSize, bold ? QFont::DemiBold : QFont::Normal); }

double textWidth(const QString& text, bool bold) { return QFontMetricsF(lineFont(bold)).horizontalAdvance(text); }

double lineHeight() { return QFontMetricsF(lineFont(false)).height(); }

// With a swatch the right column starts 6 + 12 + 6 = 24 after the left text; without one, 12 after
// it.
double gapBeforeRight(const TipLine& line) {
  return line.swatch ? kSwatchSpacing + kColumnGap + kSwatchSpacing : kColumnGap;
}

// Must stay in step with paint's layout. A swatch line with a left text 30 wide and a right text
// 14 wide gives 30 + 8 + 6 + 24 + 14 = 82.
double lineWidth(const TipLine& line) {
  double w = textWidth(line.left, line.leftBold);
  if (line.swatch) w += kSwatch + kSwatchSpacing;
  if (line.right) w += gapBeforeRight(line) + textWidth(*line.right, line.rightBold);
  return w;
}

// A rounded rectangle's shadow in black: its alpha drawn into an image and
// blurred by three box passes each way (close to a Gaussian).
QImage blurredShadow(QSizeF box, double margin) {
  // The image is the box plus the margin on every side, so the blur can spread outward without
  // being clipped.
  QImage image(QSize(qCeil(box.width() + 2 * margin), qCeil(box.height() + 2 * margin)),
               QImage::Format_Alpha8);
  image.fill(0);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 255));
    p.drawRoundedRect(QRectF(QPointF(margin, margin), box), kRadius, kRadius);
  }
  const int w = image.width();
  const int h = image.height();
  // Radius 3 means a 7-pixel window for each box pass.
  const int r = 3;
  std::vector<int> line(std::max(w, h));
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) {
      uchar* row = image.scanLine(y);
      // Each row is copied out before writing, because writing in place would feed blurred values
      // back into the sliding sum; the column pass below does the same.
      for (int x = 0; x < w; ++x) line[x] = row[x];
      int sum = 0;
      // Positions outside the image are clamped to the edge, so the first window holds r + 1
      // copies of the first pixel.
      for (int x = -r; x <= r; ++x) sum += line[std::clamp(x, 0, w - 1)];
      for (int x = 0; x < w; ++x) {
        row[x] = uchar(sum / (2 * r + 1));
        // Slides the window one step: the pixel at x + r + 1 enters and the one at x − r leaves,
        // both clamped at the edges.
        sum += line[std::min(x + r + 1, w - 1)] - line[std::max(x - r, 0)];
      }
    }
    for (int x = 0; x < w; ++x) {
      for (int y = 0; y < h; ++y) line[y] = image.scanLine(y)[x];
      int sum = 0;
      for (int y = -r; y <= r; ++y) sum += line[std::clamp(y, 0, h - 1)];
      for (int y = 0; y < h; ++y) {
        image.scanLine(y)[x] = uchar(sum / (2 * r + 1));
        sum += line[std::min(y + r + 1, h - 1)] - line[std::max(y - r, 0)];
      }
    }
  }
  // Black, with the blurred alpha.
  QImage tinted(image.size(), QImage::Format_ARGB32_Premultiplied);
  tinted.fill(Qt::black);
  QPainter mask(&tinted);
  // DestinationIn keeps the black fill only as far as the blurred alpha covers it.
  mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  mask.drawImage(0, 0, image);
  return tinted;
}

}  // namespace

TipLine tipColumns(const QString& text, bool bold) {
  const QStringList parts = text.split(QChar(0x2003));
  // split always yields at least one part, so front() is the text before the first em space, or
  // the whole text.
  TipLine line{parts.front(), std::nullopt, bold, false, std::nullopt, false};
  // "A", em space, "B", em space, "C" gives left "A" and right "B C".
  if (parts.size() >= 2) line.right = parts.mid(1).join(u' ');
  return line;
}

TipContent barTip(const model::ChartTip& tip) {
  TipContent content;
  content.push_back({tip.title, tip.total, true, true, std::nullopt, false});
  // Each series row is plain text, with the row's hex colour as its swatch.
  for (const model::TipRow& row : tip.rows) content.push_back({row.name, row.value, false, false, hexColor(row.color), false});
  content.push_back({tip.hint, std::nullopt, false, false, std::nullopt, true});
  return content;
}

TipContent cellTip(const model::CellTip& tip) {
  TipContent content{tipColumns(tip.title, true), tipColumns(tip.line, false)};
  for (const QStringList& row : tip.rows) {
    // QStringList::value returns an empty string past the end, so a row with fewer than two texts
    // still gives a line, and texts after the second are not shown.
    content.push_back({row.value(0), row.value(1), false, false, std::nullopt, false});
  }
  return content;
}

// Title and value are joined with an em space so that tipColumns splits them back into two
// columns; any em space already in the title also splits there.
TipContent countTip(const model::CountTip& tip) { return {tipColumns(tip.title + QChar(0x2003) + tip.value, false)}; }

QSizeF tipBoxSize(const TipContent& content) {
  double width = 0;
  double height = 0;
  const double h = lineHeight();
  for (int i = 0; i < content.size(); ++i) {
    width = std::max(width, lineWidth(content[i]));
    height += h + (i > 0 ? kLineSpacing : 0) + (content[i].hint ? 2 : 0);
  }
  return {std::ceil(width + 2 * kPadX), std::ceil(height + 2 * kPadY)};
}

TipBoxItem::TipBoxItem(QQuickItem* parent)
    : CardItem(parent), fade_([this] { setOpacity(shown_ ? fadeFrom_ + (1 - fadeFrom_) * fade_.value()
                                                         : fadeFrom_ * (1 - fade_.value())); }) {
  setAcceptedMouseButtons(Qt::NoButton);
  setAcceptHoverEvents(false);
  // The item starts at opacity 0, so it is visible but unseen until setShown fades it in; z 10
  // places it above its lower siblings.
  setOpacity(0);
  setVisible(true);
  setZ(10);
}

void TipBoxItem::setContent(TipContent content) {
  // Unchanged content returns early and schedules no repaint.
  if (content == content_) return;
  content_ = std::move(content);
  const QSizeF size = tipBoxSize(content_);
  if (size != boxSize_) {
    boxSize_ = size;
    // The shadow is dropped only when the box size changes; paint rebuilds it on the next frame.
    shadow_ = QImage();
    // A 100 × 40 box makes a 132 × 72 item.
    setSize(QSizeF(size.width() + 2 * kMargin, size.height() + 2 * kMargin));
  }
  update();
}

// Offsets by the margin so that the box, not the shadow area, lands at topLeft; boxPosition
// reverses this.
void TipBoxItem::placeBox(QPointF topLeft) { setPosition(topLeft - QPointF(kMargin, kMargin)); }

void TipBoxItem::setShown(bool shown, int ms) {
  // Setting the current state again is ignored, so a running fade is not restarted.
  if (shown == shown_) return;
  shown_ = shown;
  // A fade reversed halfway starts from the opacity it has reached.
  fadeFrom_ = opacity();
  fade_.run(ms);
}

void TipBoxItem::paint(QPainter* painter) {
  // Empty content draws nothing, not even the shadow.
  if (content_.isEmpty()) return;
  const QRectF box(QPointF(kMargin, kMargin), boxSize_);
  if (shadow_.isNull()) shadow_ = blurredShadow(boxSize_, kMargin);
  painter->save();
  // The shadow image already includes the margin, so it is drawn from the item's origin, 4 lower,
  // at 12% opacity.
  painter->setOpacity(0.12);
  painter->setPen(Qt::NoPen);
  painter->drawImage(QPointF(0, 4), shadow_);  // 4 points down
  painter->restore();

  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(color(palette::separatorColor), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  painter->setBrush(color(palette::cardBackground));
  // Inset by half a pixel so that the 1-wide outline falls on whole pixels.
  painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);

  const double h = lineHeight();
  double y = box.top() + kPadY;
  const double left = box.left() + kPadX;
  const double right = box.right() - kPadX;
  for (int i = 0; i < content_.size(); ++i) {
    const TipLine& line = content_[i];
    // These y steps must match the height sum in tipBoxSize.
    if (i > 0) y += kLineSpacing;
    if (line.hint) y += 2;
    const QColor ink = color(line.hint ? palette::tertiaryText : palette::primaryText);
    double x = left;
    if (line.swatch) {
      painter->setPen(Qt::NoPen);
      painter->setBrush(color(*line.swatch));
      painter->drawRoundedRect(QRectF(x, y + (h - kSwatch) / 2, kSwatch, kSwatch), 2, 2);
      x += kSwatch + kSwatchSpacing;
    }
    painter->setPen(ink);
    painter->setFont(lineFont(line.leftBold));
    const double rightWidth = line.right ? textWidth(*line.right, line.rightBold) : 0;
    // The left text gets the width that remains after the right text and its gap, and is elided to
    // fit; the right text is never elided.
    const double leftRoom = right - x - (line.right ? gapBeforeRight(line) + rightWidth : 0);
    // The added 0.5 here and the added 1 on the text rectangles give a little room beyond the
    // measured width.
    const QString shownLeft = QFontMetricsF(lineFont(line.leftBold)).elidedText(line.left, Qt::ElideRight, leftRoom + 0.5);
    painter->drawText(QRectF(x, y, std::max(leftRoom, 0.0) + 1, h), Qt::AlignLeft | Qt::AlignVCenter, shownLeft);
    if (line.right) {
      painter->setFont(lineFont(line.rightBold));
      // Draws the right column flush against the inner padding, in a rectangle 1 wider than its
      // measured width.
      painter->drawText(QRectF(right - rightWidth - 1, y, rightWidth + 1, h), Qt::AlignRight | Qt::AlignVCenter,
                        *line.right);
    }
    y += h;
  }
}

}  // namespace panel::cards
