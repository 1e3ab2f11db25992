/*
 * Delayed calls wait in an unsorted list until advance() runs them. Each call moves both clocks to
 * the time it was due, so its code sees that time as now. A call whose context object has been
 * destroyed is removed without running.
 */
#include "Panel/testing/manual_clock.h"

#include <algorithm>

namespace panel::testing {

void ManualClock::after(std::chrono::nanoseconds delay, QObject* context, std::function<void()> fn) {
  const auto room = std::chrono::nanoseconds::max() - sinceBoot_;
  // A negative delay falls due at once. A delay larger than what is left before the maximum lands
  // at the maximum instead of overflowing the due sum.
  const auto wait = std::clamp(delay, std::chrono::nanoseconds(0), room);
  calls_.push_back(Call{sinceBoot_ + wait, order_++, context, std::move(fn)});
}

void ManualClock::advance(std::chrono::nanoseconds step) {
  const auto target = sinceBoot_ + step;
  for (;;) {
    auto next = std::min_element(calls_.begin(), calls_.end(), [](const Call& a, const Call& b) {
      // Calls due at the same time run in the order after() queued them.
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    if (next == calls_.end() || next->due > target) break;
    Call call = std::move(*next);
    calls_.erase(next);
    const auto ms = std::chrono::duration<double, std::milli>(call.due - sinceBoot_).count();
    sinceBoot_ = call.due;
    nowMs_ += ms;
    if (call.context) call.fn();
  }
  nowMs_ += std::chrono::duration<double, std::milli>(target - sinceBoot_).count();
  sinceBoot_ = target;
}

}  // namespace panel::testing
