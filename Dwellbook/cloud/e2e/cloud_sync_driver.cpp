// One launch of cloud sync on one machine, for the test that shares a record
// folder between two: starts the kit over $HOME's usage streams, runs one
// collect tick, starts the cloud writer as the application does, runs one
// round at once, and prints what happened as one JSON line.
//
//   dwb-cloud-sync --data DIR --records DIR --settings FILE --machine-id FILE
//
// Output: {"collect":<the tick's report>,"log":[...],"macID":"...",
//          "onRestore":<calls>,"restored":<bool>,"status":"..."}
// Exit status 0 when the round ended, 2 for bad arguments, 3 on time-out.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "Dwellbook/cloud/cloud_writer.h"
#include "Dwellbook/cloud/folder_database.h"
#include "Dwellbook/cloud/sync_kit.h"
#include "Dwellbook/platform/clock.h"
#include "Dwellbook/platform/log.h"
#include "Dwellbook/platform/machine_identity.h"
#include "Dwellbook/platform/settings.h"
#include "Dwellbook/platform/settings_keys.h"
#include "dwbkit/include/dwbkit.h"
#include "util/json.h"

namespace {

using namespace dwellbook;

// Log lines go to standard error and into the summary.
class TeeLogSink final : public platform::LogSink {
 public:
  void write(platform::LogLevel level, std::string_view category, std::string_view message) override {
    stderr_.write(level, category, message);
    lines.emplace_back(message);
  }
  util::json::Array lines;

 private:
  platform::StderrLogSink stderr_;
};

int usage() {
  std::fprintf(stderr, "usage: dwb-cloud-sync --data DIR --records DIR --settings FILE --machine-id FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::map<std::string, std::string> args;
  for (int i = 1; i + 1 < argc; i += 2) args[argv[i]] = argv[i + 1];
  for (const char* key : {"--data", "--records", "--settings", "--machine-id"}) {
    if (!args.contains(key)) return usage();
  }

  dwb_init(args["--data"].c_str(), "us");
  char* report = dwb_collect();
  auto collect = util::json::parse(report != nullptr ? report : "null");
  dwb_free_string(report);

  platform::SystemClock clock;
  platform::Settings settings(std::make_unique<platform::QSettingsStore>(QString::fromStdString(args["--settings"])));
  settings.setValue(platform::keys::kCloudFolder, QString::fromStdString(args["--records"]));
  cloud::FolderDatabase database({});
  cloud::followFolderSetting(settings, database);
  cloud::DwbSyncKit kit;
  TeeLogSink log;
  cloud::CloudWriter writer({clock, settings, platform::Logger(log, "panel"), database, kit},
                            {.appVersion = "0.1.0",
                             .tempDir = {},
                             .machineIdentity = platform::machineIdentity(args["--data"], args["--machine-id"])});
  int restores = 0;
  writer.setOnRestore([&restores] { ++restores; });

  QObject::connect(&writer, &cloud::CloudWriter::idle, &app, [&app] { app.exit(0); });
  QTimer::singleShot(120000, &app, [&app] { app.exit(3); });
  writer.start();
  writer.requestRound();
  const int status = app.exec();

  util::json::Object summary{{"collect", collect ? *collect : util::json::Value()},
                             {"log", std::move(log.lines)},
                             {"macID", settings.text(platform::keys::kCloudMacId).value_or(QString()).toStdString()},
                             {"onRestore", restores},
                             {"restored", writer.hasRestored()},
                             {"status", writer.statusLine().toStdString()}};
  std::printf("%s\n", util::json::write(summary).c_str());
  return status;
}
