// Qt's own messages reach the shell's log as its lines while a route exists.
#include "Dwellbook/platform/log.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>

#include "Dwellbook/platform/testing/recording_log.h"

namespace dwellbook::platform {
namespace {

// A category of its own shows that messages from any logging category are routed, not only the
// default one.
Q_LOGGING_CATEGORY(someCategory, "test.some")

TEST(QtMessageRoute, QtsMessagesBecomeLinesOfTheCategoryUntilTheRouteGoes) {
  testing::RecordingLogSink sink;
  {
    QtMessageRoute route(sink, "panel");
    qWarning("panel root: %s", "no such file");
    qCCritical(someCategory, "view model: %s", "bad");
    qInfo("said");
    // Debug messages are dropped, so "noise" is missing from the expected lines.
    qDebug("noise");
  }
  // The route's destructor has put the previous handler back, so this warning never reaches
  // `sink`.
  qWarning("after the route");
  EXPECT_EQ(sink.lines(), (std::vector<testing::LogLine>{
                              {LogLevel::kError, "panel", "panel root: no such file"},
                              {LogLevel::kError, "panel", "view model: bad"},
                              {LogLevel::kDefault, "panel", "said"},
                          }));
}

TEST(QtMessageRoute, RoutesNest) {
  testing::RecordingLogSink outer;
  testing::RecordingLogSink inner;
  QtMessageRoute first(outer, "panel");
  {
    // While the inner route lives, it alone receives Qt's messages; the outer sink gets nothing of
    // "inner".
    QtMessageRoute second(inner, "claude");
    qWarning("inner");
  }
  // Once the inner route is gone, the outer route's logger is back in force.
  qWarning("outer");
  EXPECT_EQ(inner.messages(LogLevel::kError), (std::vector<std::string>{"inner"}));
  EXPECT_EQ(outer.messages(LogLevel::kError), (std::vector<std::string>{"outer"}));
}

}  // namespace
}  // namespace dwellbook::platform
