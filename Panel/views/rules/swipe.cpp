/*
 * Sums one gesture's precise, non-momentum scroll and reports at most one step per gesture.
 */
#include "Panel/views/rules/swipe.h"

#include <cmath>

namespace panel::views {

int SwipeTracker::handle(const ScrollFacts& event) {
  // Ignored events leave lastAtMs_ unchanged, so they never break a quiet gap.
  if (!event.precise || event.momentum) return 0;
  const bool quietBefore =
      event.phase == ScrollPhase::None && (!lastAtMs_ || event.atMs - *lastAtMs_ > kQuietGapMs);
  lastAtMs_ = event.atMs;
  if (event.phase == ScrollPhase::Began || quietBefore) {
    dx_ = 0;
    dy_ = 0;
    // Only a new gesture clears fired_, which keeps a long swipe to a single step.
    fired_ = false;
  }
  dx_ += event.dx;
  dy_ += event.dy;
  int step = 0;
  if (!fired_ && std::abs(dx_) > kTrigger && std::abs(dx_) > kDominance * std::abs(dy_)) {
    fired_ = true;
    step = dx_ > 0 ? -1 : +1;
  }
  if (event.phase == ScrollPhase::Ended || event.phase == ScrollPhase::Cancelled) {
    dx_ = 0;
    dy_ = 0;
  }
  return step;
}

}  // namespace panel::views
