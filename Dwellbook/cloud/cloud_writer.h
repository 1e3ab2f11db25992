// The application's side of cloud sync. `CloudWriter` decides when a sync
// round runs (10 s after start, hourly, a minute after new data, 300 s after a
// failure or after records failed anew, at once on request), runs at most
// one round at a time, and shows how sync stands in one status line.
//
// A round: check the account, create the zone "History" once, read the zone
// back into the history until that has worked once in this process, ask
// which records the zone holds whole (one of this machine's that was
// truncated or deleted there is then due again), then hand the kit's outbox
// to the cloud database page by page (at most 50 pages of 100 records) and
// acknowledge what was saved. A record that could not be saved is not sent
// again in the same round (the next page asks for one more record for each),
// so that records that keep failing never hold the others back; the status
// line counts them until a round saves them.
//
// Lives on the main thread; every member is called there. Calls into the kit
// run on a worker thread of its own and come back as queued calls. Replies of
// the database come back on the main thread too.
#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Dwellbook/cloud/cloud_database.h"
#include "Dwellbook/cloud/outbox_page.h"
#include "Dwellbook/cloud/zone_restore.h"
#include "Dwellbook/platform/clock.h"
#include "Dwellbook/platform/log.h"

namespace util {
class ThreadPool;
}
namespace dwellbook::platform {
class Settings;
}

