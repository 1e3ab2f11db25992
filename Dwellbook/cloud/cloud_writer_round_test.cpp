// One upload round: account, zone, pages of records, acknowledgements, and
// how each way of failing ends.
#include <gtest/gtest.h>

#include <QDir>
#include <filesystem>
#include <set>

#include "Dwellbook/cloud/cloud_writer.h"
#include "Dwellbook/cloud/record_file.h"
#include "Dwellbook/cloud/testing/writer_rig.h"
#include "Dwellbook/platform/settings_keys.h"
#include "util/atomic_file.h"
#include "util/json.h"

namespace dwellbook::cloud {
namespace {

namespace fs = std::filesystem;
namespace keys = platform::keys;
using namespace std::chrono_literals;
using testing::dayJson;
using testing::pageJson;
using testing::pendingJson;
using testing::WriterRig;
using Call = testing::ControlledDatabase::Call;
using util::json::Array;

bool upToDate(const WriterRig& rig) { return rig.writer->statusLine().startsWith(CloudWriter::kUpToDatePrefix); }

// Names of the acknowledged records, over every acknowledgement so far.
std::vector<std::string> acknowledged(const WriterRig& rig) {
  std::vector<std::string> out;
  for (const auto& text : rig.kit.acknowledgements()) {
    auto parsed = util::json::parse(text);
    EXPECT_TRUE(parsed && parsed->is_array()) << text;
    if (!parsed || !parsed->is_array()) continue;
    for (const auto& item : parsed->as_array()) out.push_back(item.find("name")->as_string());
  }
  return out;
}

TEST(CloudWriterRoundTest, FirstRoundMakesTheZoneAndUploadsThePage) {
  WriterRig rig;
  rig.kit.queuePage(pageJson({dayJson("day_M_2025-03-01", "blob bytes", -7),
                              pendingJson("Overrides", "overrides", 9, {{"map", "{}"}, {"changedAt", nullptr}})},
                             false));
  ASSERT_TRUE(rig.round());
  EXPECT_TRUE(rig.settings->flag(keys::kCloudZoneReady));
  EXPECT_TRUE(fs::exists(rig.zone() / recordfile::fileName("day_M_2025-03-01")));
  EXPECT_TRUE(fs::exists(rig.zone() / recordfile::fileName("overrides")));
  EXPECT_EQ(rig.kit.acknowledgements(),
            std::vector<std::string>{R"([{"name":"day_M_2025-03-01","hash":-7},{"name":"overrides","hash":9}])"});
  EXPECT_TRUE(upToDate(rig));
  EXPECT_TRUE(rig.log.contains("cloud: uploaded 2 records"));
  EXPECT_TRUE(rig.errors().empty());
  EXPECT_FALSE(rig.writer->hasPendingRetry());

  // The next round finds the zone known and the outbox empty.
  ASSERT_TRUE(rig.round());
  EXPECT_EQ(rig.db->calls(Call::kSaveZone), 1);
  EXPECT_TRUE(rig.log.contains("cloud: uploaded 0 records"));
}

TEST(CloudWriterRoundTest, AccountAndZoneTroubleEndTheRound) {
  {  // signed out: say so, nothing else
    WriterRig rig;
    rig.db->setAccountStatus(AccountStatus::kTemporarilyUnavailable);
    ASSERT_TRUE(rig.round());
    EXPECT_EQ(rig.writer->statusLine(), CloudWriter::kNotSignedIn);
    EXPECT_FALSE(rig.writer->hasPendingRetry());
    EXPECT_TRUE(rig.log.lines().empty());
    EXPECT_EQ(rig.db->calls(Call::kSaveZone), 0);
    EXPECT_TRUE(rig.kit.pageRequests().empty());
  }
  {  // no record folder set: not signed in either
    WriterRig rig;
    rig.folder->setRoot(std::nullopt);
    ASSERT_TRUE(rig.round());
    EXPECT_EQ(rig.writer->statusLine(), CloudWriter::kNotSignedIn);
  }
  {  // the zone cannot be made: offline, one retry, the zone still unknown
    WriterRig rig;
    rig.db->failNext(Call::kSaveZone, {0, "disk full"});
    ASSERT_TRUE(rig.round());
    EXPECT_EQ(rig.writer->statusLine(), CloudWriter::kOffline);
    EXPECT_EQ(rig.errors(), std::vector<std::string>{"cloud: disk full"});
    EXPECT_TRUE(rig.writer->hasPendingRetry());
    EXPECT_FALSE(rig.settings->flag(keys::kCloudZoneReady));
  }
}

TEST(CloudWriterRoundTest, OwnDeviceRecordIsSentAgainAfterAnHour) {
  struct Case {
    std::optional<double> heartbeatAgo;  // none: the reset value 0
    bool forceSelf;
  };
  for (const Case& c : {Case{std::nullopt, true}, Case{3600.0, false}, Case{3601.0, true}, Case{10.0, false}}) {
    WriterRig rig;
    const double now = platform::secondsSince1970(rig.clock.now());
    rig.settings->setValue(keys::kCloudHeartbeat, c.heartbeatAgo ? now - *c.heartbeatAgo : 0.0);
    ASSERT_TRUE(rig.round());
    EXPECT_EQ(rig.forceSelfRequests(), std::vector<bool>{c.forceSelf}) << c.heartbeatAgo.value_or(-1);
  }

  // Once the own record is saved, the round's next page does not ask again.
  WriterRig rig;
  rig.kit.queuePage(pageJson({pendingJson("Device", "device_M", 1, {{"device", "M"}, {"kind", "mac"}}, true)}, true));
  rig.kit.queuePage(pageJson({dayJson("day_M_2025-03-01", "x")}, false));
  ASSERT_TRUE(rig.round());
  EXPECT_EQ(rig.forceSelfRequests(), (std::vector<bool>{true, false}));
  EXPECT_EQ(rig.settings->number(keys::kCloudHeartbeat), platform::secondsSince1970(rig.clock.now()));
}

TEST(CloudWriterRoundTest, PartlySavedPageIsAcknowledgedInPartAndRetried) {
  WriterRig rig;
  Array records;
  for (int i = 0; i < 100; ++i) records.push_back(dayJson("day_M_d" + std::to_string(i), "x", i));
  rig.kit.queuePage(pageJson(std::move(records), true));
  rig.db->failRecord("day_M_d42", {0, "record too large"});
  rig.db->shuffleResults(7);
  ASSERT_TRUE(rig.round());

  auto names = acknowledged(rig);
  EXPECT_EQ(names.size(), 99u);
  EXPECT_EQ(std::count(names.begin(), names.end(), "day_M_d42"), 0);
  EXPECT_EQ(rig.errors(), std::vector<std::string>{"cloud: day_M_d42: record too large"});
  EXPECT_TRUE(rig.writer->hasPendingRetry());
  EXPECT_TRUE(rig.writer->statusLine().startsWith("iCloud: 1 record could not be saved ("));
  EXPECT_TRUE(rig.writer->statusLine().endsWith("): day_M_d42: record too large"));
  EXPECT_TRUE(rig.log.contains("cloud: uploaded 99 records, 1 could not be saved"));
  // The page said "more": the next one asks for one record more, for the
  // one that failed.
  ASSERT_EQ(rig.kit.pageRequests().size(), 2u);
  EXPECT_EQ(util::json::parse(rig.kit.pageRequests()[1])->find("limit")->as_int64(), 101);
}

// The kit as the folder sees it: records of this machine come in pages in
// one order, each due until the zone holds it whole ("held").
std::string pageOf(const std::vector<std::string>& names, const std::string& request) {
  auto parsed = util::json::parse(request);
  const auto limit = static_cast<std::size_t>(parsed->find("limit")->as_int64().value());
  std::set<std::string> held;
  for (const auto& name : parsed->find("held")->as_array()) held.insert(name.as_string());
  Array page;
  std::size_t due = 0;
  for (const std::string& name : names) {
    if (held.contains(name)) continue;
    if (++due <= limit) page.push_back(dayJson(name, "blob of " + name));
  }
  return pageJson(std::move(page), due > limit);
}

// Records the folder refuses for good (a folder where the record file goes,
// a name longer than a file name may be) come first in every page: they are
// counted in the status line with the first one's reason, and every other
// record is saved in the same round, until a round saves them too.
TEST(CloudWriterRoundTest, RecordsThatCannotBeSavedAreNamedInTheStatusAndNeverHoldTheOthersBack) {
  WriterRig rig;
  const std::string longName = "day_" + std::string(250, 'A') + "_2025-03-01";
  std::vector<std::string> names = {longName, "day_M_000", "day_M_001"};
  for (int i = 2; i < 250; ++i) {
    names.push_back("day_M_" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i));
  }
  rig.kit.setPageSource([&names](const std::string& request) { return pageOf(names, request); });
  for (const char* blocked : {"day_M_000", "day_M_001"}) {
    fs::create_directories(rig.zone() / recordfile::fileName(blocked));
  }
  ASSERT_TRUE(rig.round());

