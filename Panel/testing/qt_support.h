// Test support for Qt: running the event loop until something holds, failing
// tests on QML warnings, and catching the panel's log lines.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <ostream>

namespace panel::testing {

// How long a test waits for a state before it fails. Waits return as soon as
// their state holds: the limit only bounds a failure, and is long enough for
// a loaded machine running several suites at once under the sanitizers.
inline constexpr std::chrono::milliseconds kPatience = std::chrono::seconds(60);
inline constexpr int kPatienceMs = static_cast<int>(kPatience.count());

// Runs queued work on the main thread until `done` holds or `timeout`
// passes; returns whether it holds.
bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kPatience);
// Runs every call queued on the main thread, and those they queue, a few
// rounds deep.
void drainEvents();

// Makes every QML warning fail the test under way: a binding that cannot
// assign its value, a property or type that is not there, a script error,
// console.warn and console.error. Qt only prints these and goes on, so a
// test would pass beside them. Every message still reaches the handler
// installed before. Called once in a test binary's main, once the
// application object is made.
void failTestsOnQmlWarnings();
// QML's cache of compiled files goes beside the test binary instead of into
// the home's caches (~/.cache/<application>/qmlcache), which a test run
// leaves as it found them. Called in a test binary's main before the
// application object is made; a QML_DISK_CACHE_PATH already set stays.
void keepQmlCacheBesideTheBinary();
// The binary's exit status: RUN_ALL_TESTS's, or 1 when a QML warning came
// while no test ran (while a test suite was set up, say).
int exitStatusWithQmlWarnings(int runAllTests);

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
