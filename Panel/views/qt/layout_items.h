// The two custom layouts of the screens as Qt Quick items around the pure
// rules: FlowLayout (wrapping rows) and HeroColumn (the hero's narrow
// column). Both place their visible children at their implicit sizes and
// report their own implicit size, and lay out again whenever a child's size
// or the set of children changes.
#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace panel::views {

class LayoutItem : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

 public:
  explicit LayoutItem(QQuickItem* parent = nullptr);
  double spacing() const { return spacing_; }
  void setSpacing(double spacing);

 signals:
  void spacingChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  void geometryChange(const QRectF& now, const QRectF& before) override;
  void updatePolish() override;
  // Lays out the visible children.
  virtual void arrange(const QList<QQuickItem*>& children) = 0;
  QList<QQuickItem*> shownChildren() const;
  void relayout() { polish(); }

 private:
  void watch(QQuickItem* child);
  double spacing_ = 0;
};

class FlowLayout : public LayoutItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)
  Q_PROPERTY(bool justify READ justify WRITE setJustify NOTIFY justifyChanged)

 public:
  using LayoutItem::LayoutItem;
  double lineSpacing() const { return lineSpacing_; }
  void setLineSpacing(double spacing);
  bool justify() const { return justify_; }
  void setJustify(bool justify);

 signals:
  void lineSpacingChanged();
  void justifyChanged();

 protected:
  void arrange(const QList<QQuickItem*>& children) override;

 private:
  double lineSpacing_ = 0;
  bool justify_ = false;
};

class HeroColumn : public LayoutItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  using LayoutItem::LayoutItem;

 protected:
  void arrange(const QList<QQuickItem*>& children) override;
};

}  // namespace panel::views
