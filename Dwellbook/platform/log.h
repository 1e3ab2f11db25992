// The log seam. Lines go to a `LogSink` with a category ("panel" for the
// shell and cloud sync) and one of two levels; on this machine the sink is
// standard error, in tests a recorder (platform/testing/recording_log.h).
#pragma once

#include <QtCore/qlogging.h>
#include <mutex>
#include <string>
#include <string_view>

namespace dwellbook::platform {

enum class LogLevel {
  kDefault,  // what happened, for the record
  kError,    // something failed
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  // Takes one line (no line break); may be called from any thread.
  virtual void write(LogLevel level, std::string_view category, std::string_view message) = 0;
};

// "dwellbook[panel] error: cloud: offline" lines on standard error.
class StderrLogSink final : public LogSink {
 public:
  void write(LogLevel level, std::string_view category, std::string_view message) override;

 private:
  std::mutex mutex_;  // keeps lines of different threads whole
};

// A category's writer: Logger(sink, "panel").info("cloud: uploaded 3 records").
class Logger {
 public:
  Logger(LogSink& sink, std::string category) : sink_(&sink), category_(std::move(category)) {}

  void info(std::string_view message) const { sink_->write(LogLevel::kDefault, category_, message); }
  void error(std::string_view message) const { sink_->write(LogLevel::kError, category_, message); }
  const std::string& category() const { return category_; }

 private:
  LogSink* sink_;
  std::string category_;
};

// Qt's own messages (the panel's QML and its core's category among them) as
// lines of `category` in `sink` while the route exists, instead of Qt's
// default output: warnings and worse at error level, info at the default
// level; debug messages are dropped. Routes nest: the one before comes back
// when a route goes.
class QtMessageRoute {
 public:
  QtMessageRoute(LogSink& sink, std::string category);
  ~QtMessageRoute();
  QtMessageRoute(const QtMessageRoute&) = delete;
  QtMessageRoute& operator=(const QtMessageRoute&) = delete;

 private:
  QtMessageHandler previous_;
  const Logger* previousLogger_;
  Logger logger_;
};

}  // namespace dwellbook::platform
