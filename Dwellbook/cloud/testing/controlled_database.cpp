/*
 * Stands between the code under test and a FolderDatabase, passing each call on while letting a
 * test script failures, delays and result order. Each call first counts itself and takes any
 * failure queued for it. Without one, the call goes to the folder, whose answer is handed to
 * deliver. deliver posts the reply to this object either queued or after latency_ on the test
 * clock. After deleteZoneByUser, zone-not-found errors come back as the user having deleted the
 * zone, until a saveZone succeeds.
 */
#include "Dwellbook/cloud/testing/controlled_database.h"

#include <sys/stat.h>

#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <random>

namespace dwellbook::cloud::testing {

ControlledDatabase::ControlledDatabase(FolderDatabase& folder, platform::Clock& clock, QObject* parent)
    : QObject(parent), folder_(folder), clock_(clock) {}

ControlledDatabase::~ControlledDatabase() = default;

void ControlledDatabase::failNext(Call call, CloudError error, int times) {
  // A times of zero or less queues nothing. Queued errors for one call are handed out in order,
  // one per call.
  for (int i = 0; i < times; ++i) failures_[call].push_back(error);
}

void ControlledDatabase::deleteZoneByUser(const std::string& zone) {
  std::error_code ec;
  // A removal error goes into ec and is ignored. The flag is set even when the folder has no root.
  if (folder_.root()) std::filesystem::remove_all(*folder_.root() / zone, ec);
  userDeletedZone_ = true;
}

int ControlledDatabase::calls(Call call) const {
  auto it = calls_.find(call);
  return it == calls_.end() ? 0 : it->second;
}

std::optional<CloudError> ControlledDatabase::takeFailure(Call call) {
  // Counted before the failure check, so calls that fail count too.
  ++calls_[call];
  auto& queue = failures_[call];
  if (queue.empty()) return std::nullopt;
  CloudError error = queue.front();
  queue.erase(queue.begin());
  return error;
}

CloudError ControlledDatabase::userDeleted(const CloudError& error) const {
  // Only zone-not-found is mapped; other errors pass through unchanged.
  if (userDeletedZone_ && error.code == kZoneNotFound) return {kUserDeletedZone, "User deleted zone"};
  return error;
}

template <class T>
void ControlledDatabase::deliver(Reply<T> reply, std::expected<T, CloudError> answer) {
  // inFlight_ counts replies posted but not yet run; send decrements it just before replying.
  ++inFlight_;
  auto send = [this, reply = std::move(reply), answer = std::move(answer)]() mutable {
    --inFlight_;
    reply(std::move(answer));
  };
  if (latency_.count() <= 0) {
    // Queued with this object as context, so even a zero-latency answer arrives after the call
    // returns, never inside it.
    QMetaObject::invokeMethod(this, std::move(send), Qt::QueuedConnection);
  } else {
    timers_.push_back(clock_.after(latency_, this, std::move(send)));
  }
}

void ControlledDatabase::accountStatus(Reply<AccountStatus> reply) {
  if (auto failure = takeFailure(Call::kAccountStatus)) return deliver<AccountStatus>(std::move(reply), std::unexpected(*failure));
  // A set account_ replaces the folder's answer entirely.
  if (account_) return deliver<AccountStatus>(std::move(reply), *account_);
  // QPointer guards the folder's callback. If this object is gone by the time the folder answers,
  // the reply is dropped.
  folder_.accountStatus([self = QPointer(this), reply = std::move(reply)](std::expected<AccountStatus, CloudError> r) mutable {
    if (self) self->deliver(std::move(reply), std::move(r));
  });
}

void ControlledDatabase::saveZone(const std::string& zone, Reply<void> reply) {
  if (auto failure = takeFailure(Call::kSaveZone)) return deliver<void>(std::move(reply), std::unexpected(*failure));
  folder_.saveZone(zone, [self = QPointer(this), reply = std::move(reply)](std::expected<void, CloudError> r) mutable {
    if (!self) return;
    // A zone saved successfully is no longer treated as deleted by the user.
    if (r) self->userDeletedZone_ = false;
    self->deliver(std::move(reply), std::move(r));
  });
}

void ControlledDatabase::saveRecords(const std::string& zone, std::vector<Record> records,
                                     Reply<std::vector<RecordSaveResult>> reply) {
  // The batch and asset details are recorded before any failure is taken, so a failed call still
  // shows what was sent.
  batches_.push_back(records);
  for (const Record& record : records) {
    for (const auto& [field, value] : record.fields) {
      if (const Asset* asset = std::get_if<Asset>(&value)) {
        struct stat st {};
        const bool existed = ::stat(asset->file.c_str(), &st) == 0;
        // Keeps the asset's permission and special bits, or 0 when the file does not exist at save
        // time.
        seenAssets_.push_back({asset->file, existed, existed ? static_cast<unsigned>(st.st_mode & 07777) : 0u});
      }
    }
  }
  if (auto failure = takeFailure(Call::kSaveRecords)) return deliver<std::vector<RecordSaveResult>>(std::move(reply), std::unexpected(*failure));

  std::vector<RecordSaveResult> refused;
  // Records named in recordFailures_ never reach the folder. Their set errors are appended after
  // the folder's results.
  std::erase_if(records, [&](const Record& record) {
    auto it = recordFailures_.find(record.name);
    if (it == recordFailures_.end()) return false;
    refused.push_back({record.name, it->second});
    return true;
  });
  folder_.saveRecords(zone, std::move(records),
                      [self = QPointer(this), reply = std::move(reply), refused = std::move(refused)](
                          std::expected<std::vector<RecordSaveResult>, CloudError> r) mutable {
                        if (!self) return;
                        if (r) {
                          for (auto& result : *r) {
                            if (result.error) result.error = self->userDeleted(*result.error);
                          }
                          r->insert(r->end(), refused.begin(), refused.end());
                          // A nonzero seed reorders the results the same way on every run,
                          // exercising callers that must not rely on result order.
                          if (self->shuffleSeed_ != 0) {
                            std::shuffle(r->begin(), r->end(), std::mt19937(self->shuffleSeed_));
                          }
                        }
                        self->deliver(std::move(reply), std::move(r));
                      });
}

void ControlledDatabase::zoneChanges(const std::string& zone, std::optional<std::string> token,
                                     std::vector<std::string> desiredKeys, Reply<ZoneChanges> reply) {
  if (auto failure = takeFailure(Call::kZoneChanges)) return deliver<ZoneChanges>(std::move(reply), std::unexpected(*failure));
  folder_.zoneChanges(zone, std::move(token), std::move(desiredKeys),
                      [self = QPointer(this), reply = std::move(reply)](std::expected<ZoneChanges, CloudError> r) mutable {
                        if (!self) return;
                        // Only a failed fetch as a whole is mapped here, unlike saveRecords, which
                        // maps each record's error.
                        if (!r) r = std::unexpected(self->userDeleted(r.error()));
                        self->deliver(std::move(reply), std::move(r));
                      });
}

void ControlledDatabase::recordNames(const std::string& zone, Reply<std::vector<std::string>> reply) {
  if (auto failure = takeFailure(Call::kRecordNames)) {
    return deliver<std::vector<std::string>>(std::move(reply), std::unexpected(*failure));
  }
  folder_.recordNames(zone, [self = QPointer(this), reply = std::move(reply)](
                                std::expected<std::vector<std::string>, CloudError> r) mutable {
    if (!self) return;
    if (!r) r = std::unexpected(self->userDeleted(r.error()));
    self->deliver(std::move(reply), std::move(r));
  });
}

}  // namespace dwellbook::cloud::testing
