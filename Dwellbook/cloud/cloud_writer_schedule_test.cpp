// When rounds run: start, the hourly timer, the minute after new data,
// retries, sync-now, and the coalescing of requests during a round.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QSignalSpy>

#include "Dwellbook/cloud/cloud_writer.h"
#include "Dwellbook/cloud/testing/writer_rig.h"
#include "Dwellbook/platform/settings_keys.h"

namespace dwellbook::cloud {
namespace {

using namespace std::chrono_literals;
using testing::WriterRig;
namespace keys = platform::keys;
using Call = testing::ControlledDatabase::Call;

TEST(CloudWriterScheduleTest, FirstLaunchSendsEverythingAgainAndRoundsStartAfter10sThenHourly) {
  WriterRig rig;
  rig.writer->start();
  ASSERT_TRUE(rig.waitUntil([&] { return rig.kit.resets() == 1; }));
  EXPECT_EQ(rig.settings->text(keys::kCloudEnvironment), "production");
  EXPECT_FALSE(rig.settings->flag(keys::kCloudZoneReady));
  EXPECT_EQ(rig.settings->number(keys::kCloudHeartbeat), 0.0);
  EXPECT_EQ(rig.writer->statusLine(), CloudWriter::kWaiting);

  rig.clock.advance(9999ms);
  EXPECT_EQ(rig.rounds, 0);
  rig.clock.advance(1ms);
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.rounds, 1);
  rig.clock.advance(3600s - 10s - 1ms);
  EXPECT_EQ(rig.rounds, 1);
  rig.clock.advance(1ms);
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.rounds, 2);
  rig.clock.advance(3600s);
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.rounds, 3);
}

TEST(CloudWriterScheduleTest, LaterLaunchKeepsTheUploadState) {
  WriterRig rig;
  std::filesystem::create_directories(rig.zone());
  rig.settings->setValue(keys::kCloudEnvironment, "production");
  rig.settings->setValue(keys::kCloudZoneReady, true);
  rig.settings->setValue(keys::kCloudHeartbeat, 1741340000.5);
  rig.writer->start();
  rig.clock.advance(10s);
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.kit.resets(), 0);
  EXPECT_EQ(rig.db->calls(Call::kSaveZone), 0);  // known to exist
  EXPECT_EQ(rig.settings->number(keys::kCloudHeartbeat), 1741340000.5);
}

TEST(CloudWriterScheduleTest, SoonWaitsForTheMinuteSinceTheLastRoundBegan) {
  WriterRig rig;
  // No round yet: at once.
  rig.writer->scheduleSoon();
  EXPECT_EQ(rig.clock.nextDue(), 0ms);
  rig.clock.advance(0ms);
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.rounds, 1);
  EXPECT_FALSE(rig.writer->hasPendingRound());

  // 20 s after that round began: 40 s. A second call, even one that would ask
  // for an earlier time, changes nothing.
  rig.clock.advance(20s);
  rig.writer->scheduleSoon();
  EXPECT_EQ(rig.clock.nextDue(), 40s);
  rig.clock.advance(30s);
  rig.writer->scheduleSoon();
  EXPECT_EQ(rig.clock.nextDue(), 10s);
  EXPECT_EQ(rig.clock.pendingTimers(), 1u);
  rig.clock.advance(10s);
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.rounds, 2);

  // 90 s after the last round began: at once.
  rig.clock.advance(90s);
  rig.writer->scheduleSoon();
  EXPECT_EQ(rig.clock.nextDue(), 0ms);
}

TEST(CloudWriterScheduleTest, RequestsDuringARoundMakeExactlyOneMoreRound) {
  WriterRig rig;
  rig.db->setLatency(5s);  // the account query holds the round
  rig.writer->requestRound();
  ASSERT_TRUE(rig.writer->isRunning());
  rig.clock.advance(3s);
  for (int i = 0; i < 3; ++i) rig.writer->requestRound();
  EXPECT_EQ(rig.rounds, 1);

  // The first round ends after its answers; the one more begins at once.
  ASSERT_TRUE(rig.waitUntil([&] {
    rig.clock.advance(1s);
    return rig.rounds == 2;
  }));
  // lastRound was set again when it began (at least 15 s after the first
  // began): the delayed round comes about a minute from now.
  rig.writer->scheduleSoon();
  EXPECT_GT(rig.clock.nextDue(), 58s);
  EXPECT_LE(rig.clock.nextDue(), 60s);
  ASSERT_TRUE(rig.waitUntil([&] {
    rig.clock.advance(1s);
    return !rig.writer->isRunning();
  }));
  EXPECT_EQ(rig.rounds, 2);
}

TEST(CloudWriterScheduleTest, OneRetryAtATimeAndAnotherOnceItsRoundBegan) {
  WriterRig rig;
  rig.db->failNext(Call::kAccountStatus, {0, "offline"}, 3);
  ASSERT_TRUE(rig.round());
  ASSERT_TRUE(rig.round());
  EXPECT_EQ(rig.writer->statusLine(), CloudWriter::kOffline);
  EXPECT_EQ(rig.clock.pendingTimers(), 1u);  // two failures, one retry
  EXPECT_EQ(rig.clock.nextDue(), 300s);       // the first one's time stands

  rig.clock.advance(300s);
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.rounds, 3);
  EXPECT_TRUE(rig.writer->hasPendingRetry());  // that round failed too: the next retry
  rig.clock.advance(300s);
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.rounds, 4);
  EXPECT_FALSE(rig.writer->hasPendingRetry());
  EXPECT_EQ(rig.writer->statusLine().left(20), "iCloud: up to date (");
}

TEST(CloudWriterScheduleTest, SyncNowDropsTheDelayedRoundAndAsksTwice) {
  WriterRig rig;
  ASSERT_TRUE(rig.round());
  rig.clock.advance(10s);
  rig.writer->scheduleSoon();  // 50 s away
  ASSERT_TRUE(rig.writer->hasPendingRound());
  rig.writer->syncNow();
  EXPECT_FALSE(rig.writer->hasPendingRound());
  ASSERT_TRUE(rig.settle());
  // The first request starts a round; the second arrives while it runs.
  EXPECT_EQ(rig.rounds, 3);
  EXPECT_EQ(rig.clock.pendingTimers(), 0u);

  // Without a delayed round: one request.
  rig.writer->syncNow();
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.rounds, 4);
}

TEST(CloudWriterScheduleTest, StatusNotifiesOnlyRealChanges) {
  WriterRig rig;
  QSignalSpy spy(rig.writer.get(), &CloudWriter::statusLineChanged);
  ASSERT_TRUE(rig.round());
  ASSERT_TRUE(rig.round());  // the same minute: the same text
  ASSERT_EQ(spy.count(), 1);
  const QDateTime start = QDateTime::fromSecsSinceEpoch(platform::testing::ManualClock::kDefaultStartS);
  EXPECT_EQ(spy.at(0).at(0).toString(),
            "iCloud: up to date (" + QLocale::c().toString(start.time(), QLocale::ShortFormat) + ")");
  rig.clock.advance(60s);
  ASSERT_TRUE(rig.round());
  EXPECT_EQ(spy.count(), 2);
}

TEST(CloudWriterScheduleTest, MacIdIsMadeOnceAndKept) {
  WriterRig rig;
  const QString id = rig.writer->macID();
  EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$").match(id).hasMatch()) << id.toStdString();
  EXPECT_EQ(rig.settings->text(keys::kCloudMacId), id);
  EXPECT_EQ(rig.writer->macID(), id);
}

}  // namespace
}  // namespace dwellbook::cloud
