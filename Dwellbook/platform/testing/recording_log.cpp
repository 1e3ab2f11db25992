/*
 * Collects every logged line under one mutex, so code on any thread can write while a test reads
 * copies back, filtered by level or searched by exact message text.
 */
#include "Dwellbook/platform/testing/recording_log.h"

#include <algorithm>

namespace dwellbook::platform::testing {

void RecordingLogSink::write(LogLevel level, std::string_view category, std::string_view message) {
  std::lock_guard lock(mutex_);
  // The category and message views are copied into strings because the sink keeps them past the
  // call.
  lines_.push_back({level, std::string(category), std::string(message)});
}

std::vector<LogLine> RecordingLogSink::lines() const {
  std::lock_guard lock(mutex_);
  // Returns a copy taken under the lock, so callers iterate it without holding the mutex.
  return lines_;
}

std::vector<std::string> RecordingLogSink::messages(LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& line : lines_) {
    if (line.level == level) out.push_back(line.message);
  }
  return out;
}

bool RecordingLogSink::contains(const std::string& message) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.message == message; });
}

void RecordingLogSink::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace dwellbook::platform::testing
