// A cloud writer wired to fakes for tests: a manual clock, settings in
// memory, a recording log, the test control over a record folder in a
// temporary folder, and a scripted kit. Plus builders of the kit's page texts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Dwellbook/cloud/cloud_writer.h"
#include "Dwellbook/cloud/folder_database.h"
#include "Dwellbook/cloud/testing/controlled_database.h"
#include "Dwellbook/cloud/testing/fake_sync_kit.h"
#include "Dwellbook/platform/settings.h"
#include "Dwellbook/platform/testing/manual_clock.h"
#include "Dwellbook/platform/testing/recording_log.h"
#include "util/json.h"
#include "util/testing/temp_dir.h"

namespace dwellbook::cloud::testing {

inline constexpr char kThisMachine[] = "identity-of-this-machine";

struct WriterRig {
  util::testing::TempDir tmp;
  platform::testing::ManualClock clock;
  std::unique_ptr<platform::Settings> settings;
  platform::testing::RecordingLogSink log;
  std::unique_ptr<FolderDatabase> folder;
  std::unique_ptr<ControlledDatabase> db;
  FakeSyncKit kit;
  std::unique_ptr<CloudWriter> writer;
  int rounds = 0;        // rounds begun
  int restoreCalls = 0;  // onRestore calls

  // `changesPerAnswer`: records per zone-changes answer of the folder.
  explicit WriterRig(std::size_t changesPerAnswer = 200);
  ~WriterRig();

  std::filesystem::path records() const { return tmp.path() / "records"; }
  std::filesystem::path zone() const { return records() / CloudWriter::kZone; }
  std::filesystem::path tempDir() const { return tmp.path() / "tmp"; }

  // Processes queued calls until `done` holds; false after 60 s.
  bool waitUntil(const std::function<bool()>& done);
  // Until the writer is idle and no answer is on its way.
  bool settle();
  // Asks for a round and settles.
  bool round();

  // What the kit was asked for: each page request's "force_self".
  std::vector<bool> forceSelfRequests() const;
  std::vector<std::string> errors() const;  // error-level log messages
};

// One record of a page, as the kit writes it.
util::json::Value pendingJson(const std::string& type, const std::string& name, std::int64_t hash,
                              util::json::Object fields, std::optional<bool> self = std::nullopt);
// A Day record whose blob is `blob` (bytes, written as base64).
util::json::Value dayJson(const std::string& name, const std::string& blob, std::int64_t hash = 1);
// A page text.
std::string pageJson(util::json::Array records, bool more);

}  // namespace dwellbook::cloud::testing
