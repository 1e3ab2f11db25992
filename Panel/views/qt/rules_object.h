// Rules: the screens' numeric rules as QML calls them in its bindings, so a
// QML file never computes a size, a choice or a duration itself.
#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace panel::views {

class Rules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  static Rules* create(QQmlEngine*, QJSEngine*) { return new Rules; }

  // The index of the first width that fits `offered`, else the last.
  Q_INVOKABLE int fitFirst(const QVariantList& idealWidths, double offered) const;
  Q_INVOKABLE double valueBarWidth(double fraction, double width, double reserve) const;
  // Between a value bar's capsule and its value.
  Q_INVOKABLE double valueBarGap() const;
  Q_INVOKABLE double progressFillWidth(const QVariant& fraction, double width) const;
  Q_INVOKABLE double slidingWidth(double width) const;
  Q_INVOKABLE double slidingShift(double width) const;
  // [{id, character}] from the end of the text.
  Q_INVOKABLE QVariantList rollingSlots(const QString& text) const;
  // [{id, character, previous, changed}]: the same with the character the
  // same slot held in `previous` ("" for a new slot) and `changed` set where
  // the two differ.
  Q_INVOKABLE QVariantList rollingCells(const QString& text, const QString& previous) const;
  // Whether a press on `option` picks it (it is not the selected `value`).
  Q_INVOKABLE bool picks(const QString& value, const QString& option) const;
  // {widths: [...], width}.
  Q_INVOKABLE QVariantMap segmented(const QVariantList& labelWidths, bool fill, double offered) const;
  // The index of the option ([{value, label}]) showing `value`, or -1.
  Q_INVOKABLE int segmentedIndex(const QVariantList& options, const QString& value) const;
  // {shown, x, width} of option `index` in a layout of segmented(), and
  // {selected, weight} of its label.
  Q_INVOKABLE QVariantMap segmentPlace(const QVariantMap& layout, int index) const;
  Q_INVOKABLE QVariantMap segmentLook(int index, int selectedIndex) const;
  // {group, pad, iconSize, showsSub} of a row of the categories screen's
  // list `listName` ("groups", "changed", "apps").
  Q_INVOKABLE QVariantMap categoryRowLook(const QString& listName) const;
  // {fontSize, dotX, dotSize, textLeft, textRight} of a row menu's entries
  // (the menu's width comes with each row, measured from its titles).
  Q_INVOKABLE QVariantMap rowMenuLook() const;
  // The smallest pixel size of a text of `size` points shrinking to
  // `scale` of it.
  Q_INVOKABLE int minimumPixelSize(double size, double scale) const;
  // A data-check line: its look {pad, fontSize, fit, keyMinimumPixelSize,
  // valueMinimumPixelSize} and the widths {key, value, infoRoom} of its texts.
  Q_INVOKABLE QVariantMap checkRowLook(bool iphone) const;
  Q_INVOKABLE QVariantMap checkRowWidths(bool iphone, bool valueFirst, double width, bool hasInfo, double infoWidth,
                                         double keyNatural, double valueNatural) const;
  // The hero: the gap before the Mac look's side column, the narrow look's
  // side column's x, and its change line's arrow room and wording.
  Q_INVOKABLE double heroSideGap(double rowWidth, double mainWidth, double sideWidth) const;
  Q_INVOKABLE double heroSideX(double heroWidth, double columnWidth, double measuredWidth) const;
  Q_INVOKABLE double heroChangeArrowRoom(bool shown, double arrowWidth) const;
  Q_INVOKABLE QString heroChangeText(const QStringList& wordings, const QVariantList& advances, double offered) const;
  // {width, x, topPadding, pad} of the categories screen's column.
  Q_INVOKABLE QVariantMap categoriesColumn(double width, bool scrolls, bool showsPanelHeader, bool iphone) const;
  // The table toggle's chevron rotation, in degrees.
  Q_INVOKABLE double tableChevronRotation(bool tableShown) const;
  // Milliseconds of a named motion ("body", "segmented", "rootFade", ...);
  // 0 while still.
  Q_INVOKABLE int motionMs(const QString& name, bool still) const;
  // {enterFrom, leaveTo}: the x offsets of the period pane's new and old
  // stacks for the last step's direction.
  Q_INVOKABLE QVariantMap paneSlide(int direction, double width) const;
};

}  // namespace panel::views
