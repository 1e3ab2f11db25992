/*
 * Turns SIGTERM and SIGINT into an orderly quit on the Qt event loop. blockQuitSignals masks both
 * so they stay pending instead of ending the process, and quitSignalPending reports one that
 * arrived in the meantime. watchQuitSignals reads them through a signalfd and calls the quit
 * callback from the event loop. endProcessAfter bounds the teardown from a detached thread.
 * pthread_sigmask masks only the calling thread and new threads inherit its mask, so blocking
 * belongs before other threads start.
 */
#include "Dwellbook/app/quit_signals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <string>
#include <thread>

#include "Dwellbook/platform/log.h"

namespace dwellbook::app {

namespace {

sigset_t quitSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

void blockQuitSignals() {
  const sigset_t set = quitSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool quitSignalPending() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  return sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1;
}

QObject* watchQuitSignals(std::function<void()> quit, QObject* parent) {
  const sigset_t set = quitSignals();
  const int fd = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  if (fd < 0) return nullptr;
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, parent);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd, quit = std::move(quit)] {
    signalfd_siginfo info;
    // Reads every queued siginfo so the nonblocking descriptor stops reporting readable; several
    // signals still lead to a single quit call.
    while (read(fd, &info, sizeof info) == sizeof info) {
    }
    quit();
  });
  // The descriptor is closed when the notifier that watches it is destroyed.
  QObject::connect(notifier, &QObject::destroyed, [fd] { close(fd); });
  return notifier;
}

void endProcessAfter(std::chrono::milliseconds bound, int status) {
  // A thread of its own, not a timer of the clock: the main thread is the
  // one that may be waiting, and the event loop has ended.
  std::thread([bound, status] {
    // Past the bound, ::_exit ends the process without running destructors or atexit handlers.
    std::this_thread::sleep_for(bound);
    platform::StderrLogSink sink;
    platform::Logger(sink, "panel").error("quit: still taking down after " + std::to_string(bound.count()) +
                                          " ms (work waiting on the history?); ending without it");
    ::_exit(status);
  }).detach();
}

}  // namespace dwellbook::app
