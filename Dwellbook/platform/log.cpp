/*
 * Writes log lines to standard error and carries Qt's own messages into a Logger. Qt's handler is
 * a plain function, so the route in force is kept in an atomic pointer. Each QtMessageRoute swaps
 * its own logger into that pointer on construction and puts the previous one back on destruction.
 */
#include "Dwellbook/platform/log.h"

#include <QString>
#include <atomic>
#include <cstdio>
#include <string>

namespace dwellbook::platform {

void StderrLogSink::write(LogLevel level, std::string_view category, std::string_view message) {
  // The whole line, for example "dwellbook[panel] error: cloud: offline", is built before the lock
  // is taken, so only the write and flush are serialized.
  std::string line = "dwellbook[";
  line.append(category);
  line.append(level == LogLevel::kError ? "] error: " : "] ");
  line.append(message);
  line.push_back('\n');
  std::lock_guard lock(mutex_);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

namespace {

// The route in force; Qt calls the handler from any thread.
std::atomic<const Logger*> route{nullptr};

void routeMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  const Logger* logger = route.load();
  // Debug messages are dropped, and with no route in force nothing is logged.
  if (logger == nullptr || type == QtDebugMsg) return;
  const QByteArray text = message.toUtf8();
  const std::string_view line(text.constData(), static_cast<std::size_t>(text.size()));
  // Info goes at the default level; warnings, critical and fatal messages go at error level.
  if (type == QtInfoMsg) logger->info(line);
  else logger->error(line);
}

}  // namespace

QtMessageRoute::QtMessageRoute(LogSink& sink, std::string category)
    : logger_(sink, std::move(category)) {
  // Saving the previous logger and handler is what lets routes nest, but only if routes are
  // destroyed in reverse order of construction.
  previousLogger_ = route.exchange(&logger_);
  previous_ = qInstallMessageHandler(routeMessage);
}

QtMessageRoute::~QtMessageRoute() {
  qInstallMessageHandler(previous_);
  route.store(previousLogger_);
}

}  // namespace dwellbook::platform
