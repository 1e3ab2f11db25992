// The chart legend's texts and layouts. On the Mac look the entries wrap in a
// flow with their full values; on the iPhone look they take the first of five
// arrangements whose ideal width fits (all on one row, then three pairings on
// two rows of the first four entries, then those rows with shrinking
// entries) and show short values.
#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "Panel/theme/environment.h"

namespace panel::cards {

// The part of a value before its first " / "; the whole value without one.
QString shortValue(const QString& value);
// The full value on the Mac look, the short one on the iPhone look.
QString legendValue(Platform platform, const QString& value);

inline constexpr double kLegendRowSpacing = 16;   // between entries of an iPhone line
inline constexpr double kLegendLineSpacing = 10;  // between iPhone lines
inline constexpr double kLegendFlowSpacing = 22;  // Mac flow: between entries
inline constexpr double kLegendFlowLineSpacing = 8;
inline constexpr int kLegendArrangements = 5;

// The lines of iPhone arrangement `number` (1 to 5) for `count` entries, as
// entry indices. Arrangement 1 is one line of every entry; 2 to 5 place only
// entries 0 to 3 on two lines ([0,1][2,3], [0,2][1,3], [0,3][1,2], and
// [0,1][2,3] again), leaving out lines that would be empty.
QList<QList<int>> legendLines(int number, int count);

// The ideal width of an arrangement: its widest line, entries at their
// ideal widths 16 apart.
double legendIdealWidth(int number, const QList<double>& entryWidths);

// The first arrangement whose ideal width is at most `offered`, else 5.
int legendArrangement(const QList<double>& entryWidths, double offered);

// The widths of a line of arrangement 5, whose entries may shrink: the first
// entry has the higher priority and keeps its ideal width while the room
// lasts; the others take what is left, in order.
QList<double> shrunkWidths(const QList<double>& idealWidths, double offered);

// A line of the iPhone legend: its entries, and their widths when the line
// shrinks (arrangement 5; its entries are clipped to them).
struct LegendLine {
  QList<int> entries;
  std::optional<QList<double>> shrunk;
  friend bool operator==(const LegendLine&, const LegendLine&) = default;
};
// The legend for entries of `entryWidths`: on the iPhone look the first
// arrangement that fits `offered` and its lines; on the Mac look, whose
// entries flow, arrangement 1 and no lines.
struct LegendLayout {
  int arrangement = 1;
  QList<LegendLine> lines;
  friend bool operator==(const LegendLayout&, const LegendLayout&) = default;
};
LegendLayout legendLayout(Platform platform, const QList<double>& entryWidths, double offered);
// The width of the line's entry at `index`: its shrunk width, else its
// `natural` one.
double legendEntryWidth(const LegendLine& line, int index, double natural);

}  // namespace panel::cards
