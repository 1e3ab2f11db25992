// One launch of cloud sync on one machine, for the test that shares a record
// folder between two: starts the kit over $HOME's usage streams, runs one
// collect tick, starts the cloud writer as the application does, runs one
// round at once, and prints what happened as one JSON line.
//
//   dwb-cloud-sync --data DIR --records DIR --settings FILE --machine-id FILE
//
// Output: {"collect":<the tick's report>,"log":[...],"macID":"...",
//          "onRestore":<calls>,"restored":<bool>,"retry":<bool>,"status":"..."}
// ("retry": the round asked for a retry, which this one launch never runs)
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
#include "util/command_line.h"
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

const util::command_line::Program kProgram{
    .name = "dwb-cloud-sync",
    .forms = {"--data DIR --records DIR --settings FILE --machine-id FILE"},
    .about = "One launch of cloud sync on this machine: one collect tick over $HOME's usage streams, then\n"
             "the cloud writer's first round, printed as one JSON line. Exit status 0 when the round\n"
             "ended, 2 for a wrong command line, 3 on time-out.",
    .options = {{.name = "--data", .value = "DIR", .help = "the data folder"},
                {.name = "--records", .value = "DIR", .help = "the record folder the machines share"},
                {.name = "--settings", .value = "FILE", .help = "the settings file"},
                {.name = "--machine-id", .value = "FILE", .help = "the file that names this machine"}},
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const auto parsed = util::command_line::parse(kProgram, argc, argv);
  if (!parsed) return util::command_line::report(kProgram, parsed.error());
  std::map<std::string, std::string> args;
  for (const char* key : {"--data", "--records", "--settings", "--machine-id"}) {
    const std::string_view value = parsed->value(key).value_or("");
    if (value.empty()) return util::command_line::refuse(kProgram, std::string(key) + " is required");
    args[key] = value;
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
                             {"retry", writer.hasPendingRetry()},
                             {"status", writer.statusLine().toStdString()}};
  std::printf("%s\n", util::json::write(summary).c_str());
  return status;
}
