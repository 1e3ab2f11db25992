// SIGTERM and SIGINT end the application the way "Quit Dwellbook" does: the
// event loop returns and everything is taken down in order. The signals are
// blocked in every thread and read from a descriptor on the main thread.
//
// Taking down in order waits for the work under way on other threads (a
// collect tick, the panel's requests, a cloud round, the web server's): each
// may be waiting on a history another program holds, and a relaunched
// instance waits for this one to end. So the quit is bounded: what must
// outlive the process is saved first (the settings), and past the bound the
// process ends without the rest. Nothing is lost by that: SQLite rolls back
// a transaction a process left open, and every file the application writes
// goes to a temporary sibling renamed into place, so none is left half
// written; what a tick did not collect is collected at the next launch.
#pragma once

#include <QObject>
#include <chrono>
#include <functional>

namespace dwellbook::app {

// Blocks the two signals in the calling thread and in every thread it starts
// afterwards; call first thing in main.
void blockQuitSignals();

// Whether either signal has arrived and waits, blocked, to be read: a wait
// before the event loop runs (a relaunch waiting for the old instance) ends
// early on it.
bool quitSignalPending();

// Runs `quit` on the main thread when either signal arrives. Null when the
// descriptor cannot be made (the signals then stay blocked).
QObject* watchQuitSignals(std::function<void()> quit, QObject* parent);

// How long the taking down may last. A quit without anything held takes well
// under a second (about one under the sanitizers on a loaded machine); a
// tick that meets a held history gives up within a couple of seconds.
inline constexpr std::chrono::seconds kQuitBound{5};

// Ends the process with `status` once `bound` has passed, whatever it is
// doing then (logged). Call once the event loop has returned and what must
// outlive the process is saved; the process ending sooner ends the wait.
void endProcessAfter(std::chrono::milliseconds bound, int status);

}  // namespace dwellbook::app
