#include "Dwellbook/cloud/cloud_writer.h"

#include <QDateTime>
#include <QDir>
#include <QMetaObject>
#include <QPointer>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <set>

#include "Dwellbook/cloud/cloud_record.h"
#include "Dwellbook/cloud/sync_kit.h"
#include "Dwellbook/platform/settings.h"
#include "Dwellbook/platform/settings_keys.h"
#include "util/json.h"
#include "util/thread_pool.h"

namespace dwellbook::cloud {

namespace keys = platform::keys;

namespace {

constexpr char kProduction[] = "production";

bool zoneGone(const CloudError& error) { return error.code == kZoneNotFound || error.code == kUserDeletedZone; }

bool zoneRefused(const CloudError& error) { return error.code == kZoneIsLink || error.code == kZoneNotAFolder; }

// Text from the records (names of other machines' devices) or the database,
// fit for one line of a menu: no control characters, and at most `most`
// characters, the middle given up for the ends (a day's date is at its end).
QString shown(const std::string& text, qsizetype most) {
  QString out = QString::fromStdString(text);
  for (QChar& c : out) {
    if (!c.isPrint()) c = QChar::ReplacementCharacter;
  }
  if (out.size() <= most) return out;
  const qsizetype head = (most - 1) / 2;
  return out.left(head) + QChar(0x2026) + out.right(most - 1 - head);
}

}  // namespace

// What one round carries from step to step.
struct CloudWriter::Round {
  bool forceSelf = false;
  std::set<std::string> held;  // records the zone holds whole, and those saved since
  std::size_t saved = 0;  // records saved in the whole round
  std::map<std::string, std::string> unsaved;  // records that failed in the round, with why
  int pages = 0;          // pages that said "more"
  bool more = false;
};

// What one restore carries from answer to answer.
struct CloudWriter::RestoreRun {
  ZoneContents contents;
  std::optional<std::string> token;
  std::function<void(std::optional<CloudError>)> done;
};

CloudWriter::CloudWriter(Services services, Options options, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      options_(std::move(options)),
      kitThread_(std::make_unique<util::ThreadPool>(1)) {
  if (options_.tempDir.empty()) options_.tempDir = QDir::tempPath().toStdString();
}

CloudWriter::~CloudWriter() {
  // Joined first: a kit call finishing now still finds this object alive to
  // post its result to (which is then dropped with the object's events).
  kitThread_.reset();
}

template <class Work, class Then>
void CloudWriter::offMain(Work work, Then then) {
  kitThread_->post([this, work = std::move(work), then = std::move(then)]() mutable {
    auto result = work();
    QMetaObject::invokeMethod(
        this, [then = std::move(then), result = std::move(result)]() mutable { then(std::move(result)); },
        Qt::QueuedConnection);
  });
}

double CloudWriter::nowSeconds() const { return platform::secondsSince1970(services_.clock.now()); }

void CloudWriter::setStatusLine(const QString& text) {
  if (text == statusLine_) return;
  statusLine_ = text;
  emit statusLineChanged(statusLine_);
}

// ---- lifecycle and scheduling ----

void CloudWriter::start() {
  platform::Settings& settings = services_.settings;
  const auto environment = settings.text(keys::kCloudEnvironment);
  if (!environment || *environment != QLatin1String(kProduction)) {
    // What was sent belongs to another environment: send everything again.
    resetCloudState([] {});
    settings.setValue(keys::kCloudZoneReady, false);
    settings.setValue(keys::kCloudHeartbeat, 0);
    settings.setValue(keys::kCloudEnvironment, QString::fromLatin1(kProduction));
  }
  firstRound_ = services_.clock.after(kFirstRoundDelay, this, [this] { requestRound(); });
  timer_ = services_.clock.every(kRoundInterval, this, [this] { requestRound(); });
}

void CloudWriter::requestRound() {
  if (running_) {
    again_ = true;
    return;
  }
  running_ = true;
  again_ = false;
  lastRound_ = services_.clock.now();
  beginRound();
}

void CloudWriter::endRound() {
  round_.reset();
  if (again_) {
    again_ = false;
    lastRound_ = services_.clock.now();
    beginRound();
    return;
  }
  running_ = false;
  emit idle();
}

void CloudWriter::scheduleSoon() {
  if (pendingRound_) return;
  double delay = 0;
  if (lastRound_) {
    const double elapsed = std::chrono::duration<double>(services_.clock.now() - *lastRound_).count();
    delay = std::chrono::duration<double>(kSoonWindow).count() - elapsed;
    if (!(delay > 0)) delay = 0;  // NaN included
  }
  const std::uint64_t id = ++pendingId_;
  pendingRound_ = services_.clock.after(std::chrono::milliseconds(std::llround(delay * 1000)), this,
                                        [this, id] { roundAfter(id); });
}

void CloudWriter::roundAfter(std::uint64_t pendingId) {
  // Only its own: syncNow may have dropped this one and a newer one waits.
  if (pendingId == pendingId_) pendingRound_.reset();
  requestRound();
}

void CloudWriter::scheduleRetry() {
  if (retry_) return;
  retry_ = services_.clock.after(kRetryDelay, this, [this] {
    retry_.reset();
    requestRound();
  });
}

void CloudWriter::syncNow() {
  if (pendingRound_) {
    // The delayed round wakes at once and asks for its round like any other.
    pendingRound_.reset();
    const std::uint64_t id = pendingId_;
    QMetaObject::invokeMethod(this, [this, id] { roundAfter(id); }, Qt::QueuedConnection);
  }
  QMetaObject::invokeMethod(this, [this] { requestRound(); }, Qt::QueuedConnection);
}

QString CloudWriter::macID() {
  if (auto stored = services_.settings.text(keys::kCloudMacId)) return *stored;
  const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  services_.settings.setValue(keys::kCloudMacId, id);
  return id;
}

void CloudWriter::resetCloudState(std::function<void()> then) {
  // Its result does not matter: a failed reset leaves the outbox as it was.
  offMain([&kit = services_.kit] { return kit.outboxReset(); }, [then = std::move(then)](bool) { then(); });
}

// ---- the round ----

void CloudWriter::beginRound() {
  round_ = std::make_unique<Round>();
  emit roundStarted();
  services_.database.accountStatus([self = QPointer(this)](std::expected<AccountStatus, CloudError> status) {
    if (self) self->afterAccount(status);
  });
}

void CloudWriter::afterAccount(const std::expected<AccountStatus, CloudError>& status) {
  if (!status) return offlineExit(status.error().description);
  if (*status != AccountStatus::kAvailable) {
    setStatusLine(QString::fromLatin1(kNotSignedIn));
    return endRound();
  }
  if (services_.settings.flag(keys::kCloudZoneReady)) return restoreThenUpload();
  services_.database.saveZone(kZone, [self = QPointer(this)](std::expected<void, CloudError> saved) {
    if (self) self->afterZoneSave(saved);
  });
}

void CloudWriter::afterZoneSave(const std::expected<void, CloudError>& saved) {
  if (!saved) return unreachedExit(saved.error());
  services_.settings.setValue(keys::kCloudZoneReady, true);
  restoreThenUpload();
}

void CloudWriter::restoreThenUpload() {
  if (restored_) return checkHeld();
  restore([this](std::optional<CloudError> failed) {
    if (!failed) return checkHeld();
    // A zone the user deleted cannot be read back; without this the round
    // would stop here for good, since only the upload notices a lost zone.
    failedExit(*failed);
  });
}

void CloudWriter::checkHeld() {
  services_.database.recordNames(
      kZone, [self = QPointer(this)](std::expected<std::vector<std::string>, CloudError> names) {
        if (!self) return;
        if (!names) return self->failedExit(names.error());
        self->round_->held = std::set<std::string>(names->begin(), names->end());
        self->startUpload();
      });
}

void CloudWriter::startUpload() {
  const double heartbeat = services_.settings.number(keys::kCloudHeartbeat).value_or(0);
  round_->forceSelf = nowSeconds() - heartbeat > kHeartbeatSeconds;
  fetchPage();
}

void CloudWriter::fetchPage() {
  // The records that failed come again in every page: one more each keeps
  // the page full of the others.
  std::string request =
      pageRequest(macID().toStdString(), round_->forceSelf, &round_->held, kPageLimit + round_->unsaved.size());
  offMain([&kit = services_.kit, request = std::move(request)] { return kit.outboxPending(request); },
          [this](std::optional<std::string> reply) { afterPage(reply); });
}

void CloudWriter::afterPage(const std::optional<std::string>& reply) {
  // A page the kit could not make is a failure, not an empty outbox: saying
  // "up to date" would hide that nothing was uploaded.
  if (!reply) return offlineExit("outbox page: the kit gave no answer");
  auto page = decodePage(*reply);
  if (!page) return offlineExit(page.error());
  std::erase_if(page->records, [this](const Pending& p) { return round_->unsaved.contains(p.name); });
  if (page->records.empty()) return uploadedExit();
  upload(std::move(*page));
}

void CloudWriter::upload(Page page) {
  auto temp = std::make_shared<TempFiles>(options_.tempDir);
  const RecordContext context{nowSeconds(), options_.appVersion, options_.machineIdentity};
  std::vector<Record> records;
  records.reserve(page.records.size());
  std::map<std::string, Pending> byName;
  for (Pending& pending : page.records) {
    records.push_back(buildRecord(pending, context, *temp));
    std::string name = pending.name;
    byName.insert_or_assign(std::move(name), std::move(pending));
  }
  round_->more = page.more;
  services_.database.saveRecords(
      kZone, std::move(records),
      [self = QPointer(this), temp, byName = std::move(byName)](
          std::expected<std::vector<RecordSaveResult>, CloudError> results) {
        temp->removeAll();  // whatever the outcome, and even when the writer is gone
        if (self) self->afterSave(results, byName);
      });
}

void CloudWriter::afterSave(const std::expected<std::vector<RecordSaveResult>, CloudError>& results,
                            const std::map<std::string, Pending>& byName) {
  if (!results) return unreachedExit(results.error());
  std::vector<Pending> saved;
  bool gone = false;
  for (const RecordSaveResult& result : *results) {
    if (!result.error) {
      if (auto it = byName.find(result.name); it != byName.end()) saved.push_back(it->second);
      continue;
    }
    if (zoneGone(*result.error)) gone = true;
    services_.log.error("cloud: " + result.name + ": " + result.error->description);
    round_->unsaved.insert_or_assign(result.name, result.error->description);
  }
  if (gone) return zoneGoneExit();

  round_->saved += saved.size();
  for (const Pending& p : saved) round_->held.insert(p.name);
  if (std::any_of(saved.begin(), saved.end(), [](const Pending& p) { return p.isSelf; })) {
    services_.settings.setValue(keys::kCloudHeartbeat, nowSeconds());
    round_->forceSelf = false;
  }
  // Nothing saved, nothing to note. Sending an empty note anyway would fail
  // where another program holds the history, and that failure would stand in
  // the status line in place of the records that could not be saved.
  if (saved.empty()) return nextPage();
  offMain([&kit = services_.kit, text = acknowledgement(saved)] { return kit.outboxSent(text); },
          [this](const std::expected<void, std::string>& stored) { afterAcknowledge(stored); });
}

void CloudWriter::afterAcknowledge(const std::expected<void, std::string>& stored) {
  // Unnoted, the page stays due: the next page would be the same one again.
  if (!stored) return unrecordedExit(stored.error());
  nextPage();
}

void CloudWriter::nextPage() {
  if (round_->more && ++round_->pages < kMaxPages) return fetchPage();
  uploadedExit();
}

QString CloudWriter::endTime() const {
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(
      std::chrono::duration_cast<std::chrono::milliseconds>(services_.clock.now().time_since_epoch()).count());
  return options_.locale.toString(now.time(), QLocale::ShortFormat) + QLatin1Char(')');
}

QString CloudWriter::unrestoredSuffix() const {
  if (unrestoredDays_ == 1) return QString::fromLatin1(kUnrestoredOne);
  if (unrestoredDays_ > 1) return QString::fromLatin1(kUnrestoredMany).arg(unrestoredDays_);
  return {};
}

// What was saved stays in the zone; the retry saves it again (the same
// files) and notes it once the history can be written.
void CloudWriter::unrecordedExit(const std::string& why) {
  setStatusLine(QString::fromLatin1(kUnrecordedPrefix) + endTime() + QStringLiteral(": ") + shown(why, 100) +
                unrestoredSuffix());
  scheduleRetry();
  services_.log.error("cloud: saved " + std::to_string(round_->saved) +
                      " records but could not record the upload: " + why);
  endRound();
}

// The end of a round that reached the end of its upload: up to date, or how
// many records could not be saved.
void CloudWriter::uploadedExit() {
  const QString time = endTime();
  const auto& unsaved = round_->unsaved;
  QString line;
  if (unsaved.empty()) {
    line = QString::fromLatin1(kUpToDatePrefix) + time;
  } else {
    // The record first by name: the same one from round to round.
    const auto& [name, why] = *unsaved.begin();
    line = (unsaved.size() == 1 ? QString::fromLatin1(kUnsavedOnePrefix)
                                : QString::fromLatin1(kUnsavedManyPrefix).arg(unsaved.size())) +
           time + QStringLiteral(": ") + shown(name, 48) + QStringLiteral(": ") + shown(why, 100);
  }
  setStatusLine(line + unrestoredSuffix());
  std::string summary = "cloud: uploaded " + std::to_string(round_->saved) + " records";
  if (!unsaved.empty()) summary += ", " + std::to_string(unsaved.size()) + " could not be saved";
  // A retry soon for records that failed anew; the same ones failing again
  // (a folder in the way, a name too long) wait for the hourly round.
  std::set<std::string> names;
  for (const auto& entry : unsaved) names.insert(entry.first);
  if (!names.empty() && names != lastUnsaved_) scheduleRetry();
  lastUnsaved_ = std::move(names);
  services_.log.info(summary);
  endRound();
}

void CloudWriter::offlineExit(const std::string& description) {
  setStatusLine(QString::fromLatin1(kOffline));
  scheduleRetry();
  services_.log.error("cloud: " + description);
  endRound();
}

void CloudWriter::failedExit(const CloudError& error) {
  if (zoneGone(error)) return zoneGoneExit();
  unreachedExit(error);
}

void CloudWriter::unreachedExit(const CloudError& error) {
  if (zoneRefused(error)) return refusedExit(error);
  offlineExit(error.description);
}

void CloudWriter::refusedExit(const CloudError& error) {
  // No retry: a link stays until the user moves it; the hourly round, or a
  // round for new data, looks again.
  setStatusLine(QString::fromLatin1(error.code == kZoneIsLink ? kZoneIsLinkLine : kZoneNotAFolderLine));
  services_.log.error("cloud: " + error.description);
  endRound();
}

void CloudWriter::zoneGoneExit() {
  services_.settings.setValue(keys::kCloudZoneReady, false);
  resetCloudState([this] {
    setStatusLine(QString::fromLatin1(kStartingOver));
    endRound();
  });
}

// ---- the restore ----

void CloudWriter::restore(std::function<void(std::optional<CloudError>)> done) {
  restoreRun_ = std::make_unique<RestoreRun>();
  restoreRun_->done = std::move(done);
  readZone();
}

void CloudWriter::readZone() {
  services_.database.zoneChanges(kZone, restoreRun_->token, kRestoreKeys,
                                 [self = QPointer(this)](std::expected<ZoneChanges, CloudError> changes) {
                                   if (self) self->afterZoneChanges(std::move(changes));
                                 });
}

void CloudWriter::afterZoneChanges(std::expected<ZoneChanges, CloudError> changes) {
  if (!changes) {
    auto done = std::move(restoreRun_->done);
    restoreRun_.reset();
    return done(changes.error());
  }
  for (const ChangedRecord& changed : changes->changed) addRecord(changed, restoreRun_->contents);
  if (changes->moreComing) {
    restoreRun_->token = std::move(changes->token);
    return readZone();
  }

  const ZoneContents& contents = restoreRun_->contents;
  services_.log.info("cloud restore: read " + std::to_string(contents.days.size()) + " days, " +
                     std::to_string(contents.macs.size()) + " Macs");
  for (const std::string& skipped : contents.skipped) services_.log.error("cloud restore: skipped " + skipped);
  unrestoredDays_ = contents.skippedDays;
  if (!services_.settings.text(keys::kCloudMacId)) {
    if (auto id = adoptableMacId(contents.macs, options_.machineIdentity)) {
      services_.settings.setValue(keys::kCloudMacId, QString::fromStdString(*id));
    }
  }
  if (contents.days.empty()) {
    restored_ = true;
    auto done = std::move(restoreRun_->done);
    restoreRun_.reset();
    return done(std::nullopt);
  }
  std::string request = restoreRequest(nowSeconds() * 1000.0, contents.days);
  offMain([&kit = services_.kit, request = std::move(request)] { return kit.restoreDays(request); },
          [this](std::optional<std::string> reply) { afterRestoreReply(reply); });
}

void CloudWriter::afterRestoreReply(const std::optional<std::string>& reply) {
  const RestoreOutcome outcome = readRestoreReply(reply);
  if (outcome.finished) restored_ = true;
  services_.log.info("cloud restore: " + std::to_string(outcome.restoredDays) + " days in, " +
                     std::to_string(outcome.later) + " later");
  // The kit's texts name devices of other machines: quoted.
  for (const std::string& error : outcome.errors) {
    services_.log.error("cloud restore: skipped day " + util::json::write(util::json::Value(error)));
  }
  unrestoredDays_ += outcome.errors.size();
  auto done = std::move(restoreRun_->done);
  restoreRun_.reset();
  if (outcome.restoredDays > 0 && onRestore_) onRestore_();
  done(std::nullopt);
}

}  // namespace dwellbook::cloud
