#include "Dwellbook/cloud/folder_database.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QTest>
#include <map>
#include <set>

#include "Dwellbook/cloud/record_file.h"
#include "Dwellbook/platform/settings_keys.h"
#include "Dwellbook/platform/testing/manual_clock.h"
#include "Dwellbook/platform/testing/memory_settings_store.h"
#include "util/atomic_file.h"
#include "util/testing/file_names.h"
#include "util/testing/temp_dir.h"

namespace dwellbook::cloud {
namespace {

namespace fs = std::filesystem;

// Makes a call and waits for its answer.
template <class T, class Call>
std::expected<T, CloudError> ask(Call call) {
  std::optional<std::expected<T, CloudError>> answer;
  call([&](std::expected<T, CloudError> r) { answer = std::move(r); });
  EXPECT_FALSE(answer) << "answered inside the call";
  EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
  return answer ? std::move(*answer) : std::unexpected(CloudError{-1, "no answer"});
}

struct FolderDatabaseTest : ::testing::Test {
  util::testing::TempDir tmp;
  FolderDatabase db{{.root = tmp / "records", .changesPerAnswer = 2}};
  fs::path zone = tmp / "records" / "History";

  FolderDatabaseTest() { fs::create_directories(tmp / "records"); }

  std::expected<AccountStatus, CloudError> account() {
    return ask<AccountStatus>([&](auto reply) { db.accountStatus(reply); });
  }
  std::expected<void, CloudError> saveZone() {
    return ask<void>([&](auto reply) { db.saveZone("History", reply); });
  }
  std::expected<std::vector<RecordSaveResult>, CloudError> save(std::vector<Record> records) {
    return ask<std::vector<RecordSaveResult>>([&](auto reply) { db.saveRecords("History", records, reply); });
  }
  // Every record of the zone, following "more coming"; the number of answers.
  std::pair<std::vector<ChangedRecord>, int> readAll(std::vector<std::string> keys = {}) {
    std::vector<ChangedRecord> out;
    std::optional<std::string> token;
    int answers = 0;
    for (;;) {
      auto r = ask<ZoneChanges>([&](auto reply) { db.zoneChanges("History", token, keys, reply); });
      if (!r) {
        ADD_FAILURE() << r.error().description;
        break;
      }
      ++answers;
      for (auto& c : r->changed) out.push_back(std::move(c));
      if (!r->moreComing) break;
      token = r->token;
    }
    return {std::move(out), answers};
  }
};

TEST_F(FolderDatabaseTest, AccountFollowsTheFolderSetting) {
  auto settings = platform::testing::memorySettings();
  followFolderSetting(*settings, db);
  EXPECT_EQ(account(), AccountStatus::kNoAccount);  // no folder set: not signed in
  settings->setValue(platform::keys::kCloudFolder, QString::fromStdString((tmp / "records").string()));
  EXPECT_EQ(account(), AccountStatus::kAvailable);
  // A folder that is not there (an unmounted share) is passing trouble.
  settings->setValue(platform::keys::kCloudFolder, QString::fromStdString((tmp / "gone").string()));
  auto missing = account();
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().description.find("gone"), std::string::npos);
}

TEST_F(FolderDatabaseTest, ZoneMustBeSavedBeforeRecordsAndIsReadBackInAnswersOfLimitedSize) {
  std::vector<Record> records;
  for (int i = 0; i < 5; ++i) {
    records.push_back({"Day", "day_M_2025-03-0" + std::to_string(i + 1),
                       {{"day", std::string("2025-03-01")}, {"count", std::int64_t{i}}}});
  }
  auto early = save(records);
  ASSERT_TRUE(early);
  ASSERT_EQ(early->size(), 5u);
  for (const auto& r : *early) EXPECT_EQ(r.error, (CloudError{kZoneNotFound, "Zone not found"}));
  auto unread = ask<ZoneChanges>([&](auto reply) { db.zoneChanges("History", std::nullopt, {}, reply); });
  ASSERT_FALSE(unread);
  EXPECT_EQ(unread.error().code, kZoneNotFound);

  ASSERT_TRUE(saveZone());
  ASSERT_TRUE(saveZone());  // saving it again is fine
  auto saved = save(records);
  ASSERT_TRUE(saved);
  for (const auto& r : *saved) EXPECT_EQ(r.error, std::nullopt) << r.name;

  auto [changed, answers] = readAll({"count"});
  EXPECT_EQ(answers, 3);
  ASSERT_EQ(changed.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(changed[i].record);
    EXPECT_EQ(changed[i].record->name, records[i].name);
    EXPECT_EQ(changed[i].record->fields, (Fields{{"count", std::int64_t{i}}}));  // only the keys asked for
  }
}

TEST_F(FolderDatabaseTest, AssetsAreCopiedBesideTheRecordAndDroppedWhenTheRecordNoLongerHasThem) {
  ASSERT_TRUE(saveZone());
  ASSERT_TRUE(util::write_file_atomically(tmp / "blob", "big blob"));
  auto saved = save({{"Day", "day_M_2025-03-01", {{"blobAsset", Asset{tmp / "blob"}}}},
                     {"App", "app_x", {{"icon", Asset{tmp / "no-such-icon.png"}}}},
                     {"App", "app_y", {{"name", std::string("Y")}}}});
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)[0].error, std::nullopt);
  EXPECT_TRUE((*saved)[1].error);  // its icon file is missing: this record fails, the others do not
  EXPECT_EQ((*saved)[2].error, std::nullopt);
  fs::remove(tmp / "blob");  // the writer removes its temporary file after the save

  const fs::path asset = zone / recordfile::assetFileName("day_M_2025-03-01", "blobAsset");
  auto [changed, answers] = readAll();
  ASSERT_EQ(changed.size(), 2u);  // app_y, then the day: file-name order
  EXPECT_EQ(changed[0].name, "app_y");
  ASSERT_TRUE(changed[1].record);
  EXPECT_EQ(changed[1].record->fields.at("blobAsset"), FieldValue(Asset{asset}));
  EXPECT_EQ(util::read_file(asset), "big blob");

  // The day shrank: its blob travels in the record now, the old asset goes.
  ASSERT_TRUE(save({{"Day", "day_M_2025-03-01", {{"blob", Bytes{"small"}}}}}));
  EXPECT_FALSE(fs::exists(asset));
}

