#include "Panel/core/main_thread.h"

#include <QCoreApplication>

namespace panel {

void runOnMainThread(QPointer<QObject> guard, std::function<void()> fn) {
  // The application object lives as long as the event loop that runs this,
  // so it is a receiver that cannot go away under the queued call.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [guard = std::move(guard), fn = std::move(fn)] {
        if (guard) fn();
      },
      Qt::QueuedConnection);
}

}  // namespace panel
