// Handing work back to the main thread from a worker.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

namespace panel {

// Queues `fn` on the main thread's event loop; it runs only if `guard` still
// exists then. Safe to call from any thread: the guard is only looked at on
// the main thread.
void runOnMainThread(QPointer<QObject> guard, std::function<void()> fn);

}  // namespace panel
