#include "shared/stats/pickups.h"

#include <algorithm>
#include <limits>

namespace shared::stats {
namespace {

// Pauses (seconds) longer than these open a new session: the lock screen
// coming back, the same app again, any other app.
constexpr double kLockGap = 5;
constexpr double kSameAppGap = 3;
constexpr double kOtherAppGap = 45;

// A session of nothing but system screens counts only with this much time on
// the lock screen (seconds): the user looked at the phone.
constexpr double kLockLooked = 3;

// A use shorter than this (ms) was not what the phone was picked up for.
constexpr double kFirstAppMin = 5000;
// A camera use this short (ms) was the camera opened by a swipe on the lock
// screen by mistake; the camera is then not the first app of the session.
constexpr double kShortCamera = 50;

// What the pass needs to know of a key, found once per key: a pass over a
// year of uses meets a few hundred keys a hundred thousand times.
struct KeyInfo {
  bool system = false;
  bool lock = false;
  bool camera = false;
  bool never_first = false;  // a screen that comes up by itself
};

class KeyInfos {
 public:
  explicit KeyInfos(const Lookup& lookup) : lookup_(lookup) {}
  const KeyInfo& operator()(const AppKey& key) {
    const auto [at, fresh] = known_.find_or_insert(key, [] { return KeyInfo{}; });
    KeyInfo& info = known_.at(at).second;
    if (fresh) {
      info.system = lookup_.is_system(key);
      info.lock = key == kLockScreenKey;
      info.camera = key == kCameraKey;
      info.never_first = key == kCallScreenKey || key == kAlarmKey;
    }
    return info;
  }

 private:
  const Lookup& lookup_;
  OrderedMap<AppKey, KeyInfo> known_;
};

// One session, taken in use by use.
class Session {
 public:
  void start(double at) {
    start_ = at;
    only_system_ = true;
    lock_ms_ = 0;
    short_camera_ = false;
    first_ = nullptr;
  }

  void add(const Use& use, const KeyInfo& info) {
    only_system_ = only_system_ && info.system;
    if (info.lock) lock_ms_ += use.end - use.start;
    if (first_ != nullptr) return;
    // The first app: a use long enough to be why the phone was picked up,
    // not a system screen, not a screen that comes up by itself, and not the
    // camera once a swipe on the lock screen opened it by mistake.
    if (info.camera && use.end - use.start < kShortCamera) short_camera_ = true;
    if (info.system || info.never_first || (info.camera && short_camera_)) return;
    if (!(use.start < use.end) || use.end - use.start < kFirstAppMin) return;
    first_ = &use.key;
  }

  // Adds the session to `out` when it starts in the window and is a pickup.
  void decide(double window_start, double window_end, Pickups& out) const {
    if (!(start_ >= window_start && start_ < window_end)) return;
    if (only_system_ && lock_ms_ / 1000 < kLockLooked) return;
    out.starts.push_back(start_);
    if (first_ != nullptr) {
      const std::size_t at = out.per_app.find_or_insert(*first_, [] { return std::uint32_t{0}; }).first;
      ++out.per_app.at(at).second;
      out.firsts.emplace_back(*first_);
    } else {
      out.firsts.emplace_back(std::nullopt);
    }
    ++out.count;
  }

 private:
  double start_ = 0;
  bool only_system_ = true;
  double lock_ms_ = 0;
  bool short_camera_ = false;
  const AppKey* first_ = nullptr;
};

}  // namespace

double lock_seconds(std::span<const Use> session) {
  double ms = 0;
  for (const Use& use : session) {
    if (use.key == kLockScreenKey) ms += use.end - use.start;
  }
  return ms;
}

Pickups pickups(std::span<const Use> uses, const Lookup& lookup, double window_start, double window_end) {
  Pickups out;
  KeyInfos infos(lookup);
  Session session;
  // last_end is the largest end of all earlier uses, so a use that overlaps
  // an earlier long one has a negative pause.
  double last_end = -std::numeric_limits<double>::infinity();
  const AppKey* last_app = nullptr;
  // Whether the running session starts in the window: only then are its
  // uses looked at (a day's window over a year's list skips the rest).
  bool counting = false;
  for (std::size_t i = 0; i < uses.size(); ++i) {
    const Use& use = uses[i];
    const double gap = (use.start - last_end) / 1000;
    const double threshold = use.key == kLockScreenKey                        ? kLockGap
                             : last_app != nullptr && use.key == *last_app ? kSameAppGap
                                                                           : kOtherAppGap;
    if (i == 0 || gap > threshold) {
      if (counting) session.decide(window_start, window_end, out);
      // The list is sorted by start: no later session starts in the window.
      if (use.start >= window_end) return out;
      counting = use.start >= window_start;
      session.start(use.start);
    }
    if (counting) session.add(use, infos(use.key));
    if (use.end >= last_end) {
      last_end = use.end;
      last_app = &use.key;
    }
  }
  if (counting) session.decide(window_start, window_end, out);
  return out;
}

std::vector<double> Pickups::starts_for(std::span<const std::string> keys) const {
  if (keys.empty()) return starts;
  std::vector<double> out;
  for (std::size_t i = 0; i < starts.size() && i < firsts.size(); ++i) {
    const std::optional<AppKey>& first = firsts[i];
    if (!first) continue;
    if (std::any_of(keys.begin(), keys.end(), [&first](const std::string& key) { return *first == key; })) {
      out.push_back(starts[i]);
    }
  }
  return out;
}

}  // namespace shared::stats