namespace dwellbook::cloud {

class SyncKit;

class CloudWriter final : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString statusLine READ statusLine NOTIFY statusLineChanged)

 public:
  // What the writer works with; each must outlive it.
  struct Services {
    platform::Clock& clock;
    platform::Settings& settings;  // the "cloud.*" keys (platform/settings_keys.h)
    platform::Logger log;          // category "panel"
    CloudDatabase& database;
    SyncKit& kit;
  };
  struct Options {
    std::string appVersion;         // "appVersion" of this Mac's Device record; "?" when empty
    std::filesystem::path tempDir;  // where large day blobs wait for their save; empty: the system's
    std::string machineIdentity;    // platform::machineIdentity(); empty: never take over a Mac id
    QLocale locale = QLocale();     // the time in "iCloud: up to date (…)"
  };

  static constexpr char kZone[] = "History";
  static constexpr std::chrono::seconds kFirstRoundDelay{10};
  static constexpr std::chrono::seconds kRoundInterval{3600};
  static constexpr std::chrono::seconds kSoonWindow{60};
  static constexpr std::chrono::seconds kRetryDelay{300};
  static constexpr double kHeartbeatSeconds = 3600.0;  // own Device record re-sent after this long
  static constexpr int kMaxPages = 50;

  // Status texts.
  static constexpr char kWaiting[] = "iCloud: waiting for the first upload";
  static constexpr char kNotSignedIn[] = "iCloud: not signed in";
  static constexpr char kOffline[] = "iCloud: offline, will retry";
  static constexpr char kStartingOver[] = "iCloud: starting over";
  static constexpr char kUpToDatePrefix[] = "iCloud: up to date (";
  // A round that left records unsaved (each is logged with why) names how
  // many, the time, and the first by name with why:
  // "iCloud: 2 records could not be saved (14:05): day_…: File name too long".
  static constexpr char kUnsavedOnePrefix[] = "iCloud: 1 record could not be saved (";
  static constexpr char kUnsavedManyPrefix[] = "iCloud: %1 records could not be saved (";
  // The zone's place in the record folder holds a link or a file: nothing is
  // read or written there until the user moves it away.
  // The records were saved but the history could not note them as uploaded
  // (another program holds its write lock): the round stops there, and a
  // retry saves them again and notes them.
  // "iCloud: the upload could not be recorded (14:05): database is locked".
  static constexpr char kUnrecordedPrefix[] = "iCloud: the upload could not be recorded (";
  static constexpr char kZoneIsLinkLine[] = "iCloud: not syncing, History is a link";
  static constexpr char kZoneNotAFolderLine[] = "iCloud: not syncing, History is not a folder";
  // After the up-to-date or unsaved line while days of the zone could not be
  // restored in this launch (each is logged with why): "; 1 day could not be
  // restored".
  static constexpr char kUnrestoredOne[] = "; 1 day could not be restored";
  static constexpr char kUnrestoredMany[] = "; %1 days could not be restored";

  CloudWriter(Services services, Options options, QObject* parent = nullptr);
  // Waits for a kit call under way; a round in flight just ends.
  ~CloudWriter() override;

  // How sync stands; starts as kWaiting.
  QString statusLine() const { return statusLine_; }

  // Called on the main thread after a restore that brought days into the
  // history; replaces the callback set before.
  void setOnRestore(std::function<void()> callback) { onRestore_ = std::move(callback); }

  // Once, after the kit has started: a first run in this environment makes
  // every record due again; the first round comes 10 s later, then one every
  // hour.
  void start();

  // Runs a round now, or, while one runs, one more after it (any number of
  // requests during a round make one more round).
  void requestRound();
  // A round a minute after the last one began (at once when that minute is
  // over), unless a delayed round is already waiting. For new data and saved
  // category changes.
  void scheduleSoon();
  // A round in 300 s, unless a retry is already waiting.
  void scheduleRetry();
  // Drops the delayed round and asks for a round at once.
  void syncNow();

  // This Mac's device id in the records: the stored one, else a new UUID,
  // stored.
  QString macID();

  bool isRunning() const { return running_; }
  // The zone has been read back into the history in this process.
  bool hasRestored() const { return restored_; }
  bool hasPendingRound() const { return pendingRound_ != nullptr; }
  bool hasPendingRetry() const { return retry_ != nullptr; }

 signals:
  void statusLineChanged(const QString& statusLine);
  // A round begins.
  void roundStarted();
  // The last round asked for has ended.
  void idle();

 private:
  struct Round;
  struct RestoreRun;

  // The round, step by step.
  void beginRound();
  void afterAccount(const std::expected<AccountStatus, CloudError>& status);
  void afterZoneSave(const std::expected<void, CloudError>& saved);
  void restoreThenUpload();
  void checkHeld();
  void startUpload();
  void fetchPage();
  void afterPage(const std::optional<std::string>& reply);
  void upload(Page page);
  void afterSave(const std::expected<std::vector<RecordSaveResult>, CloudError>& results,
                 const std::map<std::string, Pending>& byName);
  void afterAcknowledge(const std::expected<void, std::string>& stored);
  // The page is done with: the next one while the kit has more, else the end.
  void nextPage();
  void uploadedExit();
  void unrecordedExit(const std::string& why);
  void offlineExit(const std::string& description);
  // For a failure of a whole call: zone gone, else as unreachedExit.
  void failedExit(const CloudError& error);
  // For a failure of a whole call where a lost zone is not news (the zone
  // was just made, or each record says so): refused zone, else offline.
  void unreachedExit(const CloudError& error);
  void refusedExit(const CloudError& error);
  void zoneGoneExit();
  void endRound();

  // The restore; `done` gets none on success, else the failure.
  void restore(std::function<void(std::optional<CloudError>)> done);
  void readZone();
  void afterZoneChanges(std::expected<ZoneChanges, CloudError> changes);
  void afterRestoreReply(const std::optional<std::string>& reply);

  void roundAfter(std::uint64_t pendingId);
  void resetCloudState(std::function<void()> then);
  void setStatusLine(const QString& text);
  // "14:05)": the time a round ended, closing the parenthesis of its line.
  QString endTime() const;
  // The line's end while days of the last restore could not be restored.
  QString unrestoredSuffix() const;
  double nowSeconds() const;

  // Runs `work` on the kit thread and `then` with its result on this thread.
  template <class Work, class Then>
  void offMain(Work work, Then then);

  Services services_;
  Options options_;
  QString statusLine_ = QString::fromLatin1(kWaiting);
  std::function<void()> onRestore_;
  bool restored_ = false;
  std::size_t unrestoredDays_ = 0;  // of the last restore
  std::set<std::string> lastUnsaved_;  // records the last finished upload could not save
  bool running_ = false;
  bool again_ = false;
  std::optional<platform::Clock::TimePoint> lastRound_;  // none: the distant past
  std::unique_ptr<platform::Timer> firstRound_;
  std::unique_ptr<platform::Timer> timer_;
  std::unique_ptr<platform::Timer> pendingRound_;
  std::uint64_t pendingId_ = 0;
  std::unique_ptr<platform::Timer> retry_;
  std::unique_ptr<Round> round_;
  std::unique_ptr<RestoreRun> restoreRun_;
  std::unique_ptr<util::ThreadPool> kitThread_;
};

}  // namespace dwellbook::cloud
