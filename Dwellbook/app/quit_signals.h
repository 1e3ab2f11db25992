// SIGTERM and SIGINT end the application the way "Quit Dwellbook" does: the
// event loop returns and everything is taken down in order. The signals are
// blocked in every thread and read from a descriptor on the main thread.
#pragma once

#include <QObject>
#include <functional>

namespace dwellbook::app {

// Blocks the two signals in the calling thread and in every thread it starts
// afterwards; call first thing in main.
void blockQuitSignals();

// Runs `quit` on the main thread when either signal arrives. Null when the
// descriptor cannot be made (the signals then stay blocked).
QObject* watchQuitSignals(std::function<void()> quit, QObject* parent);

}  // namespace dwellbook::app
