// A clock that stands still until the test moves it. Timers fire inside
// `advance`, in the order of their due times, each with the clock reading
// its due time, on the calling thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "Dwellbook/platform/clock.h"

namespace dwellbook::platform::testing {

class ManualClock final : public Clock {
 public:
  // 2025-03-07T12:00:00Z, a Friday.
  static constexpr std::int64_t kDefaultStartS = 1741348800;

  explicit ManualClock(TimePoint start = TimePoint(std::chrono::seconds(kDefaultStartS)));
  ~ManualClock() override;

  TimePoint now() const override;
  std::unique_ptr<Timer> after(std::chrono::milliseconds delay, QObject* context, std::function<void()> fn) override;
  std::unique_ptr<Timer> every(std::chrono::milliseconds interval, QObject* context,
                               std::function<void()> fn) override;

  // Moves the clock forward by `by`, firing every timer that comes due on
  // the way (timers a firing sets up included, when they fall due in time).
  void advance(std::chrono::milliseconds by);
  // Moves the clock to the next due timer and fires it; false when none.
  bool fireNext();

  // Timers waiting to fire.
  std::size_t pendingTimers() const;
  // How long until the next timer fires; none without timers.
  std::optional<std::chrono::milliseconds> nextDue() const;

  struct Shared;

 private:
  std::unique_ptr<Timer> add(std::chrono::milliseconds delay, bool repeat, QObject* context, std::function<void()> fn);
  void fire(std::uint64_t id);
  std::shared_ptr<Shared> shared_;
};

}  // namespace dwellbook::platform::testing