  const QString line = rig.writer->statusLine();
  EXPECT_TRUE(line.startsWith("iCloud: 3 records could not be saved (")) << line.toStdString();
  // The first by name, its middle given up for one line of a menu; the
  // folders in the way could not be restored either.
  EXPECT_TRUE(line.endsWith(QString::fromStdString("): day_" + std::string(19, 'A') + "\u2026" + std::string(13, 'A') +
                                                   "_2025-03-01: File name too long; 2 days could not be restored")))
      << line.toStdString();
  const auto errors = rig.errors();
  ASSERT_GE(errors.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(errors.end() - 3, errors.end()),
            (std::vector<std::string>{"cloud: " + longName + ": File name too long", "cloud: day_M_000: Is a directory",
                                      "cloud: day_M_001: Is a directory"}));
  for (std::size_t i = 3; i < names.size(); ++i) {
    EXPECT_TRUE(fs::is_regular_file(rig.zone() / recordfile::fileName(names[i]))) << names[i];
  }
  EXPECT_TRUE(rig.writer->hasPendingRetry());
  EXPECT_TRUE(
      rig.log.contains("cloud: uploaded " + std::to_string(names.size() - 3) + " records, 3 could not be saved"));

  // The retry finds the same records failing: the next try waits for the
  // hourly round.
  rig.clock.advance(CloudWriter::kRetryDelay);
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.rounds, 2);
  EXPECT_TRUE(rig.writer->statusLine().startsWith("iCloud: 3 records could not be saved ("));
  EXPECT_FALSE(rig.writer->hasPendingRetry());

