/*
 * Tests ClaudeConnect in a temporary fixture. ConnectRig supplies in-memory settings, a recording
 * log, alerts that answer with a preset index and a recording launcher. installHost writes a
 * desktop entry into the rig's applications folder so the host can be found. The tests cover a
 * missing host, failing builds, archives opened through the entry's Exec line, a host program from
 * the settings started for real, a host that cannot start, and the PNG rendering of icons.
 */
#include "Dwellbook/connect/claude_connect.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <fstream>

#include "Dwellbook/connect/icon_png.h"
#include "Dwellbook/connect/launcher.h"
#include "Dwellbook/connect/testing/extension_fixture.h"
#include "Dwellbook/connect/testing/recording_alerts.h"
#include "Dwellbook/platform/settings_keys.h"
#include "Dwellbook/platform/testing/memory_settings_store.h"
#include "Dwellbook/platform/testing/recording_log.h"
#include "util/atomic_file.h"

namespace dwellbook::connect {
namespace {

namespace fs = std::filesystem;
using platform::LogLevel;
using platform::testing::LogLine;

struct ConnectRig {
  testing::ExtensionFixture fx;
  std::unique_ptr<platform::Settings> settings = platform::testing::memorySettings();
  platform::testing::RecordingLogSink log;
  testing::RecordingAlerts alerts;
  testing::RecordingLauncher recorder;
  // Declared after fx, so fx.tmp already exists when this member is initialised.
  fs::path applications = fx.tmp / "applications";

  ConnectRig() { fs::create_directories(applications); }

