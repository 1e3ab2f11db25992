#include "Panel/core/clock.h"

#include <QTimeZone>
#include <QTimer>
#include <climits>
#include <ctime>

namespace panel {

namespace {

class SystemClock final : public Clock {
 public:
  double nowMs() const override {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(since).count();
  }

  std::chrono::nanoseconds sinceBoot() const override {
    // CLOCK_BOOTTIME counts suspended time too, which CLOCK_MONOTONIC (and
    // std::chrono::steady_clock) leave out.
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
  }

  QString timeZoneId() const override { return QString::fromUtf8(QTimeZone::systemTimeZoneId()); }

  void after(std::chrono::nanoseconds delay, QObject* context, std::function<void()> fn) override {
    // Whole milliseconds, rounded up so the call never comes early; QTimer
    // takes an int, so very long delays stop at about 24 days.
    using std::chrono::milliseconds;
    const auto ms = std::chrono::ceil<milliseconds>(delay).count();
    const int clamped = ms <= 0 ? 0 : ms >= INT_MAX ? INT_MAX : static_cast<int>(ms);
    QTimer::singleShot(clamped, Qt::PreciseTimer, context, std::move(fn));
  }
};

}  // namespace

Clock& systemClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace panel
