// Saving an export: the dashboard's JSON ("Export JSON…") and the full
// history ("Export Full History…"). The user picks the file in a save dialog
// that proposes "<prefix>-<UTC date>.json"; the bytes are written atomically.
// A file that cannot be written is logged ("export: <reason>") and shown to
// the user in an alert: the user is waiting for that file.
#pragma once

#include <QObject>
#include <QString>
#include <string>

#include "Dwellbook/app/system_services.h"
#include "Dwellbook/platform/clock.h"
#include "Dwellbook/platform/log.h"

namespace util {
class ThreadPool;
}

namespace dwellbook::app {

class Kit;

// "<prefix>-YYYY-MM-DD.json" with the date of `now` in UTC.
QString exportFileName(const QString& prefix, platform::Clock::TimePoint now);

class ExportSaver {
 public:
  struct Services {
    platform::Clock& clock;
    SaveDialog& dialog;
    Alerts& alerts;
    Desktop& desktop;
    platform::Logger log;
  };
  explicit ExportSaver(Services services) : services_(std::move(services)) {}

  // Brings the application forward and asks where to save `bytes`; a
  // cancelled dialog writes nothing. Main thread.
  void save(std::string bytes, const QString& prefix);

 private:
  Services services_;
};

// The full-history export: the kit builds the document off the main thread;
// a 200 goes to the save dialog ("dwellbook-full"), anything else is logged
// ("export history: <body>") and shown to the user.
class HistoryExport final : public QObject {
  Q_OBJECT
 public:
  HistoryExport(Kit& kit, ExportSaver& saver, Alerts& alerts, platform::Logger log, QObject* parent = nullptr);
  // Waits for a document being built; its answer is dropped.
  ~HistoryExport() override;

  // Starts one export; returns at once. Main thread.
  void start();

 signals:
  // The kit has answered and the answer was handed on (tests wait for it).
  void answered();

 private:
  void finish(int status, std::string body);

  Kit& kit_;
  ExportSaver& saver_;
  Alerts& alerts_;
  platform::Logger log_;
  std::unique_ptr<util::ThreadPool> worker_;
};

}  // namespace dwellbook::app
