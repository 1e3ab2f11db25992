/*
 * Tests the zone-restore helpers. addRecord sorts changed records into Mac entries, days and skip
 * reasons. deviceIdTooLong refuses ids that would make record file names too long. adoptableMacId
 * picks the earlier Mac id this machine may take over. restoreRequest and readRestoreReply build
 * the restore JSON and read the reply. Each test builds its input in memory and compares whole
 * results, so the exact wording and order of skip reasons are checked too.
 */
#include "Dwellbook/cloud/zone_restore.h"

#include <gtest/gtest.h>

#include "util/base64.h"
#include "util/json.h"

namespace dwellbook::cloud {
namespace {

// Each optional part is only set when given, and an empty machine leaves "machine" out, so a test
// can build a Device lacking any of them.
Record device(std::string kind, std::optional<std::string> id, std::optional<double> written,
              std::string machine = "") {
  Record r{"Device", "device_x", {{"kind", std::move(kind)}}};
  if (id) r.fields["device"] = *id;
  if (written) r.fields["lastWriteAt"] = Date{*written};
  if (!machine.empty()) r.fields["machine"] = machine;
  return r;
}

// A record read in full: no assets were read for it and no field was left out.
ChangedRecord readWhole(Record record) { return {record.name, std::move(record), {}, {}}; }

// Thirteen records go in, and only two Macs and two days come out. Some dropped records leave no
// trace in skipped: an "ios" device, a device with no id, a device whose kind is an integer, and a
// non-Day record.
TEST(ZoneRestoreTest, MacsAndDaysAreTakenFromTheRecordsThatHaveWhatTheyNeed) {
  Fields day{{"device", std::string("M")}, {"kind", std::string("mac")}, {"day", std::string("2025-03-01")}};
  // All days built here share device "M", kind "mac" and the same day, and differ only by name and
  // the extra blob fields.
  auto withDay = [&](Fields extra, std::string name = "day_M_2025-03-01") {
    Record r{"Day", std::move(name), day};
    r.fields.merge(extra);
    return readWhole(std::move(r));
  };
  ChangedRecord fromAsset = withDay({{"blobAsset", Asset{"/zone/a.asset"}}});
  // The asset read succeeded, so its bytes stand in for the missing inline blob.
  fromAsset.assets.emplace("blobAsset", "from the asset");
  ChangedRecord assetMissing = withDay({{"blobAsset", Asset{"/zone/b.asset"}}}, "day_M_2025-03-02");
  // A failed asset read skips the day, with the read error after "blobAsset: ".
  assetMissing.assets.emplace("blobAsset", std::unexpected("/zone/b.asset: No such file or directory"));
  ChangedRecord badBlob = withDay({}, "day_M_2025-03-03");
  // With no blob at all, the skip reason starts with "no blob" and then lists each leftOut reason,
  // joined by "; ".
  badBlob.leftOut = {R"("blob": not base64)", R"("blobAsset": asset "../../x" is no file of the zone)"};
  // A record that could not be read is skipped with its read error, whatever its kind.
  const ChangedRecord unreadableDay{
      "day_M_2025-03-04", std::unexpected(CloudError{0, "day_M_2025-03-04.json: not a record"}), {}, {}};
  const ChangedRecord unreadableDevice{
      "device_Q", std::unexpected(CloudError{0, "device_Q.json: not a regular file"}), {}, {}};

  ZoneContents contents;
  // Order matters: Macs and days are appended as they are met, and the skip reasons keep the same
  // order.
  for (const ChangedRecord& r :
       {readWhole(device("mac", "A", 100.0, "m1")), readWhole(device("mac", "B", std::nullopt)),
        readWhole(device("ios", "P", 5.0)), readWhole(device("mac", std::nullopt, 5.0)),
        readWhole(Record{"Device", "d", {{"kind", std::int64_t{1}}}}),
        withDay({{"blob", Bytes{"inline"}}, {"blobAsset", Asset{"/zone/c.asset"}}}), fromAsset, assetMissing, badBlob,
        unreadableDay, unreadableDevice,
        readWhole(Record{"Day", "day_x", {{"device", std::string("M")}, {"blob", Bytes{"x"}}}}),
        readWhole(Record{"App", "app_x", {{"device", std::string("M")}}})}) {
    addRecord(r, contents);
  }
  ASSERT_EQ(contents.macs.size(), 2u);
  EXPECT_EQ(contents.macs[0].device, "A");
  EXPECT_EQ(contents.macs[0].lastWriteAt, 100.0);
  EXPECT_EQ(contents.macs[0].machine, "m1");
  EXPECT_EQ(contents.macs[1].device, "B");
  // A Mac without lastWriteAt gets minus infinity, so any dated entry counts as later than it.
  EXPECT_EQ(contents.macs[1].lastWriteAt, -std::numeric_limits<double>::infinity());
  ASSERT_EQ(contents.days.size(), 2u);
  // The day with both an inline blob and an asset is kept, and the inline bytes are base64-encoded
  // into blobBase64.
  EXPECT_EQ(contents.days[0].blobBase64, util::base64_encode("inline"));  // "blob" wins over "blobAsset"
  EXPECT_EQ(contents.days[1].blobBase64, util::base64_encode("from the asset"));
  EXPECT_EQ(contents.days[1].device, "M");
  EXPECT_EQ(contents.days[1].kind, "mac");
  EXPECT_EQ(contents.days[1].day, "2025-03-01");
  // Every day left out says why; so does a Device file that could not be read.
  EXPECT_EQ(contents.skipped,
            (std::vector<std::string>{
                R"("day_M_2025-03-02": blobAsset: /zone/b.asset: No such file or directory)",
                R"("day_M_2025-03-03": no blob; "blob": not base64; "blobAsset": asset "../../x" is no file of the zone)",
                R"("day_M_2025-03-04": day_M_2025-03-04.json: not a record)",
                R"("device_Q": device_Q.json: not a regular file)",
                R"("day_x": device, kind or day missing)",
            }));
  // Only day records count here: four of the five skip reasons. "device_Q" is skipped but is not a
  // day.
  EXPECT_EQ(contents.skippedDays, 4u);
}

// A device id whose records could not be named as files of the zone (the
// longest, a day's blob asset under its temporary name: "day_" + id +
// "_YYYY-MM-DD.blobAsset.asset.<16 hex>.tmp", 52 bytes besides the encoded
// id) is refused: its days are skipped as days, its Mac is never taken over.
TEST(ZoneRestoreTest, DeviceIdsTooLongToNameRecordsAreRefused) {
  // 203 id bytes plus the 52 fixed bytes make 255 and pass; 204 make 256 and are refused.
  EXPECT_EQ(deviceIdTooLong(std::string(203, 'A')), std::nullopt);
  EXPECT_EQ(deviceIdTooLong(std::string(204, 'A')),
            "a device id of 204 bytes makes record file names of 256 bytes (at most 255)");
  // The id is measured once encoded: each '.' becomes three bytes, so 67 dots give 201 (253 in
  // all) and 68 give 204 (256).
  EXPECT_EQ(deviceIdTooLong(std::string(67, '.')), std::nullopt);  // 201 bytes once each is "%2E"
  EXPECT_TRUE(deviceIdTooLong(std::string(68, '.')));

  // 250 + 52 = 302 bytes, matching the reason expected below.
  const std::string longId(250, 'P');
  ZoneContents contents;
  addRecord(readWhole(device("mac", longId, 900.0, "me")), contents);
  addRecord(readWhole(Record{"Day", "day_P",
                             {{"device", longId}, {"kind", std::string("ios")}, {"day", std::string("2025-03-01")},
                              {"blob", Bytes{"b"}}}}),
            contents);
  // Both records are refused with the same reason under their own names; only the Day adds to
  // skippedDays.
  EXPECT_TRUE(contents.macs.empty());
  EXPECT_TRUE(contents.days.empty());
  const std::string why = "a device id of 250 bytes makes record file names of 302 bytes (at most 255)";
  EXPECT_EQ(contents.skipped, (std::vector<std::string>{R"("device_x": )" + why, R"("day_P": )" + why}));
  EXPECT_EQ(contents.skippedDays, 1u);
}

// Only entries whose machine equals the one asked for are candidates; among them the latest
// lastWriteAt wins.
TEST(ZoneRestoreTest, OnlyThisMachinesOwnEarlierIdIsTakenOver) {
  const double past = -std::numeric_limits<double>::infinity();
  const std::vector<MacEntry> macs = {{"OTHER-NEW", 500, "other"}, {"OLD", 100, "me"},     {"NEWER", 101, "me"},
                                      {"SAME-TIME", 101, "me"},    {"UNDATED", past, "me"}, {"NO-ID", 900, ""}};
  // For "me", NEWER and SAME-TIME tie at 101 and NEWER comes first; OLD at 100 and UNDATED at
  // minus infinity lose.
  EXPECT_EQ(adoptableMacId(macs, "me"), "NEWER");  // the latest; on equal dates the first met
  EXPECT_EQ(adoptableMacId(macs, "other"), "OTHER-NEW");
  EXPECT_EQ(adoptableMacId(macs, "stranger"), std::nullopt);  // another Mac's ids are never taken
  // An empty machine adopts nothing, even though NO-ID has an empty machine and the latest date of
  // all.
  EXPECT_EQ(adoptableMacId(macs, ""), std::nullopt);
  // An undated entry is still adopted when it is the only one for this machine.
  EXPECT_EQ(adoptableMacId({{"UNDATED", past, "me"}}, "me"), "UNDATED");
  EXPECT_EQ(adoptableMacId({}, "me"), std::nullopt);
}

TEST(ZoneRestoreTest, RequestAndReply) {
  // The time is passed through as a double with its fraction intact.
  auto request = util::json::parse(restoreRequest(1741348800123.5, {{"M", "mac", "2025-03-01", "AAAA"}}));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->find("now_ms")->as_double(), 1741348800123.5);
  EXPECT_EQ(util::json::write(*request->find("days")),
            R"([{"blob":"AAAA","day":"2025-03-01","device":"M","kind":"mac"}])");

