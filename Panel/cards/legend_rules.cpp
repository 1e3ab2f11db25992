/*
 * Turns measured entry widths into an iPhone legend layout: legendArrangement tries arrangements 1
 * to 4 by ideal width, and legendLayout takes the chosen one's lines. Only for arrangement 5 does
 * it give each line shrunk widths, which legendEntryWidth hands out per entry. The Mac look gets
 * the default layout.
 */
#include "Panel/cards/legend_rules.h"

#include <algorithm>

namespace panel::cards {

QString shortValue(const QString& value) {
  const qsizetype at = value.indexOf(u" / ");
  return at < 0 ? value : value.first(at);
}

QString legendValue(Platform platform, const QString& value) {
  return platform == Platform::Iphone ? shortValue(value) : value;
}

QList<QList<int>> legendLines(int number, int count) {
  if (number <= 1) {
    QList<int> all;
    for (int i = 0; i < count; ++i) all.push_back(i);
    return {all};
  }
  // Indexed by the number less 2, and a number above 5 uses the last row. Entries at or past
  // `count` drop, so 3 entries in arrangement 3 give [0,2][1].
  static const QList<QList<int>> kRows[] = {{{0, 1}, {2, 3}}, {{0, 2}, {1, 3}}, {{0, 3}, {1, 2}}, {{0, 1}, {2, 3}}};
  QList<QList<int>> lines;
  for (const QList<int>& row : kRows[std::min(number, kLegendArrangements) - 2]) {
    QList<int> kept;
    for (int i : row) {
      if (i < count) kept.push_back(i);
    }
    if (!kept.isEmpty()) lines.push_back(kept);
  }
  return lines;
}

double legendIdealWidth(int number, const QList<double>& entryWidths) {
  double widest = 0;
  for (const QList<int>& line : legendLines(number, int(entryWidths.size()))) {
    double w = 0;
    for (int i : line) w += entryWidths[i];
    // Widths 40 and 50 on one line make 40 + 50 + 16 = 106.
    w += kLegendRowSpacing * (line.size() - 1);
    widest = std::max(widest, w);
  }
  return widest;
}

int legendArrangement(const QList<double>& entryWidths, double offered) {
  for (int number = 1; number < kLegendArrangements; ++number) {
    if (legendIdealWidth(number, entryWidths) <= offered) return number;
  }
  // Arrangement 5 is the fallback and its width is never compared.
  return kLegendArrangements;
}

QList<double> shrunkWidths(const QList<double>& idealWidths, double offered) {
  QList<double> out;
  // Spacing comes off first: with offered 100 and ideals 60 and 50, the room is 84, the first
  // keeps 60, the second gets 24, and any later entry gets 0.
  double room = offered - kLegendRowSpacing * std::max<qsizetype>(0, idealWidths.size() - 1);
  for (double ideal : idealWidths) {
    const double width = std::clamp(ideal, 0.0, std::max(0.0, room));
    out.push_back(width);
    room -= width;
  }
  return out;
}

LegendLayout legendLayout(Platform platform, const QList<double>& entryWidths, double offered) {
  if (platform != Platform::Iphone) return {};
  const int arrangement = legendArrangement(entryWidths, offered);
  LegendLayout out{arrangement, {}};
  for (const QList<int>& entries : legendLines(arrangement, int(entryWidths.size()))) {
    LegendLine line{entries, std::nullopt};
    if (arrangement == kLegendArrangements) {
      QList<double> ideal;
      for (int i : entries) ideal.push_back(entryWidths[i]);
      line.shrunk = shrunkWidths(ideal, offered);
    }
    out.lines.push_back(line);
  }
  return out;
}

double legendEntryWidth(const LegendLine& line, int index, double natural) {
  if (!line.shrunk || index < 0 || index >= line.shrunk->size()) return natural;
  return (*line.shrunk)[index];
}

}  // namespace panel::cards
