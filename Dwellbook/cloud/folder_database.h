// The cloud database of this machine: a record folder. The folder set in the
// settings is the account ("not signed in" while none is set); each zone is a
// folder in it ("History"); each record one JSON file and each asset one file
// beside it, all written atomically (record_file.h). A folder that a
// file-sync service keeps in step between machines syncs their histories.
//
// Every round's recordNames also clears the zone of temporary files that
// writes killed before their rename left behind, once they are
// folderfiles::kStaleTemporary old by the clock.
//
// File work runs in order on a thread of its own, never on the caller's;
// replies come back queued to the thread that owns the database (the main
// thread). The file work itself, and how it treats files of the folder as
// outside input, is folder_files.h's.
#pragma once

#include <QObject>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>

#include "Dwellbook/cloud/cloud_database.h"
#include "Dwellbook/cloud/folder_files.h"
#include "Dwellbook/cloud/folder_worker.h"

namespace dwellbook::platform {
class Clock;
class Settings;
}

namespace dwellbook::cloud {

class FolderDatabase final : public QObject, public CloudDatabase {
  Q_OBJECT
 public:
  struct Options {
    // The record folder; none: no account.
    std::optional<std::filesystem::path> root;
    // Most records one zone-changes answer carries; more set "more coming".
    std::size_t changesPerAnswer = 200;
    // The time stale temporary files are judged by; none: the system's.
    const platform::Clock* clock = nullptr;
  };

  explicit FolderDatabase(Options options, QObject* parent = nullptr);
  // Returns at once: file work under way ends on its own thread, work not
  // begun is dropped, and no reply comes (quitting never waits for a read).
  ~FolderDatabase() override;

  // Changes the record folder for the calls that follow.
  void setRoot(std::optional<std::filesystem::path> root);
  const std::optional<std::filesystem::path>& root() const { return options_.root; }

  void accountStatus(Reply<AccountStatus> reply) override;
  void saveZone(const std::string& zone, Reply<void> reply) override;
  void saveRecords(const std::string& zone, std::vector<Record> records,
                   Reply<std::vector<RecordSaveResult>> reply) override;
  void zoneChanges(const std::string& zone, std::optional<std::string> token, std::vector<std::string> desiredKeys,
                   Reply<ZoneChanges> reply) override;
  void recordNames(const std::string& zone, Reply<std::vector<std::string>> reply) override;

 private:
  template <class T, class Work>
  void run(Work work, Reply<T> reply);

  Options options_;
  // Touched on the worker's thread only, one job at a time.
  std::shared_ptr<folderfiles::WholeRecords> wholeRecords_ = std::make_shared<folderfiles::WholeRecords>();
  FolderWorker worker_{this};
};

// Keeps `database`'s record folder equal to the setting "cloud.folder" (a
// path; absent or empty: no account), now and whenever the setting changes.
void followFolderSetting(platform::Settings& settings, FolderDatabase& database);

}  // namespace dwellbook::cloud
