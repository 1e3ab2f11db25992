// The two-finger swipe that steps the dashboard's period: the horizontal
// scroll of one trackpad gesture is summed, and the first moment it passes
// 90 points while being more than twice the vertical sum, the gesture steps
// once: back (-1) for a positive sum, forward (+1) for a negative one.
// Mouse wheels and momentum scrolling after the fingers lift never step.
//
// A gesture begins with its began phase where the platform reports phases
// (macOS, Wayland's finger scrolling). X11 reports none, nor does Wayland
// for other continuous sources: there a gesture is the run of events without
// a quiet gap longer than kQuietGapMs, and the first event after such a gap
// begins the next one.
#pragma once

#include <optional>

namespace panel::views {

enum class ScrollPhase { None, Began, Changed, Ended, Cancelled };

struct ScrollFacts {
  bool precise = true;    // exact distances (a trackpad), not wheel notches
  bool momentum = false;  // still scrolling after the fingers lifted
  ScrollPhase phase = ScrollPhase::None;
  double dx = 0;
  double dy = 0;
  double atMs = 0;  // when it arrived, on a monotonic clock
};

class SwipeTracker {
 public:
  static constexpr double kTrigger = 90;   // points of horizontal travel
  static constexpr double kDominance = 2;  // horizontal over vertical
  // Events without a phase further apart than this belong to two gestures:
  // the fingers lifted in between.
  static constexpr double kQuietGapMs = 150;

  // Feeds one scroll event; returns the step to take (-1 or +1) or 0.
  int handle(const ScrollFacts& event);

 private:
  double dx_ = 0;
  double dy_ = 0;
  bool fired_ = false;
  std::optional<double> lastAtMs_;  // of the last event counted
};

}  // namespace panel::views
