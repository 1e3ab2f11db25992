// UsageChart: the summary card's stacked bar chart, painted. Bars grow in
// when the chart first appears and move to new heights when new figures
// arrive; the pointer over a bar shows its tip; a click on a bar reports its
// index (barClicked), which the card sends as {"BarClicked": index}; a
// press dragged across the chart reports nothing.
#pragma once

#include <QVariant>
#include <optional>

#include "Panel/cards/bar_chart_item.h"
#include "Panel/cards/bar_click.h"
#include "Panel/cards/usage_chart_geometry.h"
#include "Panel/model/chart_types.h"

namespace panel::cards {

class UsageChartItem : public BarChartItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(UsageChart)
  // The ChartVm as QML hands it over (a map of its fields).
  Q_PROPERTY(QVariant chart READ chartValue WRITE setChartValue NOTIFY chartChanged)
  // The chart's one accessibility label.
  Q_PROPERTY(QString aria READ aria NOTIFY chartChanged)

 public:
  explicit UsageChartItem(QQuickItem* parent = nullptr);

  QVariant chartValue() const { return chartValue_; }
  void setChartValue(const QVariant& value);
  const model::ChartVm& chart() const { return chart_; }
  void setChart(model::ChartVm chart);
  QString aria() const { return chart_.aria; }
  // The geometry of the current width.
  UsageChartFrame frame() const;
  // The bars as drawn now (growing and moving included).
  QList<BarShape> shownBars() const;

  void paint(QPainter* painter) override;

 signals:
  void chartChanged();
  void barClicked(int index);

 protected:
  void lookChanged() override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseUngrabEvent() override;
  std::optional<int> barAt(QPointF point) const override;
  void updateTip() override;

 private:
  model::ChartVm chart_;
  model::ChartVm previous_;  // what the bars move from
  QVariant chartValue_;
  BarClick click_;
};

}  // namespace panel::cards