  // The folders go; the long name stays: one record left, named.
  for (const char* blocked : {"day_M_000", "day_M_001"}) fs::remove(rig.zone() / recordfile::fileName(blocked));
  ASSERT_TRUE(rig.round());
  EXPECT_TRUE(rig.writer->statusLine().startsWith("iCloud: 1 record could not be saved ("));
  EXPECT_TRUE(fs::is_regular_file(rig.zone() / recordfile::fileName("day_M_000")));

  // Once every record is saved, up to date again.
  names.erase(names.begin());
  ASSERT_TRUE(rig.round());
  EXPECT_TRUE(upToDate(rig)) << rig.writer->statusLine().toStdString();
}

// A History that is a link, or a file, is never used: nothing is read or
// written there, the status line says why, and no retry comes before the
// hourly round; once a folder stands there, the next round syncs.
TEST(CloudWriterRoundTest, HistoryThatIsALinkOrAFileIsRefused) {
  for (const bool link : {true, false}) {
    for (const bool zoneKnown : {false, true}) {
      WriterRig rig;
      if (zoneKnown) {
        rig.kit.queuePage(pageJson({dayJson("day_M_1", "x")}, false));
        ASSERT_TRUE(rig.round());
      }
      const fs::path elsewhere = rig.tmp.path() / "elsewhere";
      fs::create_directories(elsewhere);
      if (zoneKnown) {
        ASSERT_TRUE(util::write_file_atomically(elsewhere / "day_M_1.json", "kept"));
        fs::rename(rig.zone() / "day_M_1.json", rig.tmp.path() / "moved.json");
        fs::remove_all(rig.zone());
      }
      if (link) {
        fs::create_directory_symlink(elsewhere, rig.zone());
      } else {
        ASSERT_TRUE(util::write_file_atomically(rig.zone(), "a file"));
      }
      rig.kit.queuePage(pageJson({dayJson("day_M_2", "y")}, false));
      const std::size_t requests = rig.kit.pageRequests().size();
      ASSERT_TRUE(rig.round());

      const std::string what = link ? "a symbolic link; nothing is read or written through it" : "not a folder";
      EXPECT_EQ(rig.writer->statusLine(), link ? CloudWriter::kZoneIsLinkLine : CloudWriter::kZoneNotAFolderLine);
      EXPECT_EQ(rig.errors(), std::vector<std::string>{"cloud: " + rig.zone().string() + ": " + what});
      EXPECT_FALSE(rig.writer->hasPendingRetry());
      EXPECT_EQ(rig.kit.pageRequests().size(), requests);
      EXPECT_EQ(rig.restoreCalls, 0);
      std::vector<std::string> inElsewhere;
      for (const auto& entry : fs::directory_iterator(elsewhere)) inElsewhere.push_back(entry.path().filename());
      EXPECT_EQ(inElsewhere, zoneKnown ? std::vector<std::string>{"day_M_1.json"} : std::vector<std::string>{});

      fs::remove(rig.zone());
      fs::create_directory(rig.zone());
      ASSERT_TRUE(rig.round());
      EXPECT_TRUE(upToDate(rig)) << rig.writer->statusLine().toStdString();
      EXPECT_TRUE(fs::is_regular_file(rig.zone() / "day_M_2.json"));
    }
  }
}

