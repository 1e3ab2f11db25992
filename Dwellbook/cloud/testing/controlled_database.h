// A test control over the record folder: it passes calls through to a
// FolderDatabase and lets a test inject account states, failures of whole
// calls, failures of single records (with the results in shuffled order), a
// zone the user deleted, and latency on the test's clock. It also keeps what
// was asked of it, for the test to check.
#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Dwellbook/cloud/cloud_database.h"
#include "Dwellbook/cloud/folder_database.h"
#include "Dwellbook/platform/clock.h"

namespace dwellbook::cloud::testing {

class ControlledDatabase final : public QObject, public CloudDatabase {
  Q_OBJECT
 public:
  enum class Call { kAccountStatus, kSaveZone, kSaveRecords, kZoneChanges, kRecordNames };

  // An asset file as it was when a save read it.
  struct SeenAsset {
    std::filesystem::path file;
    bool existed = false;
    unsigned mode = 0;  // permission bits
  };

  ControlledDatabase(FolderDatabase& folder, platform::Clock& clock, QObject* parent = nullptr);
  ~ControlledDatabase() override;

  // Answers every account query with `status` (none: the folder's answer).
  void setAccountStatus(std::optional<AccountStatus> status) { account_ = status; }
  // The next `times` calls of `call` fail whole with `error`.
  void failNext(Call call, CloudError error, int times = 1);
  // Saves of record `name` fail with `error` until cleared.
  void failRecord(const std::string& name, CloudError error) { recordFailures_[name] = std::move(error); }
  void clearRecordFailures() { recordFailures_.clear(); }
  // Per-record results come back shuffled with this seed (0: in order).
  void shuffleResults(std::uint32_t seed) { shuffleSeed_ = seed; }
  // Removes the zone's folder as a user deleting the app's cloud data would;
  // until the zone is saved again, its absence reads as kUserDeletedZone.
  void deleteZoneByUser(const std::string& zone);
  // Every answer comes `latency` later on the clock.
  void setLatency(std::chrono::milliseconds latency) { latency_ = latency; }

  int calls(Call call) const;
  // Every batch of records passed to saveRecords, as passed.
  const std::vector<std::vector<Record>>& savedBatches() const { return batches_; }
  // Every asset the saves were given, as found at the time of the call.
  const std::vector<SeenAsset>& seenAssets() const { return seenAssets_; }
  // Answers not delivered yet.
  int inFlight() const { return inFlight_; }

  void accountStatus(Reply<AccountStatus> reply) override;
  void saveZone(const std::string& zone, Reply<void> reply) override;
  void saveRecords(const std::string& zone, std::vector<Record> records,
                   Reply<std::vector<RecordSaveResult>> reply) override;
  void zoneChanges(const std::string& zone, std::optional<std::string> token, std::vector<std::string> desiredKeys,
                   Reply<ZoneChanges> reply) override;
  void recordNames(const std::string& zone, Reply<std::vector<std::string>> reply) override;

 private:
  std::optional<CloudError> takeFailure(Call call);
  // Delivers `answer` after the latency (queued when there is none).
  template <class T>
  void deliver(Reply<T> reply, std::expected<T, CloudError> answer);
  CloudError userDeleted(const CloudError& error) const;

  FolderDatabase& folder_;
  platform::Clock& clock_;
  std::optional<AccountStatus> account_;
  std::map<Call, std::vector<CloudError>> failures_;
  std::map<std::string, CloudError> recordFailures_;
  std::uint32_t shuffleSeed_ = 0;
  bool userDeletedZone_ = false;
  std::chrono::milliseconds latency_{0};
  std::map<Call, int> calls_;
  std::vector<std::vector<Record>> batches_;
  std::vector<SeenAsset> seenAssets_;
  int inFlight_ = 0;
  std::vector<std::unique_ptr<platform::Timer>> timers_;
};

}  // namespace dwellbook::cloud::testing
