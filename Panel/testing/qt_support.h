// Test support for Qt: running the event loop until something holds, and
// catching the panel's log lines.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <ostream>

namespace panel::testing {

// Runs queued work on the main thread until `done` holds or `timeout`
// passes; returns whether it holds.
bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Runs every call queued on the main thread, and those they queue, a few
// rounds deep.
void drainEvents();

// Collects the panel's error-level log lines while it lives.
class PanelLogCapture {
 public:
  PanelLogCapture();
  ~PanelLogCapture();
  QStringList lines() const;
};

}  // namespace panel::testing

// GoogleTest prints texts as text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