TEST_F(FolderDatabaseTest, DamagedOrForeignFilesInTheZoneDoNotStopTheRead) {
  ASSERT_TRUE(saveZone());
  ASSERT_TRUE(save({{"Device", "device_M", {{"kind", std::string("mac")}}}}));
  ASSERT_TRUE(util::write_file_atomically(zone / "day_X.json", "{\"type\":"));  // cut off by a sync
  ASSERT_TRUE(util::write_file_atomically(zone / "notes.txt", "hello"));
  ASSERT_TRUE(util::write_file_atomically(zone / "device_M.json.tmp", "half"));
  auto [changed, answers] = readAll();
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(changed[0].name, "day_X");
  EXPECT_FALSE(changed[0].record);
  ASSERT_TRUE(changed[1].record);
  EXPECT_EQ(changed[1].record->name, "device_M");
}

// A peer of the folder plants links where the writer writes: under the name
// the old writer used for its temporary file, and in place of a record.
TEST_F(FolderDatabaseTest, PlantedLinksNeverCarryAWriteOutsideTheFolder) {
  ASSERT_TRUE(saveZone());
  const fs::path outside = tmp / "outside";
  ASSERT_TRUE(util::write_file_atomically(outside, "precious"));
  fs::create_symlink(outside, zone / "device_M.json.tmp");
  fs::create_symlink(outside, zone / "day_M_2025-03-01.json");
  fs::create_symlink(outside, zone / "day_M_2025-03-01.blobAsset.asset.tmp");
  ASSERT_TRUE(util::write_file_atomically(tmp / "blob", "asset bytes"));

  auto saved = save({{"Device", "device_M", {{"kind", std::string("mac")}}},
                     {"Day", "day_M_2025-03-01", {{"blobAsset", Asset{tmp / "blob"}}}}});
  ASSERT_TRUE(saved);
  for (const auto& r : *saved) EXPECT_EQ(r.error, std::nullopt) << r.name;
  EXPECT_EQ(util::read_file(outside).value(), "precious");
  for (const char* file : {"device_M.json", "day_M_2025-03-01.json", "day_M_2025-03-01.blobAsset.asset"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(zone / file))) << file;
  }
  auto [changed, answers] = readAll();
  ASSERT_EQ(changed.size(), 2u);
  for (const auto& c : changed) EXPECT_TRUE(c.record) << c.name;
}