  // The launcher is a parameter so a test can choose the recorder or a real DesktopLauncher.
  ClaudeConnect connect(Launcher& launcher) {
    return ClaudeConnect({*settings, platform::Logger(log, "claude"), alerts, launcher},
                         {.extension = fx.sources,
                          .downloadPage = QUrl("https://host.example/download"),
                          .applicationDirs = {QString::fromStdString(applications.string())}});
  }
  // Writes a minimal entry whose Exec line is the given text.
  void installHost(const std::string& exec) const {
    std::ofstream(applications / "com.anthropic.claudefordesktop.desktop")
        << "[Desktop Entry]\nType=Application\nName=Claude\nExec=" << exec << "\n";
  }
};

TEST(ClaudeConnect, WithoutTheHostOffersItsDownloadPage) {
  const Alert notInstalled{"Claude for Mac isn't installed",
                           "Install Claude for Mac, then choose Connect to Claude again.",
                           {"Download Claude", "Cancel"}};
  // Answer 1 is Cancel and opens nothing; answer 0 opens the download page once.
  for (const int answer : {1, 0}) {
    ConnectRig rig;
    rig.alerts.answer = answer;
    rig.connect(rig.recorder).connect();
    EXPECT_EQ(rig.alerts.shown, (std::vector<Alert>{notInstalled}));
    EXPECT_EQ(rig.recorder.opened.size(), answer == 0 ? 1u : 0u);
    if (answer == 0) {
      EXPECT_EQ(rig.recorder.opened.front(), QUrl("https://host.example/download"));
    }
    EXPECT_TRUE(rig.recorder.started.empty());
    EXPECT_TRUE(rig.log.lines().empty());
    // Without a host, no archive work begins, so no temporary folder appears.
    EXPECT_TRUE(rig.fx.tempNames().empty());
  }
}

TEST(ClaudeConnect, AMissingServerIsShownAndLoggedAndWritesNothing) {
  ConnectRig rig;
  rig.installHost("claude %u");
  // The server is checked before any folder is made, which is why no temporary names are expected.
  rig.fx.sources.server = rig.fx.tmp / "bin" / "gone";
  rig.connect(rig.recorder).connect();
  const std::vector<Alert> shown{{"Couldn't connect to Claude", kNoServerText, {}}};
  EXPECT_EQ(rig.alerts.shown, shown);
  const std::vector<LogLine> logged{{LogLevel::kError, "claude", std::string("claude extension: ") + kNoServerText}};
  EXPECT_EQ(rig.log.lines(), logged);
  EXPECT_TRUE(rig.recorder.started.empty());
  EXPECT_TRUE(rig.fx.tempNames().empty());
}

TEST(ClaudeConnect, AFailingZipToolIsShownWithItsOwnText) {
  ConnectRig rig;
  rig.installHost("claude %u");
  // A zip tool exiting with status 3 gives the zip failure text in both the alert and the log.
  rig.fx.sources.zipTool = rig.fx.script("bin/zip", "exit 3");
  rig.connect(rig.recorder).connect();
  const std::vector<Alert> shown{{"Couldn't connect to Claude", kZipFailedText, {}}};
  EXPECT_EQ(rig.alerts.shown, shown);
  EXPECT_TRUE(rig.log.contains(std::string("claude extension: ") + kZipFailedText));
  EXPECT_TRUE(rig.recorder.started.empty());
}

TEST(ClaudeConnect, OpensEachFreshArchiveWithTheDesktopEntry) {
  ConnectRig rig;
  // %f is replaced by the archive path and the other words pass through unchanged.
  rig.installHost("/opt/claude/claude --install %f");
  ClaudeConnect connect = rig.connect(rig.recorder);
  connect.connect();
  connect.connect();
  EXPECT_TRUE(rig.alerts.shown.empty());
  ASSERT_EQ(rig.recorder.started.size(), 2u);
  const QStringList& second = rig.recorder.started.back();
  ASSERT_EQ(second.size(), 3);
  EXPECT_EQ(second.mid(0, 2), (QStringList{"/opt/claude/claude", "--install"}));
  // Each connect builds a fresh archive at a new path.
  EXPECT_NE(rig.recorder.started.front().back(), second.back());
  // Only the second archive is left.
  EXPECT_FALSE(fs::exists(rig.recorder.started.front().back().toStdString()));
  EXPECT_TRUE(fs::exists(second.back().toStdString()));
}

TEST(ClaudeConnect, AHostProgramFromTheSettingsReceivesTheArchivePath) {
  ConnectRig rig;
  const fs::path received = rig.fx.tmp / "received";
  // The fake host writes its argument count and first argument to a ".tmp" file and then renames
  // it, so the poll below never reads a half-written file.
  const fs::path host =
      rig.fx.script("bin/fake-host", "printf '%s\\n' \"$#\" \"$1\" > '" + received.string() + ".tmp' && mv '" +
                                         received.string() + ".tmp' '" + received.string() + "'");
  rig.settings->setValue(platform::keys::kClaudeHost, QString::fromStdString(host.string()));
  // The real launcher starts the host detached, so the test polls for its output for up to ten
  // seconds.
  DesktopLauncher launcher;
  rig.connect(launcher).connect();
  EXPECT_TRUE(rig.alerts.shown.empty());
  EXPECT_TRUE(rig.log.lines().empty());

  QElapsedTimer waited;
  waited.start();
  while (!fs::exists(received) && waited.elapsed() < 10'000) QThread::msleep(10);
  auto text = util::read_file(received);
  ASSERT_TRUE(text) << text.error();
  // Everything between the first newline and the final one is the archive path.
  const std::string archive = text->substr(text->find('\n') + 1, text->size() - text->find('\n') - 2);
  EXPECT_EQ(text->substr(0, 2), "1\n");  // one argument
  EXPECT_EQ(fs::path(archive).filename(), "Dwellbook.mcpb");
  // The archive sits in a folder directly under the fixture's temporary root.
  EXPECT_EQ(fs::path(archive).parent_path().parent_path(), rig.fx.tempRoot);
  EXPECT_TRUE(fs::is_regular_file(archive));
}

TEST(ClaudeConnect, AHostThatCannotStartIsLogged) {
  ConnectRig rig;
  // The program is not found on the search path, so start fails; the failure is only logged, with
  // no alert.
  rig.installHost("/nonexistent/claude %f");
  DesktopLauncher launcher;
  rig.connect(launcher).connect();
  EXPECT_TRUE(rig.alerts.shown.empty());
  EXPECT_EQ(rig.log.messages(LogLevel::kError),
            std::vector<std::string>{"claude extension: /nonexistent/claude: no such program"});
}

TEST(IconPng, FillsTheSquareAndReadsBack) {
  QPixmap small(16, 16);
  small.fill(QColor(255, 0, 0));
  // A 16-pixel icon must come out as a 512-pixel square with alpha, and red near both corners
  // shows it fills the whole square.
  auto png = iconPng(QIcon(small));
  ASSERT_TRUE(png);
  QImage image;
  ASSERT_TRUE(image.loadFromData(QByteArray::fromStdString(*png), "PNG"));
  EXPECT_EQ(image.size(), QSize(512, 512));
  EXPECT_TRUE(image.hasAlphaChannel());
  EXPECT_EQ(image.pixelColor(3, 3), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(508, 508), QColor(255, 0, 0));

  // No icon at all: a transparent square.
  auto empty = iconPng(QIcon());
  ASSERT_TRUE(empty);
  ASSERT_TRUE(image.loadFromData(QByteArray::fromStdString(*empty), "PNG"));
  EXPECT_EQ(image.pixelColor(256, 256).alpha(), 0);
}

}  // namespace
}  // namespace dwellbook::connect
