// The floating box of every chart tip: lines of text in two columns (the
// left one possibly bold, the right one flush right), colour swatches for the
// usage chart's rows, a hint line; on the card colour with a thin outline and
// a soft shadow. A tip box never takes pointer input, so the pointer keeps
// reaching the bars or cells under it.
#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>

#include "Panel/cards/card_item.h"
#include "Panel/model/chart_types.h"
#include "Panel/model/dist_types.h"

namespace panel::cards {

struct TipLine {
  QString left;
  std::optional<QString> right;  // flush right, at least 12 from the left column
  bool leftBold = false;
  bool rightBold = false;
  std::optional<DynamicColor> swatch;  // an 8 × 8 square before the left text
  bool hint = false;                   // in the tertiary colour, 2 more above
  friend bool operator==(const TipLine&, const TipLine&) = default;
};
using TipContent = QList<TipLine>;

// One tip line whose columns are split at em spaces (U+2003): the first
// part left, the others joined by one space on the right.
TipLine tipColumns(const QString& text, bool bold);
// A bar's tip: title and total in bold, one row per series with its colour,
// the hint.
TipContent barTip(const model::ChartTip& tip);
// A heat-map cell's tip: the title in bold, the line, then the first two
// texts of each row (a missing one empty).
TipContent cellTip(const model::CellTip& tip);
// A small bar's tip: its title and value in two columns.
TipContent countTip(const model::CountTip& tip);

// The size of the box holding `content` (padding included, shadow not).
QSizeF tipBoxSize(const TipContent& content);

// The box as an item. Its owner sets the content, places the box's top-left
// corner and shows or hides it; the item reaches beyond the box by its
// shadow's margin.
class TipBoxItem : public CardItem {
  Q_OBJECT

 public:
  static constexpr double kMargin = 16;  // room for the shadow on every side

  explicit TipBoxItem(QQuickItem* parent = nullptr);

  const TipContent& content() const { return content_; }
  void setContent(TipContent content);
  QSizeF boxSize() const { return boxSize_; }
  // Where the box's top-left corner goes, in the owner's coordinates.
  void placeBox(QPointF topLeft);
  QPointF boxPosition() const { return position() + QPointF(kMargin, kMargin); }
  // Fades in or out over `ms` (0: at once).
  void setShown(bool shown, int ms);
  bool shown() const { return shown_; }

  void paint(QPainter* painter) override;

 private:
  TipContent content_;
  QSizeF boxSize_;
  QImage shadow_;  // the blurred shadow of the current box size
  bool shown_ = false;
  Progress fade_;
  double fadeFrom_ = 0;
};

}  // namespace panel::cards
