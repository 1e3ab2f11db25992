#include "Dwellbook/platform/log.h"

#include <cstdio>
#include <string>

namespace dwellbook::platform {

void StderrLogSink::write(LogLevel level, std::string_view category, std::string_view message) {
  std::string line = "dwellbook[";
  line.append(category);
  line.append(level == LogLevel::kError ? "] error: " : "] ");
  line.append(message);
  line.push_back('\n');
  std::lock_guard lock(mutex_);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace dwellbook::platform
