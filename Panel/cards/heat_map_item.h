// HeatMap: the time-of-day heat map, painted as one item: the hour labels,
// then one row per app or category (the total first) with its label, its
// strip of shaded cells and its sum and peak. The pointer over a cell picks
// it and shows the cell's tip; leaving the grid clears the pick. A new
// distribution fades every cell from its old shade to its new one. Only the
// `empty` text is shown when the distribution has one. It sends nothing.
#pragma once

#include <QVariant>
#include <memory>
#include <vector>

#include "Panel/cards/card_item.h"
#include "Panel/cards/cell_sprites.h"
#include "Panel/cards/heat_geometry.h"
#include "Panel/cards/heat_hover.h"
#include "Panel/cards/heat_shading.h"
#include "Panel/cards/heat_texts.h"
#include "Panel/cards/tip_box.h"
#include "Panel/model/dist_types.h"
#include "Panel/theme/app_icon.h"

namespace panel::cards {

class HeatMapItem : public CardItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(HeatMap)
  // The Dist as QML hands it over (a map of its fields).
  Q_PROPERTY(QVariant dist READ distValue WRITE setDistValue NOTIFY distChanged)
  Q_PROPERTY(int changeMs MEMBER changeMs_ NOTIFY motionChanged)
  Q_PROPERTY(int hoverMs MEMBER hoverMs_ NOTIFY motionChanged)
  // The labels of the rows drawn, in order, for accessibility, and where each
  // row stands: {label, y, height}.
  Q_PROPERTY(QStringList rowLabels READ rowLabels NOTIFY distChanged)
  Q_PROPERTY(QVariantList rowPlaces READ rowPlaces NOTIFY layoutChanged)

 public:
  explicit HeatMapItem(QQuickItem* parent = nullptr);

  QVariant distValue() const { return distValue_; }
  void setDistValue(const QVariant& value);
  const model::Dist& dist() const { return dist_; }
  void setDist(model::Dist dist);
  QStringList rowLabels() const;
  QVariantList rowPlaces() const;
  HeatHover& hover() { return hover_; }
  // The layout of the current width.
  HeatGridLayout layout() const;
  // Its texts as they are drawn, laid out on first use.
  const HeatTexts& texts();
  TipBoxItem* tip() { return &tip_; }

  void paint(QPainter* painter) override;

 signals:
  void distChanged();
  void motionChanged();
  void layoutChanged();

 protected:
  void lookChanged() override;
  void hostChanged() override;
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void hoverEnterEvent(QHoverEvent* event) override;
  void hoverMoveEvent(QHoverEvent* event) override;
  void hoverLeaveEvent(QHoverEvent* event) override;

 private:
  void measure();
  void relayout();
  void pointerAt(std::optional<QPointF> point);
  void updateTip();
  void syncIcons();
  double headerHeight() const;
  ShadeVector shownShades(int row) const;

  model::Dist dist_;
  QVariant distValue_;
  QList<ShadeVector> previousShades_;  // by row, what the cells fade from
  std::vector<std::unique_ptr<AppIcon>> icons_;  // by row; none for rows without an icon
  int changeMs_ = 0;
  int hoverMs_ = 0;
  bool appeared_ = false;
  Progress change_;
  StripImages strips_;
  double widestRightText_ = 0;  // of the current distribution and look
  std::optional<HeatTexts> texts_;  // of the current layout; none: to be laid out
  HeatHover hover_;
  TipBoxItem tip_;
};

}  // namespace panel::cards
