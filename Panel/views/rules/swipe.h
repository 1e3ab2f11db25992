// The two-finger swipe that steps the dashboard's period: the horizontal
// scroll of one trackpad gesture is summed, and the first moment it passes
// 90 points while being more than twice the vertical sum, the gesture steps
// once: back (-1) for a positive sum, forward (+1) for a negative one.
// Mouse wheels and momentum scrolling after the fingers lift never step.
#pragma once

namespace panel::views {

enum class ScrollPhase { None, Began, Changed, Ended, Cancelled };

struct ScrollFacts {
  bool precise = true;    // exact distances (a trackpad), not wheel notches
  bool momentum = false;  // still scrolling after the fingers lifted
  ScrollPhase phase = ScrollPhase::None;
  double dx = 0;
  double dy = 0;
};

class SwipeTracker {
 public:
  static constexpr double kTrigger = 90;   // points of horizontal travel
  static constexpr double kDominance = 2;  // horizontal over vertical

  // Feeds one scroll event; returns the step to take (-1 or +1) or 0.
  int handle(const ScrollFacts& event);

 private:
  double dx_ = 0;
  double dy_ = 0;
  bool fired_ = false;
};

}  // namespace panel::views
