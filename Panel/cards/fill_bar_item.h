// FillBar: the slice row's six segments that fill with the slice's share of
// use, one segment per sixth, each in the next heat colour. The level moves
// to a new value with the card's motion.
#pragma once

#include <QVariant>

#include "Panel/cards/card_item.h"

namespace panel::cards {

class FillBarItem : public CardItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(FillBar)
  // The slice's fill: a number from 0 to 1, or null.
  Q_PROPERTY(QVariant fill READ fill WRITE setFill NOTIFY fillChanged)
  // "3.5 / 6 h": the level for accessibility.
  Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY fillChanged)
  Q_PROPERTY(int changeMs MEMBER changeMs_ NOTIFY motionChanged)

 public:
  explicit FillBarItem(QQuickItem* parent = nullptr);

  QVariant fill() const { return fill_; }
  void setFill(const QVariant& fill);
  // The level drawn now (0 to 6).
  double shownLevel() const;
  double level() const { return level_; }
  QString accessibleLabel() const;

  void paint(QPainter* painter) override;

 signals:
  void fillChanged();
  void motionChanged();

 private:
  QVariant fill_;
  double level_ = 0;
  double from_ = 0;
  int changeMs_ = 0;
  Progress move_;
};

// A standalone first-pickup arrow, for the statistics tiles.
class FirstPickupMarkItem : public CardItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(FirstPickupMark)

 public:
  explicit FirstPickupMarkItem(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
};

}  // namespace panel::cards
