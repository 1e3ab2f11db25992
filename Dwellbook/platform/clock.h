// The clock seam: every delay of the shell (the cloud writer's 10 s first
// round, its 60 s window after new data, 300 s retry and hourly round) goes
// through a `Clock`, so tests run those delays on a clock of their own
// (platform/testing/manual_clock.h) instead of waiting.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

class QObject;

namespace dwellbook::platform {

// A scheduled call. Cancelling it, or destroying the handle, before it fires
// means it never fires (again).
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void cancel() = 0;
  // False once cancelled, and after a one-shot call has fired.
  virtual bool isActive() const = 0;
};

class Clock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  virtual ~Clock() = default;

  // The wall-clock time now.
  virtual TimePoint now() const = 0;

  // Calls `fn` once, `delay` from now, on the thread of `context` and never
  // while `after` itself runs. Nothing fires when `context` is gone by then.
  [[nodiscard]] virtual std::unique_ptr<Timer> after(std::chrono::milliseconds delay, QObject* context,
                                                     std::function<void()> fn) = 0;

  // Calls `fn` every `interval` (the first call one interval from now) on the
  // thread of `context`, until the timer is cancelled or `context` is gone.
  [[nodiscard]] virtual std::unique_ptr<Timer> every(std::chrono::milliseconds interval, QObject* context,
                                                     std::function<void()> fn) = 0;
};

// The machine's clock: wall time from the system, delays from Qt's monotonic
// timers on the context's event loop.
class SystemClock final : public Clock {
 public:
  TimePoint now() const override;
  std::unique_ptr<Timer> after(std::chrono::milliseconds delay, QObject* context, std::function<void()> fn) override;
  std::unique_ptr<Timer> every(std::chrono::milliseconds interval, QObject* context,
                               std::function<void()> fn) override;
};

// Seconds since 1970 of a clock reading, with the fraction.
double secondsSince1970(Clock::TimePoint t);

}  // namespace dwellbook::platform