// What a peer may sync in place of a record file or an asset: a FIFO, a link
// to /dev/zero, a folder, a file far larger than any record. Each is refused
// at once with why, and every other record is read.
TEST_F(FolderDatabaseTest, HostileFilesAreRefusedAtOnceAndTheRestIsRead) {
  ASSERT_TRUE(saveZone());
  ASSERT_TRUE(util::write_file_atomically(tmp / "blob", "asset bytes"));
  std::vector<Record> days;
  for (const char* name : {"day_M_1", "day_M_2", "day_M_3", "day_M_4"}) {
    days.push_back({"Day", name, {{"blobAsset", Asset{tmp / "blob"}}}});
  }
  ASSERT_TRUE(save(days));
  auto assetOf = [&](const char* name) { return zone / recordfile::assetFileName(name, "blobAsset"); };
  // Assets: a FIFO, a link to /dev/zero, a file past the limit; day_M_4's stays.
  fs::remove(assetOf("day_M_1"));
  ASSERT_EQ(::mkfifo(assetOf("day_M_1").c_str(), 0600), 0);
  fs::remove(assetOf("day_M_2"));
  fs::create_symlink("/dev/zero", assetOf("day_M_2"));
  fs::resize_file(assetOf("day_M_3"), recordfile::kMaxAssetFileBytes + 1);  // sparse: no disk used
  // Record files.
  ASSERT_EQ(::mkfifo((zone / "day_F.json").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", zone / "day_Z.json");
  fs::create_directory(zone / "day_D.json");
  ASSERT_TRUE(util::write_file_atomically(zone / "day_L.json", ""));
  fs::resize_file(zone / "day_L.json", recordfile::kMaxRecordFileBytes + 1);

  auto [changed, answers] = readAll();
  std::map<std::string, std::string> got;  // name: the record's fate
  for (const auto& c : changed) {
    if (!c.record) {
      got[c.name] = c.record.error().description;
      continue;
    }
    auto asset = c.assets.find("blobAsset");
    ASSERT_NE(asset, c.assets.end()) << c.name;
    got[c.name] = asset->second ? "read: " + *asset->second : asset->second.error();
  }
  const std::string bytes = std::to_string(recordfile::kMaxAssetFileBytes);
  EXPECT_EQ(got, (std::map<std::string, std::string>{
                     {"day_D", (zone / "day_D.json").string() + ": not a regular file"},
                     {"day_F", (zone / "day_F.json").string() + ": not a regular file"},
                     {"day_L", (zone / "day_L.json").string() + ": larger than " + bytes + " bytes"},
                     {"day_M_1", assetOf("day_M_1").string() + ": not a regular file"},
                     {"day_M_2", assetOf("day_M_2").string() + ": a symbolic link"},
                     {"day_M_3", assetOf("day_M_3").string() + ": larger than " + bytes + " bytes"},
                     {"day_M_4", "read: asset bytes"},
                     {"day_Z", (zone / "day_Z.json").string() + ": a symbolic link"},
                 }));
}

// The records a round may count as held: those that read whole with their
// assets. A truncated or deleted record, or one whose asset is gone, is not.
TEST_F(FolderDatabaseTest, RecordNamesAreTheRecordsThatReadWhole) {
  ASSERT_TRUE(util::write_file_atomically(tmp / "blob", "asset bytes"));
  auto names = [&] { return ask<std::vector<std::string>>([&](auto reply) { db.recordNames("History", reply); }); };
  ASSERT_EQ(names().error().code, kZoneNotFound);
  ASSERT_TRUE(saveZone());
  ASSERT_TRUE(save({{"Device", "device_M", {{"kind", std::string("mac")}}},
                    {"Day", "day_M_1", {{"blob", Bytes{"b"}}}},
                    {"Day", "day_M_2", {{"blob", Bytes{"b"}}}},
                    {"Day", "day_M_3", {{"blobAsset", Asset{tmp / "blob"}}}},
                    {"Day", "day_M_4", {{"blobAsset", Asset{tmp / "blob"}}}},
                    {"Day", "day_M_5", {{"blob", Bytes{"b"}}}}}));
  EXPECT_EQ(names(), (std::vector<std::string>{"day_M_1", "day_M_2", "day_M_3", "day_M_4", "day_M_5", "device_M"}));

  fs::resize_file(zone / "day_M_1.json", 20);  // truncated by a sync
  fs::remove(zone / "day_M_2.json");
  fs::remove(zone / recordfile::assetFileName("day_M_3", "blobAsset"));
  fs::remove(zone / "day_M_5.json");
  ASSERT_EQ(::mkfifo((zone / "day_M_5.json").c_str(), 0600), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"day_M_4", "device_M"}));
}

