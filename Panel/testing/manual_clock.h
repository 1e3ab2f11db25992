// Test support: a clock that moves only when the test says so. Delayed calls
// wait until advance() passes their time; "now" is whatever the test set.
#pragma once

#include <QPointer>
#include <chrono>
#include <functional>
#include <vector>

#include "Panel/core/clock.h"

namespace panel::testing {

class ManualClock : public Clock {
 public:
  double nowMs() const override { return nowMs_; }
  std::chrono::nanoseconds sinceBoot() const override { return sinceBoot_; }
  QString timeZoneId() const override { return zone_; }
  void after(std::chrono::nanoseconds delay, QObject* context, std::function<void()> fn) override;

  void setNowMs(double ms) { nowMs_ = ms; }
  void setTimeZoneId(QString zone) { zone_ = std::move(zone); }
  // Moves both clocks forward by `step`, running each delayed call whose time
  // has come, earliest first (calls it queues that fall due within the step
  // run too).
  void advance(std::chrono::nanoseconds step);
  // Delayed calls not yet run.
  std::size_t pending() const { return calls_.size(); }

 private:
  struct Call {
    std::chrono::nanoseconds due;
    std::uint64_t order;
    QPointer<QObject> context;
    std::function<void()> fn;
  };
  double nowMs_ = 1'736'938'800'000.0;  // 2025-01-15 11:00 UTC
  std::chrono::nanoseconds sinceBoot_{std::chrono::hours(1)};
  QString zone_ = "Europe/Berlin";
  std::uint64_t order_ = 0;
  std::vector<Call> calls_;
};

}  // namespace panel::testing