TEST(CloudWriterRoundTest, AtMost50PagesARound) {
  WriterRig rig;
  int page = 0;
  rig.kit.setPageSource([&page](const std::string&) {
    return pageJson({dayJson("day_M_p" + std::to_string(page++), "x")}, true);
  });
  ASSERT_TRUE(rig.round());
  EXPECT_EQ(rig.kit.pageRequests().size(), 50u);
  EXPECT_EQ(rig.kit.acknowledgements().size(), 50u);
  EXPECT_TRUE(upToDate(rig));
  EXPECT_TRUE(rig.log.contains("cloud: uploaded 50 records"));
  EXPECT_FALSE(rig.writer->hasPendingRetry());
}

// A history another program holds takes the records' save but not its note:
// the kit would hand the same page out again, so the round stops at once,
// says so instead of "up to date", and a retry saves and notes the page.
TEST(CloudWriterRoundTest, UploadTheHistoryCannotNoteEndsTheRoundAndIsRetried) {
  WriterRig rig;
  const auto page = [](bool more) {
    return pageJson({dayJson("day_M_2025-03-01", "x", 1), dayJson("day_M_2025-03-02", "y", 2)}, more);
  };
  rig.kit.queuePage(page(true));
  rig.kit.failAcknowledgements("database is locked");
  ASSERT_TRUE(rig.round());
  EXPECT_EQ(rig.kit.pageRequests().size(), 1u);  // "more" notwithstanding
  EXPECT_EQ(rig.kit.acknowledgements().size(), 1u);
  EXPECT_TRUE(fs::exists(rig.zone() / recordfile::fileName("day_M_2025-03-02")));
  EXPECT_TRUE(rig.writer->statusLine().startsWith(CloudWriter::kUnrecordedPrefix));
  EXPECT_TRUE(rig.writer->statusLine().endsWith("): database is locked"));
  EXPECT_EQ(rig.errors(),
            std::vector<std::string>{"cloud: saved 2 records but could not record the upload: database is locked"});
  EXPECT_TRUE(rig.writer->hasPendingRetry());

  // Let go: the same page comes again, is saved over itself and noted.
  rig.kit.failAcknowledgements(std::nullopt);
  rig.kit.queuePage(page(false));
  ASSERT_TRUE(rig.round());
  EXPECT_EQ(acknowledged(rig).size(), 4u);
  EXPECT_TRUE(upToDate(rig));
}

// A page of which nothing was saved has nothing to note, so the history is
// not asked to: where another program holds it, the status names the
// records that could not be saved rather than a note that could not be
// written, and the retry saves them once they can be.
TEST(CloudWriterRoundTest, PageWithNothingSavedIsNotNotedAndSaysWhichRecordsWereNot) {
  const auto page = [](bool more) {
    return pageJson({dayJson("day_M_2025-03-01", "x", 1), dayJson("day_M_2025-03-02", "y", 2)}, more);
  };
  {
    WriterRig rig;
    rig.kit.queuePage(page(false));
    rig.kit.failAcknowledgements("database is locked");
    rig.db->failRecord("day_M_2025-03-01", {0, "No space left on device"});
    rig.db->failRecord("day_M_2025-03-02", {0, "Is a directory"});
    ASSERT_TRUE(rig.round());
    EXPECT_TRUE(rig.kit.acknowledgements().empty());
    EXPECT_TRUE(rig.writer->statusLine().startsWith("iCloud: 2 records could not be saved ("));
    EXPECT_TRUE(rig.writer->statusLine().endsWith("): day_M_2025-03-01: No space left on device"))
        << rig.writer->statusLine().toStdString();
    EXPECT_EQ(rig.errors(), (std::vector<std::string>{"cloud: day_M_2025-03-01: No space left on device",
                                                      "cloud: day_M_2025-03-02: Is a directory"}));
    EXPECT_TRUE(rig.log.contains("cloud: uploaded 0 records, 2 could not be saved"));
    EXPECT_TRUE(rig.writer->hasPendingRetry());

    // Let go, and the records can be saved: the retry saves and notes them.
    rig.kit.failAcknowledgements(std::nullopt);
    rig.db->clearRecordFailures();
    rig.kit.queuePage(page(false));
    rig.clock.advance(CloudWriter::kRetryDelay);
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.rounds, 2);
    EXPECT_EQ(acknowledged(rig), (std::vector<std::string>{"day_M_2025-03-01", "day_M_2025-03-02"}));
    EXPECT_TRUE(upToDate(rig)) << rig.writer->statusLine().toStdString();
  }
  {  // The kit has more: the round goes on, and a page with a record saved is
     // still noted, its failed note ending the round as ever.
    WriterRig rig;
    rig.kit.queuePage(page(true));
    rig.kit.queuePage(pageJson({dayJson("day_M_2025-03-03", "z", 3)}, false));
    rig.kit.failAcknowledgements("database is locked");
    rig.db->failRecord("day_M_2025-03-01", {0, "Is a directory"});
    rig.db->failRecord("day_M_2025-03-02", {0, "Is a directory"});
    ASSERT_TRUE(rig.round());
    EXPECT_EQ(rig.kit.pageRequests().size(), 2u);
    EXPECT_EQ(rig.kit.acknowledgements(), std::vector<std::string>{R"([{"name":"day_M_2025-03-03","hash":3}])"});
    EXPECT_TRUE(rig.writer->statusLine().startsWith(CloudWriter::kUnrecordedPrefix));
    EXPECT_TRUE(rig.writer->hasPendingRetry());
  }
}

