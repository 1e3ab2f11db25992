// The pickups card's decisions: which small bar chart it shows (24 hours of
// a day, the days of a longer period, or none) with its marks and the arrow
// under the hour of the first pickup; how the statistics and the first-app
// list are cut into columns; and what a first-app row shows and sends.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

#include "Panel/model/chart_types.h"
#include "Panel/model/dist_types.h"
#include "Panel/theme/environment.h"
#include "Panel/theme/palette.h"

namespace panel::cards {

// One bar of the small chart.
struct MiniBarItem {
  double value = 0;
  DynamicColor color;
  std::optional<QString> label;
  std::optional<model::CountTip> tip;
  friend bool operator==(const MiniBarItem&, const MiniBarItem&) = default;
};

// Everything the small chart draws besides its fixed sizes.
struct MiniBarsSpec {
  QList<MiniBarItem> items;
  double yMax = 0;
  std::optional<model::Tick> avg;
  QList<model::Mark> marks;
  std::optional<int> marker;  // the bar with the arrow under it
  friend bool operator==(const MiniBarsSpec&, const MiniBarsSpec&) = default;
};

inline constexpr double kPickupsChartHeight = 110;
inline constexpr double kPickupsChartPadTop = 8;
inline constexpr double kPickupsChartLabelsWidth = 20;  // until the labels are measured
inline constexpr double kPickupsChartFontSize = 14;

// The card's tint: its hex colour, else the accent blue.
DynamicColor pickupsTint(const model::Pickups& pickups);

// The chart of a day's 24 hours (mode "day" with exactly 24 values), or of
// the days of a period (another mode with a day strip), else none. `marks`
// are the usage chart's marks of the same period.
std::optional<MiniBarsSpec> pickupsBars(const model::Pickups& pickups, const QList<model::Mark>& marks,
                                        QStringView mode);
// The hour chart's own marks: 0 "00", 6 "06", 12 "12", 18 "18", 24.
QList<model::Mark> hourMarks();
// The hour before the first ":" of the first pickup, on a day; else none.
std::optional<int> markerHour(const model::Pickups& pickups, QStringView mode);

// Statistics columns: 6 on the Mac look, 3 on the iPhone look.
int statsColumns(Platform platform);
// Whether a grid of `columns` columns fits `available`: each column as wide
// as its widest tile (`tileWidths` in list order, fillers counting 0), 12
// apart.
bool statsFit(const QList<double>& tileWidths, int columns, double available);
// The number of cells of a grid of `count` statistics in rows of `columns`:
// the last row is filled up with empty cells.
int statsCells(int count, int columns);

// First-app columns: 2 on the Mac look, 1 on the iPhone look.
int firstColumns(Platform platform);
// The column of row `position` of `count` rows in `columns` columns: the
// first ⌈count ÷ columns⌉ rows make column 0, the next column 1.
int firstColumnOf(int position, int count, int columns);
// The largest count of the list, at least 1 when the list is empty.
double maxFirstCount(const QList<model::FirstRow>& rows);
// A row's count as a share of the largest.
double firstCountFraction(qint64 count, double maxCount);
// Whether a row has a divider under it: not the last of its column, not
// selected.
bool firstRowHasDivider(bool lastInColumn, bool selected);

// A first-app row's sizes in one look.
struct FirstRowLook {
  double verticalPadding;
  double iconSize;
  double nameBarSpacing;
  double nameSize;
  double nameMinimumScale;
  double dividerInset;
  double statsMinimumScale;
};
FirstRowLook firstRowLook(Platform platform);

}  // namespace panel::cards
