/*
 * Runs each database operation against a folder on disk rather than a server: every public call
 * captures its inputs and the current root by value, posts the work to `worker_`, and gets its
 * answer through the `Reply` passed in. `run` does the work when the worker runs the job, then
 * hands back a callable that delivers the result to the reply. `followFolderSetting` keeps the
 * root in step with the folder setting.
 */
#include "Dwellbook/cloud/folder_database.h"

#include <memory>

#include "Dwellbook/cloud/folder_files.h"
#include "Dwellbook/platform/clock.h"
#include "Dwellbook/platform/settings.h"
#include "Dwellbook/platform/settings_keys.h"

namespace dwellbook::cloud {

FolderDatabase::FolderDatabase(Options options, QObject* parent) : QObject(parent), options_(std::move(options)) {}

FolderDatabase::~FolderDatabase() = default;

void FolderDatabase::setRoot(std::optional<std::filesystem::path> root) { options_.root = std::move(root); }

// The result is computed when the job runs, before the returned callable exists, so the callable
// only passes along an answer that is already made.
template <class T, class Work>
void FolderDatabase::run(Work work, Reply<T> reply) {
  // The job holds the work and the reply, never this object: it may
  // outlive it.
  worker_.post([work = std::move(work), reply = std::move(reply)]() mutable -> FolderWorker::Then {
    return [reply = std::move(reply), result = std::make_shared<std::expected<T, CloudError>>(work())] {
      reply(std::move(*result));
    };
  });
}

void FolderDatabase::accountStatus(Reply<AccountStatus> reply) {
  // The root is copied when the call is made, so a later `setRoot` does not change work that is
  // already queued.
  run<AccountStatus>([root = options_.root] { return folderfiles::accountStatus(root); }, std::move(reply));
}

void FolderDatabase::saveZone(const std::string& zone, Reply<void> reply) {
  run<void>([root = options_.root, zone] { return folderfiles::saveZone(root, zone); }, std::move(reply));
}

void FolderDatabase::saveRecords(const std::string& zone, std::vector<Record> records,
                                 Reply<std::vector<RecordSaveResult>> reply) {
  run<std::vector<RecordSaveResult>>(
      [root = options_.root, zone, records = std::move(records)]() mutable {
        return folderfiles::saveRecords(root, zone, std::move(records));
      },
      std::move(reply));
}

void FolderDatabase::zoneChanges(const std::string& zone, std::optional<std::string> token,
                                 std::vector<std::string> desiredKeys, Reply<ZoneChanges> reply) {
  run<ZoneChanges>(
      [root = options_.root, zone, token = std::move(token), keys = std::move(desiredKeys),
       perAnswer = options_.changesPerAnswer] { return folderfiles::zoneChanges(root, zone, token, keys, perAnswer); },
      std::move(reply));
}

void FolderDatabase::recordNames(const std::string& zone, Reply<std::vector<std::string>> reply) {
  static const platform::SystemClock kSystemClock;
  // `now` is read here, when the call is made, not when the job runs; the injected clock wins over
  // the system clock when one is set.
  const auto now = (options_.clock != nullptr ? *options_.clock : kSystemClock).now();
  run<std::vector<std::string>>(
      [root = options_.root, zone, known = wholeRecords_, now] {
        return folderfiles::recordNames(root, zone, *known, now);
      },
      std::move(reply));
}

void followFolderSetting(platform::Settings& settings, FolderDatabase& database) {
  const QString key = QString::fromLatin1(platform::keys::kCloudFolder);
  auto apply = [&settings, &database, key] {
    auto folder = settings.text(key);
    database.setRoot(folder ? std::optional<std::filesystem::path>(folder->toStdString()) : std::nullopt);
  };
  // Applying once here sets the root before any change signal arrives; an unset folder leaves the
  // root empty.
  apply();
  // The connection's context is `database`, so it is dropped with the database, and other keys are
  // ignored.
  QObject::connect(&settings, &platform::Settings::changed, &database, [apply, key](const QString& changed) {
    if (changed == key) apply();
  });
}

}  // namespace dwellbook::cloud