TEST(CloudWriterRoundTest, LargeBlobsTravelAsPrivateFilesThatAreGoneAfterTheSave) {
  for (bool saveFails : {false, true}) {
    WriterRig rig;
    rig.kit.queuePage(pageJson({dayJson("day_M_small", std::string(900000, 's')),
                                dayJson("day_M_large", std::string(900001, 'L'))},
                               false));
    if (saveFails) rig.db->failNext(Call::kSaveRecords, {0, "network down"});
    ASSERT_TRUE(rig.round());

    ASSERT_EQ(rig.db->savedBatches().size(), 1u);
    const auto& batch = rig.db->savedBatches()[0];
    EXPECT_TRUE(batch[0].fields.contains("blob"));
    EXPECT_FALSE(batch[0].fields.contains("blobAsset"));
    EXPECT_TRUE(batch[1].fields.contains("blobAsset"));
    EXPECT_FALSE(batch[1].fields.contains("blob"));
    ASSERT_EQ(rig.db->seenAssets().size(), 1u);
    EXPECT_TRUE(rig.db->seenAssets()[0].existed);
    EXPECT_EQ(rig.db->seenAssets()[0].mode, 0600u);
    EXPECT_TRUE(fs::is_empty(rig.tempDir())) << "saveFails " << saveFails;
    if (saveFails) {
      EXPECT_EQ(rig.writer->statusLine(), CloudWriter::kOffline);
      EXPECT_TRUE(rig.kit.acknowledgements().empty());
    } else {
      EXPECT_EQ(acknowledged(rig).size(), 2u);
    }
  }
}

TEST(CloudWriterRoundTest, ZoneDeletedByTheUserStartsOver) {
  // Found by the listing before the upload, or by the save itself.
  for (const bool foundBySave : {false, true}) {
    WriterRig rig;
    ASSERT_TRUE(rig.round());
    if (foundBySave) {
      rig.db->failRecord("day_M_a", {kUserDeletedZone, "User deleted zone"});
    } else {
      rig.db->deleteZoneByUser(CloudWriter::kZone);
    }
    rig.kit.queuePage(pageJson({dayJson("day_M_a", "x"), dayJson("day_M_b", "y")}, false));
    rig.db->shuffleResults(3);
    ASSERT_TRUE(rig.round());
    EXPECT_EQ(rig.writer->statusLine(), CloudWriter::kStartingOver);
    EXPECT_FALSE(rig.settings->flag(keys::kCloudZoneReady));
    EXPECT_EQ(rig.kit.resets(), 1);
    EXPECT_TRUE(rig.kit.acknowledgements().empty());
    EXPECT_FALSE(rig.writer->hasPendingRetry());
    EXPECT_EQ(rig.errors().size(), foundBySave ? 1u : 0u);
    rig.db->clearRecordFailures();

    // The next round makes the zone again and uploads everything.
    // (Found by the listing, the page was never fetched and still waits.)
    if (foundBySave) rig.kit.queuePage(pageJson({dayJson("day_M_a", "x"), dayJson("day_M_b", "y")}, false));
    ASSERT_TRUE(rig.round());
    EXPECT_TRUE(upToDate(rig));
    EXPECT_TRUE(fs::exists(rig.zone() / recordfile::fileName("day_M_b")));
  }
}

