// The restore from the zone at the start of a launch's first round.
#include <gtest/gtest.h>

#include "Dwellbook/cloud/cloud_writer.h"
#include "Dwellbook/cloud/testing/writer_rig.h"
#include "Dwellbook/platform/settings_keys.h"
#include "Dwellbook/cloud/record_file.h"
#include "util/atomic_file.h"
#include "util/base64.h"
#include "util/json.h"
#include "util/testing/temp_dir.h"

namespace dwellbook::cloud {
namespace {

namespace fs = std::filesystem;
namespace keys = platform::keys;
using testing::WriterRig;
using Call = testing::ControlledDatabase::Call;

// Puts records into the zone as another machine's writer would have.
void seedZone(WriterRig& rig, std::vector<Record> records) {
  // Writes through a FolderDatabase of its own on the rig's record folder, so the zone holds
  // records that the writer under test never saved and must read back in its first round.
  FolderDatabase other({.root = rig.records()});
  bool zoneDone = false, saveDone = false;
  other.saveZone(CloudWriter::kZone, [&](auto r) {
    EXPECT_TRUE(r);
    zoneDone = true;
  });
  // The database answers through callbacks; waiting for the zone first keeps the record save from
  // running before the zone exists.
  ASSERT_TRUE(rig.waitUntil([&] { return zoneDone; }));
  other.saveRecords(CloudWriter::kZone, std::move(records), [&](auto r) {
    EXPECT_TRUE(r);
    saveDone = true;
  });
  ASSERT_TRUE(rig.waitUntil([&] { return saveDone; }));
}

// The "machine" field is what the restore compares with this machine's identity when it decides
// whether this Mac takes over a stored device id.
Record macDevice(const std::string& id, double written, const std::string& machine) {
  return {"Device", "device_" + id,
          {{"device", id}, {"kind", std::string("mac")}, {"lastWriteAt", Date{written}}, {"machine", machine}}};
}

// The blob is inline bytes "blob of <date>", so a test can predict the base64 text that the kit
// receives for each day.
Record day(const std::string& device, const std::string& date, const std::string& kind = "mac") {
  return {"Day", "day_" + device + "_" + date,
          {{"device", device}, {"kind", kind}, {"day", date}, {"blob", Bytes{"blob of " + date}}}};
}

// The "days" of each restore request.
std::vector<util::json::Array> requestedDays(const WriterRig& rig) {
  std::vector<util::json::Array> out;
  // Each request is parsed as JSON; a text that does not parse fails the test but is left out of
  // the result, so later size checks still run.
  for (const auto& text : rig.kit.restoreRequests()) {
    auto parsed = util::json::parse(text);
    EXPECT_TRUE(parsed) << text;
    if (parsed) out.push_back(parsed->find("days")->as_array());
  }
  return out;
}

// With nothing in the zone, no request goes to the kit and the restore callback is not called, yet
// the zone still counts as restored.
TEST(CloudWriterRestoreTest, EmptyZoneFinishesWithoutTheKit) {
  WriterRig rig;
  ASSERT_TRUE(rig.round());
  EXPECT_TRUE(rig.log.contains("cloud restore: read 0 days, 0 Macs"));
  EXPECT_TRUE(rig.writer->hasRestored());
  EXPECT_TRUE(rig.kit.restoreRequests().empty());
  EXPECT_EQ(rig.settings->text(keys::kCloudMacId)->size(), 36);  // a new id, made for the first page
  EXPECT_EQ(rig.restoreCalls, 0);
}

TEST(CloudWriterRestoreTest, ZoneReadInSeveralAnswersGoesToTheKitInOneRequestOncePerLaunch) {
  // Two changes per answer: the five seeded records come back over three answers (2, 2, 1), and
  // all of them still reach the kit in a single request.
  WriterRig rig(/*changesPerAnswer=*/2);
  seedZone(rig, {day("A", "2025-01-01"), day("A", "2025-01-02"), day("P", "2025-01-01", "ios"),
                 macDevice("A", 100, "other machine"), day("A", "2025-01-03")});
  rig.kit.setRestoreReply(R"({"errors":[],"intervals":40,"later":1,"restored_days":3})");
  ASSERT_TRUE(rig.round());
  EXPECT_EQ(rig.db->calls(Call::kZoneChanges), 3);
  auto requests = requestedDays(rig);
  ASSERT_EQ(requests.size(), 1u);
  // Four days: the three "mac" days of A plus the "ios" day of P. The Device record is counted as
  // a Mac rather than sent as a day.
  EXPECT_EQ(requests[0].size(), 4u);
  EXPECT_EQ(util::json::write(requests[0][0]),
            R"({"blob":")" + util::base64_encode("blob of 2025-01-01") + R"(","day":"2025-01-01","device":"A","kind":"mac"})");
  EXPECT_TRUE(rig.log.contains("cloud restore: read 4 days, 1 Macs"));
  EXPECT_TRUE(rig.log.contains("cloud restore: 3 days in, 1 later"));
  // The callback runs once because the reply brought days into the history ("restored_days": 3).
  EXPECT_EQ(rig.restoreCalls, 1);
  EXPECT_TRUE(rig.writer->hasRestored());

  // Another Mac's id is never taken over: this Mac got an id of its own.
  EXPECT_NE(rig.settings->text(keys::kCloudMacId), "A");

  ASSERT_TRUE(rig.round());  // restored in this launch: no second read
  EXPECT_EQ(rig.db->calls(Call::kZoneChanges), 3);
  EXPECT_EQ(rig.restoreCalls, 1);
}

// Of this machine's Device records, the one with the latest "lastWriteAt" is taken over: NEW (200)
// wins over OLD (100). OTHER (300) is later but belongs to another machine. An id already stored
// is never replaced.
TEST(CloudWriterRestoreTest, ThisMachinesEarlierIdIsTakenOverUnlessItHasOne) {
  {
    WriterRig rig;
    seedZone(rig, {macDevice("OLD", 100, testing::kThisMachine), macDevice("NEW", 200, testing::kThisMachine),
                   macDevice("OTHER", 300, "other machine")});
    ASSERT_TRUE(rig.round());
    EXPECT_EQ(rig.settings->text(keys::kCloudMacId), "NEW");
    auto request = util::json::parse(rig.kit.pageRequests().at(0));
    EXPECT_EQ(request->find("mac_id")->as_string(), "NEW");
  }
  {
    WriterRig rig;
    rig.settings->setValue(keys::kCloudMacId, "MINE");
    seedZone(rig, {macDevice("NEW", 200, testing::kThisMachine)});
    ASSERT_TRUE(rig.round());
    EXPECT_EQ(rig.settings->text(keys::kCloudMacId), "MINE");
  }
}

TEST(CloudWriterRestoreTest, KitRepliesDecideWhetherTheZoneIsReadAgain) {
  // Each case pairs a kit reply with whether the zone then counts as restored; when it does not,
  // the next round reads the zone and asks the kit again.
  struct Case {
    std::optional<std::string> reply;
    bool restored;
    int callbacks;
    std::string logged;
  };
  // A "waiting" answer and no answer at all leave the zone unrestored, while an answer that is no
  // JSON object still counts as restored. No case calls the callback, because none brings a day
  // in.
  const Case cases[] = {
      {R"({"restored_days":0,"later":5})", true, 0, "cloud restore: 0 days in, 5 later"},
      {R"({"waiting":"no Mac records yet","restored_days":0,"intervals":0})", false, 0,
       "cloud restore: 0 days in, 0 later"},
      {std::nullopt, false, 0, "cloud restore: 0 days in, 0 later"},
      {"not an object", true, 0, "cloud restore: 0 days in, 0 later"},
  };
  for (const Case& c : cases) {
    WriterRig rig;
    seedZone(rig, {day("A", "2025-01-01")});
    rig.kit.setRestoreReply(c.reply);
    ASSERT_TRUE(rig.round());
    EXPECT_EQ(rig.writer->hasRestored(), c.restored) << c.logged;
    EXPECT_EQ(rig.restoreCalls, c.callbacks);
    EXPECT_TRUE(rig.log.contains(c.logged)) << c.reply.value_or("(none)");
    EXPECT_TRUE(rig.writer->statusLine().startsWith(CloudWriter::kUpToDatePrefix));  // the upload goes on
    ASSERT_TRUE(rig.round());
    // The second round sends a second request only when the first restore did not count: 1 request
    // when restored, 2 when not.
    EXPECT_EQ(rig.kit.restoreRequests().size(), c.restored ? 1u : 2u);
  }
}

// A failed zone read stops the round before any page: no id is stored, the kit gets nothing, and a
// retry is scheduled.
TEST(CloudWriterRestoreTest, FailedReadIsOfflineAndNothingReachesTheKit) {
  WriterRig rig;
  seedZone(rig, {day("A", "2025-01-01"), macDevice("A", 1, testing::kThisMachine)});
  rig.db->failNext(Call::kZoneChanges, {0, "connection lost"});
  ASSERT_TRUE(rig.round());
  EXPECT_EQ(rig.writer->statusLine(), CloudWriter::kOffline);
  EXPECT_EQ(rig.errors(), std::vector<std::string>{"cloud: connection lost"});
  EXPECT_TRUE(rig.writer->hasPendingRetry());
  EXPECT_FALSE(rig.writer->hasRestored());
  EXPECT_TRUE(rig.kit.restoreRequests().empty());
  EXPECT_FALSE(rig.settings->contains(keys::kCloudMacId));
  EXPECT_TRUE(rig.kit.pageRequests().empty());
}

// The flag says the zone exists, so the writer does not save it, and the read then finds it
// missing. Clearing the flag and resetting the kit lets the next round make the zone again, where
// keeping the flag would fail every round.
TEST(CloudWriterRestoreTest, ZoneDeletedBeforeTheRestoreStartsOverInsteadOfFailingForever) {
  WriterRig rig;
  rig.settings->setValue(keys::kCloudZoneReady, true);  // from an earlier launch
  ASSERT_TRUE(rig.round());                             // the zone folder was never made here
  EXPECT_EQ(rig.writer->statusLine(), CloudWriter::kStartingOver);
  EXPECT_FALSE(rig.settings->flag(keys::kCloudZoneReady));
  EXPECT_EQ(rig.kit.resets(), 1);
  EXPECT_FALSE(rig.writer->hasPendingRetry());

  ASSERT_TRUE(rig.round());
  EXPECT_TRUE(rig.writer->hasRestored());
  EXPECT_TRUE(rig.writer->statusLine().startsWith(CloudWriter::kUpToDatePrefix));
}

// Days of the zone that cannot be restored: each is logged with why, and the
// status says so for the rest of the launch; the others go to the kit.
TEST(CloudWriterRestoreTest, DaysThatCannotBeRestoredAreLoggedWithWhyAndNamedInTheStatus) {
  // Six days fail in all: five the writer skips (03, 04, 05, 06, 07) and one the kit rejects (02).
  // Only 01 and 02 are sent to the kit.
  WriterRig rig;
  util::testing::TempDir assets;
  ASSERT_TRUE(util::write_file_atomically(assets / "blob", "asset blob"));
  seedZone(rig, {day("A", "2025-01-01"), day("A", "2025-01-02"),
                 {"Day", "day_A_2025-01-03",
                  {{"device", std::string("A")}, {"kind", std::string("mac")}, {"day", std::string("2025-01-03")},
                   {"blobAsset", Asset{assets / "blob"}}}}});
  // Builds a record file as the folder stores it; `blob` is spliced into "fields" next to the day,
  // device and kind.
  auto dayFile = [](const std::string& date, const std::string& blob) {
    return R"({"fields":{"day":{"text":")" + date + R"("},"device":{"text":"A"},"kind":{"text":"mac"},)" + blob +
           R"(},"name":"day_A_)" + date + R"(","type":"Day","v":1})";
  };
  const fs::path zone = rig.zone();
  const std::pair<std::string, std::string> written[] = {
      {"2025-01-04", dayFile("2025-01-04", R"("blobAsset":{"asset":"../../x"})")},
      {"2025-01-05", dayFile("2025-01-05", R"("blobAsset":{"asset":"/etc/passwd"})")},
      {"2025-01-06", dayFile("2025-01-06", R"("blob":{"bytes":"no base64!"})")},
      {"2025-01-07", dayFile("2025-01-07", R"("blob":{"bytes":"AAAA"})").substr(0, 40)},  // cut off by a sync
  };
  for (const auto& [date, text] : written) {
    ASSERT_TRUE(util::write_file_atomically(zone / ("day_A_" + date + ".json"), text));
  }
  // The record still names its asset, but the asset file is gone, so reading it fails with the
  // file's path.
  fs::remove(zone / recordfile::assetFileName("day_A_2025-01-03", "blobAsset"));  // not synced yet
  // The kit cannot decode one of the days it is given.
  rig.kit.setRestoreReply(
      R"({"errors":["A 2025-01-02: bad day blob: not raw DEFLATE"],"later":0,"restored_days":1})");

  ASSERT_TRUE(rig.round());
  ASSERT_EQ(requestedDays(rig).at(0).size(), 2u);
  const auto errors = rig.errors();
  const std::vector<std::string> want = {
      R"(cloud restore: skipped "day_A_2025-01-03": blobAsset: )" +
          (zone / recordfile::assetFileName("day_A_2025-01-03", "blobAsset")).string() + ": No such file or directory",
      R"(cloud restore: skipped "day_A_2025-01-04": no blob; "blobAsset": asset "../../x" is no file of the zone)",
      R"(cloud restore: skipped "day_A_2025-01-05": no blob; "blobAsset": asset "/etc/passwd" is no file of the zone)",
      R"(cloud restore: skipped "day_A_2025-01-06": no blob; "blob": not base64)",
      R"(cloud restore: skipped "day_A_2025-01-07": day_A_2025-01-07.json: not a record: )",
      R"(cloud restore: skipped day "A 2025-01-02: bad day blob: not raw DEFLATE")",
  };
  ASSERT_EQ(errors.size(), want.size()) << ::testing::PrintToString(errors);
  // Prefixes only, because the tail of each reason comes from the file system or the JSON parser.
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(errors[i].starts_with(want[i])) << errors[i];
  EXPECT_TRUE(rig.writer->hasRestored());
  EXPECT_TRUE(rig.writer->statusLine().endsWith("); 6 days could not be restored"))
      << rig.writer->statusLine().toStdString();

  // The suffix counts the last restore in this launch; with no second restore, the count of 6
  // stays on every later status line.
  ASSERT_TRUE(rig.round());  // no second restore in this launch, and the status keeps saying so
  EXPECT_TRUE(rig.writer->statusLine().endsWith("); 6 days could not be restored"));
}

}  // namespace
}  // namespace dwellbook::cloud
