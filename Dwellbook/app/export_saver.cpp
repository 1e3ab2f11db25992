/*
 * ExportSaver proposes a dated file name, asks the save dialog and writes the chosen file
 * atomically. On failure it logs and alerts. HistoryExport runs the kit's export-history request
 * on a single worker thread and queues the answer back to the main thread. There, finish passes a
 * 200 body to the saver or reports the error.
 */
#include "Dwellbook/app/export_saver.h"

#include <QDateTime>
#include <QMetaObject>
#include <QTimeZone>

#include "Dwellbook/app/kit.h"
#include "util/atomic_file.h"
#include "util/json.h"
#include "util/thread_pool.h"

namespace dwellbook::app {

QString exportFileName(const QString& prefix, platform::Clock::TimePoint now) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // The clock time becomes milliseconds, then a UTC calendar date, so the date can differ from the
  // local day near midnight.
  const QString day = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).date().toString(QStringLiteral("yyyy-MM-dd"));
  return prefix + QLatin1Char('-') + day + QStringLiteral(".json");
}

void ExportSaver::save(std::string bytes, const QString& prefix) {
  services_.desktop.activate();
  services_.dialog.askForFile(
      exportFileName(prefix, services_.clock.now()),
      [services = services_, bytes = std::move(bytes)](std::optional<std::filesystem::path> file) {
        if (!file) return;
        auto written = util::write_file_atomically(*file, bytes);
        if (written) return;
        services.log.error("export: " + written.error());
        services.alerts.showError(QStringLiteral("The export could not be saved."),
                                  QString::fromStdString(written.error()));
      });
}

HistoryExport::HistoryExport(Kit& kit, ExportSaver& saver, Alerts& alerts, platform::Logger log, QObject* parent)
    : QObject(parent),
      kit_(kit),
      saver_(saver),
      alerts_(alerts),
      log_(std::move(log)),
      worker_(std::make_unique<util::ThreadPool>(1)) {}

HistoryExport::~HistoryExport() { worker_.reset(); }

void HistoryExport::start() {
  worker_->post([this] {
    // Runs on the worker thread; the reply is queued back with this as context, so finish runs on
    // the main thread.
    dwbkit::Reply reply = kit_.handle("/api/export-history");
    QMetaObject::invokeMethod(
        this,
        [this, status = reply.status, body = std::move(reply.body)]() mutable { finish(status, std::move(body)); },
        Qt::QueuedConnection);
  });
}

void HistoryExport::finish(int status, std::string body) {
  if (status == 200) {
    saver_.save(std::move(body), QStringLiteral("dwellbook-full"));
  } else {
    const QString text = QString::fromUtf8(body);  // invalid bytes become U+FFFD
    log_.error("export history: " + text.toStdString());
    // The kit's {"error": message} reads better than its JSON.
    QString detail = text;
    // Example: the body {"error":"disk full"} shows "disk full"; a body that is not JSON, or lacks
    // a string "error", is shown whole.
    if (auto parsed = util::json::parse(body); parsed && parsed->is_object()) {
      if (const util::json::Value* error = parsed->find("error"); error && error->is_string()) {
        detail = QString::fromStdString(error->as_string());
      }
    }
    alerts_.showError(QStringLiteral("The history could not be exported."), detail);
  }
  // Emitted after both outcomes.
  emit answered();
}

}  // namespace dwellbook::app