TEST(CloudWriterRoundTest, KitPagesThatAreNoPagesAreFailuresNotUpToDate) {
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, "cloud: outbox page: the kit gave no answer"},
      {R"({"error":"no store","more":false,"records":[]})", "cloud: no store"},
      {"not json", "cloud: outbox page: expected ident at line 1 column 2"},
      {R"({"records":[]})", "cloud: outbox page: missing field `more`"},
  };
  for (const auto& [reply, logged] : cases) {
    WriterRig rig;
    rig.kit.queuePage(reply);
    ASSERT_TRUE(rig.round());
    EXPECT_EQ(rig.writer->statusLine(), CloudWriter::kOffline) << logged;
    EXPECT_EQ(rig.errors(), std::vector<std::string>{logged});
    EXPECT_TRUE(rig.writer->hasPendingRetry());
    EXPECT_TRUE(rig.kit.acknowledgements().empty());
  }
}

TEST(CloudWriterRoundTest, RecordFieldsReachTheFolderConverted) {
  WriterRig rig;
  rig.settings->setValue(keys::kCloudMacId, "MAC\"ID");
  rig.kit.queuePage(pageJson({pendingJson("Device", "device_MAC", 1,
                                          {{"device", "MAC"}, {"kind", "mac"}, {"lastDataAt", 86400000.0},
                                           {"firstDay", "2025-01-01"}, {"n", -3.9}, {"flag", true}},
                                          true)},
                             false));
  ASSERT_TRUE(rig.round());
  // The id went into the request as a JSON string.
  auto request = util::json::parse(rig.kit.pageRequests().at(0));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->find("mac_id")->as_string(), "MAC\"ID");

  auto text = util::read_file(rig.zone() / recordfile::fileName("device_MAC"));
  ASSERT_TRUE(text);
  auto record = recordfile::read(*text, rig.zone());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->fields, (Fields{{"device", std::string("MAC")},
                                    {"kind", std::string("mac")},
                                    {"lastDataAt", Date{86400}},
                                    {"firstDay", std::string("2025-01-01")},
                                    {"n", std::int64_t{-3}},
                                    {"lastWriteAt", Date{platform::secondsSince1970(rig.clock.now())}},
                                    {"appVersion", std::string("1.2.3")},
                                    {"machine", std::string(testing::kThisMachine)}}));
}

// A record this machine saved that the zone no longer holds whole is due
// again: every page request names what the zone holds, and what the round
// saved since.
TEST(CloudWriterRoundTest, EveryPageSaysWhichRecordsTheZoneHoldsWhole) {
  WriterRig rig;
  rig.kit.queuePage(pageJson({dayJson("day_M_1", "a"), dayJson("day_M_2", "b")}, false));
  ASSERT_TRUE(rig.round());
  fs::resize_file(rig.zone() / recordfile::fileName("day_M_1"), 10);  // cut off by a sync

  rig.kit.queuePage(pageJson({dayJson("day_M_1", "a")}, true));
  rig.kit.queuePage(pageJson({}, false));
  ASSERT_TRUE(rig.round());
  auto held = [&](std::size_t page) {
    auto request = util::json::parse(rig.kit.pageRequests().at(page));
    std::vector<std::string> out;
    for (const auto& name : request->find("held")->as_array()) out.push_back(name.as_string());
    return out;
  };
  ASSERT_EQ(rig.kit.pageRequests().size(), 3u);
  EXPECT_EQ(held(0), std::vector<std::string>{});
  EXPECT_EQ(held(1), std::vector<std::string>{"day_M_2"});
  EXPECT_EQ(held(2), (std::vector<std::string>{"day_M_1", "day_M_2"}));  // saved again in this round
  EXPECT_TRUE(recordfile::read(util::read_file(rig.zone() / recordfile::fileName("day_M_1")).value(), rig.zone()));

  // A zone that cannot be listed is trouble like any other.
  rig.db->failNext(Call::kRecordNames, {0, "connection lost"});
  ASSERT_TRUE(rig.round());
  EXPECT_EQ(rig.writer->statusLine(), CloudWriter::kOffline);
  EXPECT_EQ(rig.kit.pageRequests().size(), 3u);
}

}  // namespace
}  // namespace dwellbook::cloud
