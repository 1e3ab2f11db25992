/*
 * Builds the writer under test from the rig's fakes and drives it from the test thread. The
 * constructor makes the records and temp folders, then builds the folder database, the controlled
 * database and the writer in that order, all over the one manual clock. waitUntil, settle and
 * round spin the Qt event loop so that queued calls run. The free helpers build page texts in the
 * JSON shape the kit's outbox returns.
 */
#include "Dwellbook/cloud/testing/writer_rig.h"

#include <QTest>

#include "Dwellbook/platform/testing/memory_settings_store.h"
#include "util/base64.h"

namespace dwellbook::cloud::testing {

WriterRig::WriterRig(std::size_t changesPerAnswer) {
  std::filesystem::create_directories(records());
  std::filesystem::create_directories(tempDir());
  settings = platform::testing::memorySettings();
  folder = std::make_unique<FolderDatabase>(FolderDatabase::Options{records(), changesPerAnswer, &clock});
  db = std::make_unique<ControlledDatabase>(*folder, clock);
  writer = std::make_unique<CloudWriter>(
      CloudWriter::Services{clock, *settings, platform::Logger(log, "panel"), *db, kit},
      CloudWriter::Options{.appVersion = "1.2.3", .tempDir = tempDir(), .machineIdentity = kThisMachine,
                           .locale = QLocale::c()});
  // rounds counts roundStarted signals and restoreCalls counts onRestore calls, both read by tests
  // after settling.
  QObject::connect(writer.get(), &CloudWriter::roundStarted, [this] { ++rounds; });
  writer->setOnRestore([this] { ++restoreCalls; });
}

// Destroys the writer before db and folder, which it was built over, and db before folder, which
// db holds by reference. Member order alone would destroy writer first but leave kit to go before
// db.
WriterRig::~WriterRig() {
  writer.reset();
  db.reset();
  folder.reset();
}

// qWaitFor processes events while polling `done` and returns false if it is still false after
// 60000 ms.
bool WriterRig::waitUntil(const std::function<bool()>& done) { return QTest::qWaitFor(done, 60000); }

// processEvents first lets requests posted to the event queue start their round, so isRunning()
// already reports it. The wait then needs both an idle writer and no answer of db still pending.
bool WriterRig::settle() {
  // Let queued requests (syncNow's) start their rounds before judging.
  QCoreApplication::processEvents();
  return waitUntil([this] { return !writer->isRunning() && db->inFlight() == 0; });
}

bool WriterRig::round() {
  writer->requestRound();
  return settle();
}

// A request that is not JSON, lacks force_self, or has a non-boolean value counts as false, so the
// result has exactly one entry per page request.
std::vector<bool> WriterRig::forceSelfRequests() const {
  std::vector<bool> out;
  for (const auto& request : kit.pageRequests()) {
    auto parsed = util::json::parse(request);
    const util::json::Value* force = parsed ? parsed->find("force_self") : nullptr;
    out.push_back(force != nullptr && force->is_bool() && force->as_bool());
  }
  return out;
}

std::vector<std::string> WriterRig::errors() const { return log.messages(platform::LogLevel::kError); }

util::json::Value pendingJson(const std::string& type, const std::string& name, std::int64_t hash,
                              util::json::Object fields, std::optional<bool> self) {
  util::json::Object record{{"fields", std::move(fields)}, {"hash", hash}, {"name", name}, {"type", type}};
  // With `self` unset the key is left out rather than written as null.
  if (self) record.emplace("self", *self);
  return record;
}

util::json::Value dayJson(const std::string& name, const std::string& blob, std::int64_t hash) {
  // Only name, blob and hash vary. The other fields are fixed: device M, kind mac, day 2025-03-01.
  // The blob goes in base64, as the kit writes bytes.
  return pendingJson("Day", name, hash,
                     {{"blob", util::base64_encode(blob)},
                      {"count", 3},
                      {"day", "2025-03-01"},
                      {"device", "M"},
                      {"format", 1},
                      {"kind", "mac"}});
}

std::string pageJson(util::json::Array records, bool more) {
  return util::json::write(util::json::Object{{"more", more}, {"records", std::move(records)}});
}

}  // namespace dwellbook::cloud::testing