// A record the folder cannot take fails alone, with the system's reason.
TEST_F(FolderDatabaseTest, RecordsTheFolderCannotTakeFailWithTheReason) {
  ASSERT_TRUE(saveZone());
  fs::create_directory(zone / recordfile::fileName("day_M_1"));
  const std::string longName = "day_" + std::string(250, 'A') + "_2025-03-01";
  auto saved = save({{"Day", "day_M_1", {}}, {"Day", longName, {}}, {"Day", "day_M_2", {}}});
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->size(), 3u);
  EXPECT_EQ((*saved)[0].error, (CloudError{0, "Is a directory"}));
  EXPECT_EQ((*saved)[1].error, (CloudError{0, "File name too long"}));
  EXPECT_EQ((*saved)[2].error, std::nullopt);
  EXPECT_GT(recordfile::longestFileName(longName), recordfile::kMaxFileNameBytes);
  EXPECT_LE(recordfile::longestFileName("day_M_2"), recordfile::kMaxFileNameBytes);
}

// A History that is a link is never followed, whatever the call, and one
// that is a file is no zone; the record folder itself may be a link.
TEST_F(FolderDatabaseTest, ZoneThatIsALinkOrAFileIsRefusedByEveryCall) {
  const fs::path elsewhere = tmp / "elsewhere";
  fs::create_directories(elsewhere);
  ASSERT_TRUE(util::write_file_atomically(elsewhere / "day_X.json", R"({"fields":{},"name":"day_X","type":"Day"})"));
  for (const bool link : {true, false}) {
    fs::remove(zone);
    if (link) {
      fs::create_directory_symlink(elsewhere, zone);
    } else {
      ASSERT_TRUE(util::write_file_atomically(zone, "a file"));
    }
    const CloudError refused = link ? CloudError{kZoneIsLink, zone.string() + ": a symbolic link; nothing is read or "
                                                                               "written through it"}
                                    : CloudError{kZoneNotAFolder, zone.string() + ": not a folder"};
    EXPECT_EQ(saveZone(), std::unexpected(refused));
    EXPECT_EQ(save({{"Day", "day_M_1", {}}}), std::unexpected(refused));
    EXPECT_EQ(ask<ZoneChanges>([&](auto reply) { db.zoneChanges("History", std::nullopt, {}, reply); }).error(),
              refused);
    EXPECT_EQ(ask<std::vector<std::string>>([&](auto reply) { db.recordNames("History", reply); }).error(), refused);
    EXPECT_EQ(account(), AccountStatus::kAvailable);  // the record folder is fine
  }
  std::vector<std::string> inElsewhere;
  for (const auto& entry : fs::directory_iterator(elsewhere)) inElsewhere.push_back(entry.path().filename());
  EXPECT_EQ(inElsewhere, std::vector<std::string>{"day_X.json"});

  // The record folder reached through a link of the user's: used.
  fs::remove(zone);
  fs::create_directory_symlink(tmp / "records", tmp / "link");
  db.setRoot(tmp / "link");
  ASSERT_TRUE(saveZone());
  ASSERT_TRUE(save({{"Day", "day_M_1", {}}}));
  EXPECT_TRUE(fs::is_regular_file(zone / "day_M_1.json"));
}

// Temporary files of writes killed before their rename go once they are ten
// minutes old by the clock; a write in flight, and every file not of the
// writer's own pattern, stays.
TEST_F(FolderDatabaseTest, StaleTemporariesOfTheWriterAreRemovedAndNothingElse) {
  platform::testing::ManualClock clock;
  FolderDatabase timed{{.root = tmp / "records", .clock = &clock}};
  ASSERT_TRUE(saveZone());
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
  auto plant = [&](const std::string& name, std::int64_t ageSeconds) {
    ASSERT_TRUE(util::write_file_atomically(zone / name, "half"));
    const timespec times[2] = {{now - ageSeconds, 0}, {now - ageSeconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (zone / name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  };
  plant("day_M_1.json.0123456789abcdef.tmp", 601);
  plant("day_M_1.blobAsset.asset.fedcba9876543210.tmp", 3600);
  plant("day_M_2.json.0123456789abcdef.tmp", 300);  // a write in flight
  plant("day_M_3.json.tmp", 3600);                    // not the writer's pattern
  plant("notes.txt.0123456789abcdef.tmp", 3600);      // not a record's
  plant("day_M_4.json.0123456789ABCDEF.tmp", 3600);
  fs::create_directory(zone / "day_M_5.json.0123456789abcdef.tmp");

  auto names = ask<std::vector<std::string>>([&](auto reply) { timed.recordNames("History", reply); });
  ASSERT_TRUE(names);
  EXPECT_EQ(util::testing::file_names(zone), (std::set<std::string>{"day_M_2.json.0123456789abcdef.tmp", "day_M_3.json.tmp",
                                         "notes.txt.0123456789abcdef.tmp", "day_M_4.json.0123456789ABCDEF.tmp",
                                         "day_M_5.json.0123456789abcdef.tmp"}));
}

}  // namespace
}  // namespace dwellbook::cloud
