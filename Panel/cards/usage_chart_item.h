// UsageChart: the summary card's stacked bar chart, painted. Bars grow in
// when the chart first appears and move to new heights when new figures
// arrive; the pointer over a bar shows its tip; a click on a bar reports its
// index (barClicked), which the card sends as {"BarClicked": index}.
#pragma once

#include <QVariant>
#include <optional>

#include "Panel/cards/card_item.h"
#include "Panel/cards/tip_box.h"
#include "Panel/cards/usage_chart_geometry.h"
#include "Panel/model/chart_types.h"

namespace panel::cards {

class UsageChartItem : public CardItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(UsageChart)
  // The ChartVm as QML hands it over (a map of its fields).
  Q_PROPERTY(QVariant chart READ chartValue WRITE setChartValue NOTIFY chartChanged)
  // The chart's one accessibility label.
  Q_PROPERTY(QString aria READ aria NOTIFY chartChanged)
  // Motion lengths in milliseconds; 0 (the still switch) shows final states
  // at once.
  Q_PROPERTY(int growMs MEMBER growMs_ NOTIFY motionChanged)
  Q_PROPERTY(int changeMs MEMBER changeMs_ NOTIFY motionChanged)
  Q_PROPERTY(int hoverMs MEMBER hoverMs_ NOTIFY motionChanged)
  // The bar under the pointer, or -1.
  Q_PROPERTY(int hoveredBar READ hoveredBar NOTIFY hoverChanged)

 public:
  explicit UsageChartItem(QQuickItem* parent = nullptr);

  QVariant chartValue() const { return chartValue_; }
  void setChartValue(const QVariant& value);
  const model::ChartVm& chart() const { return chart_; }
  void setChart(model::ChartVm chart);
  QString aria() const { return chart_.aria; }
  int hoveredBar() const { return hover_ ? hover_->index : -1; }
  // The geometry of the current width.
  UsageChartFrame frame() const;
  // The bars as drawn now (growing and moving included).
  QList<BarShape> shownBars() const;
  TipBoxItem* tip() { return &tip_; }

  void paint(QPainter* painter) override;

 signals:
  void chartChanged();
  void motionChanged();
  void hoverChanged();
  void barClicked(int index);

 protected:
  void lookChanged() override;
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void hoverEnterEvent(QHoverEvent* event) override;
  void hoverMoveEvent(QHoverEvent* event) override;
  void hoverLeaveEvent(QHoverEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Hover {
    int index;
    QPointF point;
  };
  void pointerAt(std::optional<QPointF> point);
  void setHover(std::optional<Hover> hover);
  void updateTip();

  model::ChartVm chart_;
  model::ChartVm previous_;  // what the bars move from
  QVariant chartValue_;
  int growMs_ = 0;
  int changeMs_ = 0;
  int hoverMs_ = 0;
  bool appeared_ = false;
  Progress grow_;
  Progress change_;
  std::optional<Hover> hover_;
  std::optional<QPointF> lastPointer_;  // of the last hover event
  TipBoxItem tip_;
};

}  // namespace panel::cards
