// What the two bar charts share: the motions their screens set (the bars
// grow in once, when the chart first appears, and move to new heights with
// new figures; the tip fades), the bar under the pointer with the pointer's
// place, and the tip box that describes it.
#pragma once

#include <QPointF>
#include <optional>

#include "Panel/cards/card_item.h"
#include "Panel/cards/tip_box.h"

namespace panel::cards {

class BarChartItem : public CardItem {
  Q_OBJECT
  QML_ANONYMOUS
  // Motion lengths in milliseconds; 0 (the still switch) shows final states
  // at once.
  Q_PROPERTY(int growMs MEMBER growMs_ NOTIFY motionChanged)
  Q_PROPERTY(int changeMs MEMBER changeMs_ NOTIFY motionChanged)
  Q_PROPERTY(int hoverMs MEMBER hoverMs_ NOTIFY motionChanged)
  // The bar under the pointer, or -1.
  Q_PROPERTY(int hoveredBar READ hoveredBar NOTIFY hoverChanged)

 public:
  int hoveredBar() const { return hover_ ? hover_->index : -1; }
  TipBoxItem* tip() { return &tip_; }

 signals:
  void motionChanged();
  void hoverChanged();

 protected:
  struct Hover {
    int index;
    QPointF point;  // chart coordinates
  };

  explicit BarChartItem(QQuickItem* parent = nullptr);

  // The bar under a point of the chart, or none.
  virtual std::optional<int> barAt(QPointF point) const = 0;
  // Shows the tip of the hovered bar, or hides it.
  virtual void updateTip() = 0;
  // Called before the hovered bar changes (to another bar or to none).
  virtual void hoverWillChange() {}

  const std::optional<Hover>& hover() const { return hover_; }
  void setHover(std::optional<Hover> hover);
  // How far the bars have grown in: 0 before the chart appears, 1 once grown.
  double growth() const { return appeared_ ? grow_.value() : 0; }
  // New figures: the bars move to them, unless they are still growing in or
  // the chart has not appeared yet.
  void moveBars();
  bool moving() const { return change_.running(); }
  double moveProgress() const { return change_.value(); }
  int hoverMs() const { return hoverMs_; }

  void itemChange(ItemChange change, const ItemChangeData& data) override;
  void hoverEnterEvent(QHoverEvent* event) override;
  void hoverMoveEvent(QHoverEvent* event) override;
  void hoverLeaveEvent(QHoverEvent* event) override;

  TipBoxItem tip_;

 private:
  int growMs_ = 0;
  int changeMs_ = 0;
  int hoverMs_ = 0;
  bool appeared_ = false;
  Progress grow_;
  Progress change_;
  std::optional<Hover> hover_;
  std::optional<QPointF> lastPointer_;  // of the last hover event
};

}  // namespace panel::cards
