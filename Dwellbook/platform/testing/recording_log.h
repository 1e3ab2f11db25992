// A log sink that keeps every line, for tests that check what was logged.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Dwellbook/platform/log.h"

namespace dwellbook::platform::testing {

struct LogLine {
  LogLevel level;
  std::string category;
  std::string message;
  friend bool operator==(const LogLine&, const LogLine&) = default;
};

class RecordingLogSink final : public LogSink {
 public:
  void write(LogLevel level, std::string_view category, std::string_view message) override;

  std::vector<LogLine> lines() const;
  // The messages of one level, in order.
  std::vector<std::string> messages(LogLevel level) const;
  // Whether some message of any level equals `message`.
  bool contains(const std::string& message) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
};

}  // namespace dwellbook::platform::testing
