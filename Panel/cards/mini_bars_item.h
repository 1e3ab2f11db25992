// MiniBars: the pickups card's small bar chart, painted: the pickups of each
// hour of a day or each day of a period, grid lines labelled at the right,
// dashed marks and average, an arrow under the hour of the first pickup. The
// bar under the pointer stays opaque while the others fade, and shows its
// tip. It draws only; it sends nothing.
#pragma once

#include <QVariant>
#include <optional>

#include "Panel/cards/bar_chart_item.h"
#include "Panel/cards/mini_bars_geometry.h"
#include "Panel/cards/pickups_rules.h"

namespace panel::cards {

class MiniBarsItem : public BarChartItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(MiniBars)
  // The card's inputs as QML hands them over: the Pickups, the usage chart's
  // marks (a list, or null) and the period ("day", "week", …). The chart
  // follows from them (pickupsBars).
  Q_PROPERTY(QVariant pickups READ pickups WRITE setPickups NOTIFY inputsChanged)
  Q_PROPERTY(QVariant marks READ marks WRITE setMarks NOTIFY inputsChanged)
  Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY inputsChanged)
  // Whether the inputs give a chart at all; without one the item is empty.
  Q_PROPERTY(bool hasChart READ hasChart NOTIFY specChanged)

 public:
  explicit MiniBarsItem(QQuickItem* parent = nullptr);

  QVariant pickups() const { return pickups_; }
  void setPickups(const QVariant& pickups);
  QVariant marks() const { return marks_; }
  void setMarks(const QVariant& marks);
  QString mode() const { return mode_; }
  void setMode(const QString& mode);

  const std::optional<MiniBarsSpec>& spec() const { return spec_; }
  void setSpec(std::optional<MiniBarsSpec> spec);
  bool hasChart() const { return spec_.has_value(); }
  // The width of the label column: the widest tick label, rounded up.
  double labelsWidth() const;
  MiniBarsFrame frame() const;
  // Bar i's opacity now (hover fading included).
  double barOpacity(int i) const;

  void paint(QPainter* painter) override;

 signals:
  void inputsChanged();
  void specChanged();

 protected:
  std::optional<int> barAt(QPointF point) const override;
  void updateTip() override;
  void hoverWillChange() override;

 private:
  void recompute();
  double targetOpacity(int i) const;

  QVariant pickups_;
  QVariant marks_;
  QString mode_;
  std::optional<MiniBarsSpec> spec_;
  QList<double> previousValues_;  // what the bars move from
  QList<double> fadeFrom_;        // bar opacities when the hover last changed
  Progress fade_;  // of the bars' opacities when the hovered bar changes
};

}  // namespace panel::cards
