#include "Dwellbook/platform/clock.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>

namespace dwellbook::platform {
namespace {

// What the timer's handle and its pending calls share: a call queued just
// before a cancel must still see the cancel.
struct TimerState {
  std::function<void()> fn;
  bool repeat = false;
  bool active = true;
};

class QtTimer final : public Timer {
 public:
  QtTimer(std::chrono::milliseconds delay, bool repeat, QObject* context, std::function<void()> fn)
      : state_(std::make_shared<TimerState>()), timer_(std::make_unique<QTimer>()) {
    state_->fn = std::move(fn);
    state_->repeat = repeat;
    timer_->setSingleShot(!repeat);
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(delay);
    QObject::connect(timer_.get(), &QTimer::timeout, context, [state = state_, context] {
      // The call runs after the timer's own signal has returned, so `fn` may
      // drop the handle (and with it the QTimer) safely.
      QMetaObject::invokeMethod(
          context,
          [state] {
            if (!state->active) return;
            if (!state->repeat) state->active = false;
            state->fn();
          },
          Qt::QueuedConnection);
    });
    timer_->start();
  }

  ~QtTimer() override { state_->active = false; }

  void cancel() override {
    state_->active = false;
    timer_->stop();
  }

  bool isActive() const override { return state_->active; }

 private:
  std::shared_ptr<TimerState> state_;
  std::unique_ptr<QTimer> timer_;
};

}  // namespace

Clock::TimePoint SystemClock::now() const { return std::chrono::system_clock::now(); }

std::unique_ptr<Timer> SystemClock::after(std::chrono::milliseconds delay, QObject* context,
                                          std::function<void()> fn) {
  return std::make_unique<QtTimer>(delay, false, context, std::move(fn));
}

std::unique_ptr<Timer> SystemClock::every(std::chrono::milliseconds interval, QObject* context,
                                          std::function<void()> fn) {
  return std::make_unique<QtTimer>(interval, true, context, std::move(fn));
}

double secondsSince1970(Clock::TimePoint t) {
  return std::chrono::duration<double>(t.time_since_epoch()).count();
}

}  // namespace dwellbook::platform
