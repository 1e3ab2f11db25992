/*
 * Runs timers on a simulated time line that moves only when a test calls advance or fireNext. Each
 * timer is an entry in a map that the clock shares with the Timer handles it returns. A handle
 * holds that map weakly, so cancelling or destroying it erases the entry while the clock lives and
 * does nothing once the clock is gone. Firing takes the earliest entry, sets the reading to its
 * due time and then runs the callback.
 */
#include "Dwellbook/platform/testing/manual_clock.h"

#include <QObject>
#include <QPointer>
#include <algorithm>

namespace dwellbook::platform::testing {

struct ManualClock::Shared {
  struct Entry {
    TimePoint due;
    std::chrono::milliseconds interval{0};
    bool repeat = false;
    QPointer<QObject> context;
    std::shared_ptr<std::function<void()>> fn;
  };
  TimePoint now;
  // Ids start at 1 and only grow, so map order is creation order; earliest relies on this to break
  // ties.
  std::uint64_t nextId = 1;
  std::map<std::uint64_t, Entry> entries;

  // The entry due first (ties: the one set up first); end() when none.
  std::map<std::uint64_t, Entry>::iterator earliest() {
    return std::min_element(entries.begin(), entries.end(),
                            [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
  }
};

namespace {

class ManualTimer final : public Timer {
 public:
  ManualTimer(std::weak_ptr<ManualClock::Shared> clock, std::uint64_t id) : clock_(std::move(clock)), id_(id) {}
  ~ManualTimer() override { cancel(); }
  void cancel() override {
    if (auto shared = clock_.lock()) shared->entries.erase(id_);
  }
  bool isActive() const override {
    auto shared = clock_.lock();
    return shared && shared->entries.contains(id_);
  }

 private:
  std::weak_ptr<ManualClock::Shared> clock_;
  std::uint64_t id_;
};

}  // namespace

ManualClock::ManualClock(TimePoint start) : shared_(std::make_shared<Shared>()) { shared_->now = start; }

ManualClock::~ManualClock() = default;

Clock::TimePoint ManualClock::now() const { return shared_->now; }

std::unique_ptr<Timer> ManualClock::after(std::chrono::milliseconds delay, QObject* context,
                                          std::function<void()> fn) {
  return add(delay, false, context, std::move(fn));
}

std::unique_ptr<Timer> ManualClock::every(std::chrono::milliseconds interval, QObject* context,
                                          std::function<void()> fn) {
  return add(interval, true, context, std::move(fn));
}

std::unique_ptr<Timer> ManualClock::add(std::chrono::milliseconds delay, bool repeat, QObject* context,
                                        std::function<void()> fn) {
  const std::uint64_t id = shared_->nextId++;
  // A negative delay falls due at the current reading. The raw delay is kept as the interval, so a
  // repeating timer whose interval is zero or less fires once (see fire).
  shared_->entries[id] = Shared::Entry{shared_->now + std::max(delay, std::chrono::milliseconds(0)), delay, repeat,
                                       QPointer<QObject>(context), std::make_shared<std::function<void()>>(std::move(fn))};
  return std::make_unique<ManualTimer>(shared_, id);
}

void ManualClock::fire(std::uint64_t id) {
  auto it = shared_->entries.find(id);
  if (it == shared_->entries.end()) return;
  auto fn = it->second.fn;  // kept alive even when the call drops its timer
  // When the context object is no longer live, the call is skipped, but the entry is still
  // rescheduled or erased like any other.
  const bool alive = !it->second.context.isNull();
  if (it->second.repeat && it->second.interval.count() > 0) {
    it->second.due += it->second.interval;
  } else {
    shared_->entries.erase(it);
  }
  if (alive) (*fn)();
}

void ManualClock::advance(std::chrono::milliseconds by) {
  // Example: every(100ms) set at 0, then advance(250ms), fires at 100 and at 200. It leaves the
  // next due time at 300 and ends with the reading at 250.
  const TimePoint target = shared_->now + by;
  for (;;) {
    // Looked up afresh on each pass, so timers that a callback adds or cancels are taken into
    // account.
    auto it = shared_->earliest();
    if (it == shared_->entries.end() || it->second.due > target) break;
    // max keeps the reading from going back for an entry that is already overdue.
    shared_->now = std::max(shared_->now, it->second.due);
    fire(it->first);
  }
  shared_->now = target;
}

bool ManualClock::fireNext() {
  auto it = shared_->earliest();
  if (it == shared_->entries.end()) return false;
  shared_->now = std::max(shared_->now, it->second.due);
  fire(it->first);
  return true;
}

std::size_t ManualClock::pendingTimers() const { return shared_->entries.size(); }

std::optional<std::chrono::milliseconds> ManualClock::nextDue() const {
  auto it = shared_->earliest();
  if (it == shared_->entries.end()) return std::nullopt;
  // Zero when a timer is due at the current reading.
  return std::chrono::duration_cast<std::chrono::milliseconds>(it->second.due - shared_->now);
}

}  // namespace dwellbook::platform::testing
