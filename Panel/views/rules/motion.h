// The panel's one easing definition. Springs are given as a response (the
// period of the undamped spring, in seconds) and a damping fraction; Qt
// Quick animates them as one eased move whose length is the time the spring
// needs to settle. The still switch turns every animation into an instant
// change, so pictures show final states.
#pragma once

#include <QString>
#include <optional>

namespace panel::views {

struct Spring {
  double response = 0;  // seconds
  double damping = 1;   // fraction of critical damping
};

// The named motions of the screens.
namespace motion {
inline constexpr Spring segmented{0.32, 0.82};    // the picker's capsule
inline constexpr Spring banner{0.3, 0.85};        // the dashboard banner comes and goes
inline constexpr Spring rangeLabel{0.25, 0.85};   // the period's name changes
inline constexpr Spring categories{0.25, 0.85};   // rows move between lists
inline constexpr Spring tableToggle{0.25, 0.85};  // chart and table swap
inline constexpr Spring body{0.35, 0.85};         // a new period or new figures
inline constexpr Spring chartGrow{0.6, 0.85};     // a chart's bars grow in when it first appears
inline constexpr Spring setup{0.3, 0.85};         // a setup step changes status
inline constexpr double rootFade = 0.35;          // the preparing sheet, ease-out
inline constexpr double updatedLine = 0.15;       // refreshing starts or stops, ease-out
inline constexpr double progress = 0.45;          // the progress fill, linear
inline constexpr double sliding = 1.1;            // the unknown-progress glide, each way
inline constexpr double crossFade = 0.2;          // a text fading into the next
inline constexpr double chartHover = 0.12;        // a chart's tip and hovered bar, ease-out
}  // namespace motion

// Seconds until a spring released from rest stays within 0.5% of its
// target (the point where the eye sees it settled). Zero for a response of
// zero or less.
double settleSeconds(Spring spring);

// Milliseconds of a motion as the views run it: 0 while `still`.
int motionMs(double seconds, bool still);
inline int motionMs(Spring spring, bool still) { return motionMs(settleSeconds(spring), still); }

// Milliseconds of a spring keyed on a value, for the changes that come with
// a new value: the spring when `shown` (the key drawn before) differs from
// `now`; 0 for the first drawing (nothing shown before), for a change that
// keeps the key (a refresh with the same figures) and while `still`.
int keyedMotionMs(Spring spring, const std::optional<QString>& shown, const QString& now, bool still);

// Where the period pane's stacks start and end when the period changes,
// relative to their place: a step forward brings the new stack in from the
// trailing edge and sends the old one out through the leading edge, a step
// back the other way round; after a pick (direction 0) both stay in place
// and only fade.
struct PaneSlide {
  double enterFrom = 0;
  double leaveTo = 0;
  friend bool operator==(const PaneSlide&, const PaneSlide&) = default;
};
PaneSlide paneSlide(int direction, double width);

}  // namespace panel::views
