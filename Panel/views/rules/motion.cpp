#include "Panel/views/rules/motion.h"

#include <cmath>
#include <numbers>

namespace panel::views {

double settleSeconds(Spring spring) {
  if (spring.response <= 0) return 0;
  const double omega = 2 * std::numbers::pi / spring.response;
  const double zeta = spring.damping;
  // Distance from the target of a spring released from rest at distance 1.
  auto distance = [&](double t) {
    if (zeta < 1) {
      const double wd = omega * std::sqrt(1 - zeta * zeta);
      return std::exp(-zeta * omega * t) * (std::cos(wd * t) + zeta * omega / wd * std::sin(wd * t));
    }
    return std::exp(-omega * t) * (1 + omega * t);  // critically damped (and beyond, approximately)
  };
  // Step through time; the last moment the spring is outside the band.
  const double dt = 0.001;
  double last = 0;
  for (double t = 0; t < 10 * spring.response; t += dt)
    if (std::abs(distance(t)) > 0.005) last = t + dt;
  return last;
}

int motionMs(double seconds, bool still) {
  if (still || seconds <= 0) return 0;
  return static_cast<int>(std::lround(seconds * 1000));
}

int keyedMotionMs(Spring spring, const std::optional<QString>& shown, const QString& now, bool still) {
  if (!shown || *shown == now) return 0;
  return motionMs(spring, still);
}

PaneSlide paneSlide(int direction, double width) {
  if (direction > 0) return {width, -width};
  if (direction < 0) return {-width, width};
  return {};
}

}  // namespace panel::views
