#include "Panel/testing/qt_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QtGlobal>
#include <cstring>

namespace panel::testing {

bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeout.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

void drainEvents() {
  for (int i = 0; i < 8; ++i) QCoreApplication::sendPostedEvents();
}

namespace {
QMutex g_mutex;
QStringList g_lines;
QtMessageHandler g_previous = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtCriticalMsg && context.category && std::strcmp(context.category, "com.larkspin.dwellbook.panel") == 0) {
    QMutexLocker lock(&g_mutex);
    g_lines.push_back(message);
    return;
  }
  if (g_previous) g_previous(type, context, message);
}
}  // namespace

PanelLogCapture::PanelLogCapture() {
  QMutexLocker lock(&g_mutex);
  g_lines.clear();
  g_previous = qInstallMessageHandler(capture);
}

PanelLogCapture::~PanelLogCapture() { qInstallMessageHandler(g_previous); }

QStringList PanelLogCapture::lines() const {
  QMutexLocker lock(&g_mutex);
  return g_lines;
}

}  // namespace panel::testing
