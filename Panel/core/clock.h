// The panel's seam for time: the wall clock the core is told, the monotonic
// clock of deadlines, the time zone, and delayed calls on the main thread.
// Tests drive a manual one (Panel/testing/manual_clock.h).
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

namespace panel {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since 1970-01-01 UTC, fraction kept.
  virtual double nowMs() const = 0;
  // A monotonic clock that keeps running while the machine sleeps.
  virtual std::chrono::nanoseconds sinceBoot() const = 0;
  // The current time zone's database name ("Europe/Berlin").
  virtual QString timeZoneId() const = 0;
  // Calls `fn` on `context`'s thread once `delay` has passed (a delay of
  // zero or less: on the next turn of its event loop); never when `context`
  // is gone by then. Call on `context`'s thread.
  virtual void after(std::chrono::nanoseconds delay, QObject* context, std::function<void()> fn) = 0;
};

// The machine's clocks and Qt's timers.
Clock& systemClock();

}  // namespace panel
