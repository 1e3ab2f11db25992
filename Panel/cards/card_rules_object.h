// CardRules: the cards' rules as their QML calls them in bindings (texts,
// fractions, layouts, sizes of each look), so a card's QML file decides
// nothing itself. Every function is a thin call of a rules function of this
// folder over the plain values QML holds.
#pragma once

#include <QColor>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "Panel/theme/appearance.h"

class QQmlEngine;
class QJSEngine;

namespace panel::cards {

class CardRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // Changes when the user switches between light and dark; bindings that
  // resolve a colour pass it along so they are evaluated again.
  Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

 public:
  explicit CardRules(QObject* parent = nullptr);
  static CardRules* create(QQmlEngine*, QJSEngine*) { return new CardRules; }
  bool dark() const { return watcher_.dark(); }

  // Short app names of the iPhone look (the name unchanged on the Mac look).
  Q_INVOKABLE QString shortName(bool iphone, const QString& name) const;

  // The legend: an entry's value text.
  Q_INVOKABLE QString legendValue(bool iphone, const QString& value) const;
  // The ideal widths of the legend's entries (name over value, 14 points).
  Q_INVOKABLE QVariantList legendEntryWidths(const QVariant& items, bool iphone) const;
  // The legend's arrangement for the look and the width offered:
  // {flowItems: the Mac look's flowing entries (none on the iPhone look),
  // arrangement, lines: the iPhone look's [{entries, clips, widths}]}, and
  // the width of entry `index` of such a line (its shrunk width, else
  // `natural`).
  Q_INVOKABLE QVariantMap legendLayout(const QVariant& items, bool iphone, double offered) const;
  Q_INVOKABLE double legendEntryWidth(const QVariantMap& line, int index, double natural) const;
  // A series' name colour: its hex colour, or the secondary text colour
  // without one.
  Q_INVOKABLE QColor seriesColor(const QVariant& hex, bool dark) const;
  // A hex colour text, or the fallback tint for none or an unreadable one.
  Q_INVOKABLE QColor hex(const QVariant& hex, bool dark) const;

  // The most-used list: {text, shown, filtered} of a ListVm's header, a row's
  // {fraction, textKey, topSpace, divider} at `index` of `count`.
  Q_INVOKABLE QVariantMap listHeader(const QVariant& list) const;
  Q_INVOKABLE QVariantMap listRow(const QVariant& row, int index, int count, bool hasHeader) const;
  Q_INVOKABLE QVariantMap appRowLook(bool iphone) const;
  // The room every bar of the list keeps for its duration: the widest
  // duration of its rows (14 points, as the rolling text lays it out) and
  // the bar's `gap` before it, at least 70.
  Q_INVOKABLE double durationReserve(const QVariant& list, double gap) const;
  // The width of an app row's name beside its secondary text.
  Q_INVOKABLE double nameWidthBesideSub(double natural, double room, bool subShown, double subWidth, double gap) const;

  // Slice rows: {name, hours (or null), sub} of a slice, and each look.
  Q_INVOKABLE QVariantMap slice(const QVariant& slice, bool iphone) const;
  Q_INVOKABLE QVariantMap sliceRowLook(bool iphone) const;

  // The data table: {scrolls, spacing} and the grid's sizes.
  Q_INVOKABLE QVariantMap tableSpacing(double natural, double available, int columns) const;
  Q_INVOKABLE QVariantMap tableLook(bool iphone) const;
  // The number of grid columns: the longest of the header and the rows, at
  // least 1 (a grid has one column even without cells).
  Q_INVOKABLE int tableColumns(const QVariant& table) const;
  // {head: [...], rows: [[...]]} of a table (both empty without one).
  Q_INVOKABLE QVariantMap tableCells(const QVariant& table) const;
  // The table's width at the natural column spacing of 16: each column as
  // wide as its widest cell.
  Q_INVOKABLE double tableNaturalWidth(const QVariant& table, bool iphone) const;
  // A cell's colour: tertiary in the header, secondary in the body's first
  // column, primary elsewhere.
  Q_INVOKABLE QColor tableCellColor(bool header, int column, bool dark) const;
  // A cell's {name, weight, alignment}: the first column leading, the
  // others trailing, all centred vertically; the header medium.
  Q_INVOKABLE QVariantMap tableCell(bool header, int column) const;

  // The pickups card: its tint, the statistics grid (columns that fit, cells
  // with fillers), the first-app columns and each row's bar and divider.
  Q_INVOKABLE QColor pickupsTint(const QVariant& pickups, bool dark) const;
  Q_INVOKABLE int statsColumns(bool iphone, const QVariantList& tileWidths, double offered) const;
  // The ideal widths of statistics tiles: the widest of their label (14),
  // value (17, after the arrow when marked) and sub-line (12).
  Q_INVOKABLE QVariantList statTileWidths(const QVariant& stats) const;
  Q_INVOKABLE int statsCells(int count, int columns) const;
  Q_INVOKABLE QVariantList firstColumn(const QVariant& rows, int column, bool iphone) const;
  Q_INVOKABLE int firstColumns(bool iphone) const;
  Q_INVOKABLE QVariantMap firstRowLook(bool iphone) const;

 signals:
  void darkChanged();

 private:
  AppearanceWatcher watcher_;
};

}  // namespace panel::cards