  struct Case {
    std::optional<std::string> reply;
    RestoreOutcome want;
  };
  // As these cases show: a reply counts as finished only without "waiting" or "error" and with
  // numeric counts. "errors" is copied and "intervals" is ignored. A reply that is not a JSON
  // object, or not JSON at all, reads as finished with nothing restored; no reply at all reads as
  // unfinished.
  const Case cases[] = {
      {R"({"errors":[],"intervals":9,"later":1,"restored_days":3})", {true, 3, 1}},
      {R"({"errors":["M 2025-03-01: bad day blob: not raw DEFLATE"],"later":0,"restored_days":1})",
       {true, 1, 0, {"M 2025-03-01: bad day blob: not raw DEFLATE"}}},
      {R"({"restored_days":0,"later":5})", {true, 0, 5}},
      {R"({"waiting":"no Mac records yet","restored_days":0,"intervals":0})", {false, 0, 0}},
      {R"({"error":"no store"})", {false, 0, 0}},
      {R"({"waiting":null,"restored_days":2.5,"later":"x"})", {false, 0, 0}},
      {std::nullopt, {false, 0, 0}},  // no answer
      {"[1]", {true, 0, 0}},          // not an object: an empty reply
      {"not json", {true, 0, 0}},
  };
  // Each failure message names the reply, or "(none)" when there was no answer.
  for (const auto& c : cases) {
    const RestoreOutcome got = readRestoreReply(c.reply);
    EXPECT_EQ(got.finished, c.want.finished) << c.reply.value_or("(none)");
    EXPECT_EQ(got.restoredDays, c.want.restoredDays) << c.reply.value_or("(none)");
    EXPECT_EQ(got.later, c.want.later) << c.reply.value_or("(none)");
    EXPECT_EQ(got.errors, c.want.errors) << c.reply.value_or("(none)");
  }
}

}  // namespace
}  // namespace dwellbook::cloud
