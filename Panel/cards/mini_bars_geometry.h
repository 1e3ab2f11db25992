// The pickups card's small bar chart: its five grid lines, its plot beside a
// label column at the right, one bar per slot and the bar under a point.
// Pure functions, in the chart's own coordinates (origin top-left).
#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <array>
#include <optional>

namespace panel::cards {

// One grid line: its value and, for three of the five, its label.
struct MiniTick {
  double value = 0;
  std::optional<QString> label;
  friend bool operator==(const MiniTick&, const MiniTick&) = default;
};
// With y the scale maximum: 0 "0", a quarter, half of y rounded to a whole
// number (drawn at that number), three quarters, and y labelled with its
// fraction cut off.
std::array<MiniTick, 5> miniBarsTicks(double yMax);

// What one layout pass derives from the offered width.
struct MiniBarsFrame {
  int bars = 0;
  double height = 0;
  double padTop = 0;
  double scale = 1;
  double plotWidth = 1;
  double slot = 1;
  double barWidth = 0;
  double bottomReserve = 22;  // 32 with an arrow marker
  double plotHeight = 0;

  double baseline() const { return padTop + plotHeight; }
  double y(double value) const { return (1 - value / scale) * plotHeight + padTop; }
  double barLeft(int i) const { return slot * 0.5 + i * slot - barWidth * 0.5; }
};
// The plot leaves `labelsWidth` and a gap of 6 at the right; a marker's
// presence alone (wherever it points) takes 10 more points below the plot.
MiniBarsFrame miniBarsFrame(double offeredWidth, int barCount, double yMax, double height, double padTop,
                            double labelsWidth, bool hasMarker);

// Bar i of `value`, standing on the baseline; `growth` scales its height (0
// before the bars grow in). Heights are not clipped to the plot: a value
// above the scale reaches above the top. A value that is not a number, or
// below 0, has no height.
QRectF miniBarRect(const MiniBarsFrame& frame, int i, double value, double growth);
// The radius of a bar's two top corners: at most its height, 4, and 0.4 of
// its width.
double miniBarRadius(const MiniBarsFrame& frame, double barHeight);

// A grid label shows unless its line lies within 14 points of the average
// line, whose label it would overdraw.
bool gridLabelShown(double lineY, std::optional<double> averageY);

// The bar under a point: inside the plot width and above the baseline (the
// area above the bars counts); none when there are no bars.
std::optional<int> miniBarIndexAt(const MiniBarsFrame& frame, QPointF point);

// The tip's top: 8 above the pointer, never above the chart.
double miniTipY(double pointerY, double tipHeight);

// The arrow's top-left corner under bar `marker`, or none when the index
// lies outside the bars.
std::optional<QPointF> markerPosition(const MiniBarsFrame& frame, std::optional<int> marker);

}  // namespace panel::cards
