/*
 * Both handlers here chain to Qt's message handler that was installed before them. The one
 * installed once turns warnings from QML and Qt Quick into GoogleTest failures, or counts them
 * when no test runs, and passes every message on. PanelLogCapture swaps in a handler that keeps
 * the panel's critical lines for its lifetime. spinUntil and drainEvents run the main thread's
 * queued work for tests.
 */
#include "Panel/testing/qt_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QtGlobal>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include <gtest/gtest.h>

namespace panel::testing {

bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    // The limit is checked only between rounds, so a wait can overrun it by up to one 5 ms round
    // of processEvents.
    if (timer.elapsed() > timeout.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

void drainEvents() {
  // It runs a fixed eight rounds, so work posted by delivered events a few levels deep runs too.
  // It never waits for new events to arrive.
  for (int i = 0; i < 8; ++i) QCoreApplication::sendPostedEvents();
}

namespace {

std::atomic<int> g_qmlWarningsOutsideTests{0};
QtMessageHandler g_beforeQmlCheck = nullptr;

// A message of the QML engine or of Qt Quick: the engine names the document
// it comes from as the message's file ("qrc:/qt/qml/.../CategoriesList.qml"),
// or starts the text with "<Unknown File>" when it has none; scripts log
// under "qml" and "js", Qt's QML and Quick code under "qt.qml..." and
// "qt.quick..." or with the class name first ("QQmlComponent: ...").
bool fromQml(const QMessageLogContext& context, const QString& message) {
  // A missing category or file is read as empty, so the comparisons below need no null checks.
  const std::string_view category = context.category ? context.category : "";
  const std::string_view file = context.file ? context.file : "";
  return category == "qml" || category == "js" || category.starts_with("qt.qml") || category.starts_with("qt.quick") ||
         file.ends_with(".qml") || file.ends_with(".js") || file.ends_with(".mjs") ||
         message.startsWith(u"<Unknown File>") || message.startsWith(u"QQml") || message.startsWith(u"QQuick");
}

void failOnQmlWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // Debug and info messages pass. ADD_FAILURE needs a running test to mark, so a warning between
  // tests is counted for exitStatusWithQmlWarnings instead.
  if (type != QtDebugMsg && type != QtInfoMsg && fromQml(context, message)) {
    if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr) {
      ADD_FAILURE() << "QML warning: " << message.toStdString();
    } else {
      ++g_qmlWarningsOutsideTests;
    }
  }
  if (g_beforeQmlCheck) g_beforeQmlCheck(type, context, message);
}

}  // namespace

void failTestsOnQmlWarnings() { g_beforeQmlCheck = qInstallMessageHandler(failOnQmlWarnings); }

void keepQmlCacheBesideTheBinary() {
  std::error_code error;
  const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", error);
  // /proc/self/exe exists on Linux. Where it cannot be read, the cache stays where Qt puts it by
  // default.
  if (error) return;
  setenv("QML_DISK_CACHE_PATH", (binary.parent_path() / "qmlcache").c_str(), 0);
}

int exitStatusWithQmlWarnings(int runAllTests) {
  const int outside = g_qmlWarningsOutsideTests.load();
  if (outside == 0) return runAllTests;
  std::fprintf(stderr, "%d QML warning(s) came while no test ran (printed above)\n", outside);
  return 1;
}

namespace {
QMutex g_mutex;
QStringList g_lines;
QtMessageHandler g_previous = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // Only critical messages of the panel's own category are kept, and they are not forwarded, so
  // they do not print. Everything else goes on to the handler that was there before.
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
  // Clearing here means lines() holds only what came while this capture lived.
  g_lines.clear();
  g_previous = qInstallMessageHandler(capture);
}

PanelLogCapture::~PanelLogCapture() { qInstallMessageHandler(g_previous); }

QStringList PanelLogCapture::lines() const {
  QMutexLocker lock(&g_mutex);
  return g_lines;
}

}  // namespace panel::testing
