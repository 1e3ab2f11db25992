/*
 * Decides which chart labels are drawn and where, estimating their widths from the characters a
 * reader sees. markLabels places the last labelled mark first, then lets earlier marks in greedily
 * from the left. barLabels keeps a stack of accepted labels, which a smaller whole number may pop.
 * tipX and avgLabelPosition each place one box.
 */
#include "Panel/cards/chart_labels.h"

#include "Panel/cards/number_text.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace panel::cards {

// Outside ASCII, each step to the next grapheme boundary ends one cluster, so e with a combining
// accent counts as 1.
int characterCount(QStringView text) {
  if (text.isEmpty()) return 0;
  // Plain ASCII, by far the common case (digits, month names), is one
  // character per code unit.
  if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
    return static_cast<int>(text.size());
  }
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), static_cast<int>(text.size()));
  int count = 0;
  while (finder.toNextBoundary() != -1) ++count;
  return count;
}

namespace {

// At font size 14, two characters estimate to 20.8 for marks and 21.36 for bars.
double markWidth(QStringView text, double fontSize) { return characterCount(text) * fontSize * 0.6 + 4; }
double barWidth(QStringView text, double fontSize) { return characterCount(text) * fontSize * 0.62 + 4; }

}  // namespace

std::map<int, double> markLabels(const QList<model::Mark>& marks, double slot, double plotWidth, double fontSize) {
  std::map<int, double> placed;
  constexpr double kUnbounded = std::numeric_limits<double>::infinity();
  double limit = kUnbounded;

  int last = -1;
  // Finds the last labelled mark by searching backwards; it is placed before any other, even at a
  // negative x.
  for (int i = static_cast<int>(marks.size()) - 1; i >= 0; --i) {
    if (marks[i].label) {
      last = i;
      break;
    }
  }
  if (last >= 0) {
    const double w = markWidth(*marks[last].label, fontSize);
    // For example, mark 24 with slot 10, width 240 and w 20.8 gives min(244, 223.2) = 223.2.
    const double x = std::min(marks[last].at * slot + 4, plotWidth - w + 4);
    placed[last] = x;
    limit = x - 6;
  }
  // Labels never end past plotWidth + 2, even when there is no last label.
  limit = std::min(limit, plotWidth + 2);

  double end = -kUnbounded;
  for (int i = 0; i < static_cast<int>(marks.size()); ++i) {
    if (i == last || !marks[i].label) continue;
    const double x0 = marks[i].at * slot + 4;
    const double w = markWidth(*marks[i].label, fontSize);
    // A skipped label leaves end unchanged, so the next label is measured against the last one
    // kept.
    if (x0 >= end + 6 && x0 + w <= limit) {
      placed[i] = x0;
      end = x0 + w;
    }
  }
  return placed;
}

std::map<int, QString> barLabels(const QList<std::optional<QString>>& labels, double slot, double fontSize) {
  struct Kept {
    int index;
    QString text;
    double width;
  };
  std::vector<Kept> kept;
  for (int i = 0; i < static_cast<int>(labels.size()); ++i) {
    if (!labels[i]) continue;
    const QString& text = *labels[i];
    const double w = barWidth(text, fontSize);
    for (;;) {
      if (kept.empty()) {
        kept.push_back({i, text, w});
        break;
      }
      const Kept& before = kept.back();
      // Labels are centred, so they collide when their centres are closer than half their summed
      // widths. "30" and "31" in slots 10 apart need 21.36.
      const bool collides = (i - before.index) * slot < (before.width + w) / 2;
      if (!collides) {
        kept.push_back({i, text, w});
        break;
      }
      // When either text is not a whole number, the new label loses.
      const auto mine = wholeNumber(text);
      const auto theirs = wholeNumber(before.text);
      if (mine && theirs && *mine < *theirs) {
        kept.pop_back();  // and compare with the label before it
        continue;
      }
      break;  // dropped for good
    }
  }
  std::map<int, QString> out;
  for (Kept& k : kept) out.emplace(k.index, std::move(k.text));
  return out;
}

double tipX(double pointerX, double width, double tipWidth) {
  double x = pointerX + 12;
  // For example, pointer 300, width 400, tip 120: 312 + 120 passes 400, so x = 168.
  if (width < x + tipWidth) x = pointerX - tipWidth - 12;
  return x > 0 ? x : 0;  // also for a pointer x that is not a number
}

QPointF avgLabelPosition(double avgY, const QList<double>& valueLabelTops, double chartWidth, double avgWidth) {
  constexpr double kLabelHeight = 15;
  bool above = false;
  bool below = false;
  for (double z : valueLabelTops) {
    // A label spans z to z + 15. The first test asks whether it starts above the line and overlaps
    // the 16 points above. The second asks whether it overlaps avgY + 1 to avgY + 17. A label
    // across the line sets both.
    if (z < avgY && avgY - 16 < z + kLabelHeight) above = true;
    if (z < avgY + 17 && avgY + 1 < z + kLabelHeight) below = true;
  }
  if (above && below) return {0, avgY - 16};
  // For example, avgY 100 and tops {80} take only the upper band, so the label goes to (chartWidth
  // − avgWidth, 101).
  return {chartWidth - avgWidth, above ? avgY + 1 : avgY - 16};
}

}  // namespace panel::cards
