/*
 * Checks the full-history export against fixed documents and against a plain reference export.
 * Small fixtures pin down the head, the order by device identifier then start, the dropping of
 * sessions without a positive length, names, categories and overrides, and the failure answers. A
 * table-driven check ties utc_text_size to utc_text at extreme times. The last test builds a week
 * of demo use plus odd rows and requires history() to match, byte for byte, an export that reads
 * whole records and writes through a growing json Writer.
 */
#include "dwbkit/history_export.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "collector/testing/demo_home.h"
#include "collector/testing/test_home.h"
#include "dwbkit/collect.h"
#include "dwbkit/meta_requests.h"
#include "dwbkit/settings_files.h"
#include "dwbkit/times.h"
#include "dwbkit/testing/offline_kit.h"
#include "dwbkit/testing/request_fixture.h"
#include "shared/i18n/locale.h"
#include "shared/stats/lookup.h"
#include "util/json.h"

namespace dwbkit::exporter {
namespace {

namespace fs = std::filesystem;
using testing::OfflineKit;
using testing::RequestFixture;

// The 999 microseconds past .250 show that exported times are cut to milliseconds, not rounded,
// since kHead expects .250.
constexpr std::int64_t kNow = 1740821400250999;  // 2025-03-01T09:30:00.250999Z
constexpr std::int64_t kDay = 1740787200;        // 2025-03-01T00:00:00Z
// Gives microseconds since 1970 for h:m:s on kDay plus extra microseconds. For example, at(9, 30,
// 0, 250999) is (1740787200 + 34200) * 1e6 + 250999, which equals kNow.
constexpr std::int64_t at(int h, int m, int s, std::int64_t micros = 0) {
  return (kDay + h * 3600 + m * 60 + s) * 1'000'000 + micros;
}

const std::string kHead =
    R"({"format":"dwellbook/1","exported_at":"2025-03-01T09:30:00.250Z","note":"Every stored use of an app, in UTC. )"
    R"(iPhone time on websites is not included. With more than one iPhone, their sessions can overlap.","sessions":[)";

TEST(HistoryExport, EmptyDatabase) {
  OfflineKit f;
  // With no rows the array is closed straight after kHead, and no key is sent to the resolver.
  EXPECT_EQ(history(kNow, KitRef(*f.kit)), kHead + "]}");
  EXPECT_TRUE(f.store.lookups().empty());
}

TEST(HistoryExport, SessionsByDeviceThenStartWithNamesAndCategories) {
  OfflineKit f;
  f.store.add_app("com.example.chat", "Chat", "Social Networking");
  f.store.add_app("com.example.notes", "Notes Pro", "Productivity");
  const std::string uuid = "5B2F1C9A-0000-4000-8000-00000000000A";
  // Two rows drop out for lacking a positive length: Safari at 8:00 ends when it starts, and chat
  // at 6:20 ends at 6:10. Notes runs from 7:00:01 to 7:00:02.5, which gives "seconds":1.5 and an
  // end of .500.
  f.sql(RequestFixture::device_row("local", "mac") + RequestFixture::device_row(uuid, "ios") +
        RequestFixture::device_row("phone-b", "ios") +
        RequestFixture::interval_row("local", at(9, 30, 0, 250999), at(9, 31, 0, 250999), "com.apple.Safari") +
        RequestFixture::interval_row("local", at(8, 0, 0), at(8, 0, 0), "com.apple.Safari") +  // no length
        RequestFixture::interval_row(uuid, at(7, 0, 1), at(7, 0, 2, 500000), "com.example.notes") +
        RequestFixture::interval_row(uuid, at(6, 0, 0), at(6, 10, 0), "com.example.chat") +
        RequestFixture::interval_row(uuid, at(6, 20, 0), at(6, 10, 0), "com.example.chat") +  // ends before it starts
        RequestFixture::interval_row("phone-b", at(5, 0, 0), at(5, 0, 30), "com.apple.springboard"));
  // The user moved the chat app into Games.
  ASSERT_TRUE(save_overrides(f.data, OverrideMap{{"com.example.chat", catalog::Category::kGames}}));

  // By device identifier in byte order ("5B2F…" < "local" < "phone-b"), then
  // start; the user's category with the metadata's system flag.
  EXPECT_EQ(history(kNow, KitRef(*f.kit)),
            kHead +
                R"({"device":"iphone","device_id":")" + uuid +
                R"(","app":"com.example.chat","name":"Chat","category":"Games","system":false,)"
                R"("start":"2025-03-01T06:00:00.000Z","end":"2025-03-01T06:10:00.000Z","seconds":600.0},)"
                R"({"device":"iphone","device_id":")" + uuid +
                R"(","app":"com.example.notes","name":"Notes Pro","category":"Productivity & Finance",)"
                R"("system":false,"start":"2025-03-01T07:00:01.000Z","end":"2025-03-01T07:00:02.500Z","seconds":1.5},)"
                R"({"device":"mac","device_id":"this-mac","app":"mac:com.apple.Safari","name":"Safari",)"
                R"("category":"Other","system":false,"start":"2025-03-01T09:30:00.250Z",)"
                R"("end":"2025-03-01T09:31:00.250Z","seconds":60.0},)"
                R"({"device":"iphone","device_id":"phone-b","app":"com.apple.springboard","name":"springboard",)"
                R"("category":"System","system":true,"start":"2025-03-01T05:00:00.000Z",)"
                R"("end":"2025-03-01T05:00:30.000Z","seconds":30.0}]})");
  // Every app was resolved in one run, in byte order.
  ASSERT_EQ(f.store.lookup_ids().size(), 1u);
}

TEST(HistoryExport, Failures) {
  {
    OfflineKit f;
    // A directory where the database file belongs stops the store from opening, so history()
    // reports "no store" and the endpoint wraps it as a 500 JSON error.
    fs::create_directories(f.data / "history.sqlite");
    EXPECT_EQ(history(kNow, KitRef(*f.kit)), std::unexpected(std::string("no store")));
    EXPECT_EQ(f.ask("/api/export-history"), (Reply{500, "application/json", R"({"error":"no store"})"}));
  }
  {
    OfflineKit f;
    // With the table gone, the read itself fails, and the database's message passes through
    // unchanged.
    f.sql("DROP TABLE interval;");
    EXPECT_EQ(history(kNow, KitRef(*f.kit)), std::unexpected(std::string("no such table: interval")));
  }
  {
    // A damaged overrides file: the built-in categories.
    OfflineKit f;
    f.sql(RequestFixture::device_row("p", "ios") + RequestFixture::interval_row("p", at(1, 0, 0), at(1, 1, 0), "com.x"));
    std::ofstream(overrides_path(f.data)) << "{not json";
    // com.x has no metadata here, so its bare identifier is its name. The unreadable overrides
    // file still yields a 200, with the default category "Other".
    const Reply r = f.ask("/api/export-history");
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.body.find(R"("name":"com.x","category":"Other","system":false)"), std::string::npos) << r.body;
  }
}

TEST(UtcText, MillisecondsOnly) {
  EXPECT_EQ(utc_text(kNow), "2025-03-01T09:30:00.250Z");
  // The export sizes its text with the length alone.
  for (std::int64_t us : {kNow, std::int64_t{0}, std::int64_t{-62'167'219'200'000'000} /* year 0 */,
                          std::int64_t{-62'167'219'200'000'001}, std::int64_t{253'402'300'800'000'000} /* 10000 */,
                          std::int64_t{253'402'300'799'999'999}, std::numeric_limits<std::int64_t>::min(),
                          std::numeric_limits<std::int64_t>::max(), std::int64_t{8'210'266'876'800'000'000}}) {
    // The values sit where the text's length can change: the first microseconds of years 0 and
    // 10000, the microseconds just before them, and the int64 extremes. A wrong length would make
    // history()'s up-front size disagree with its output.
    EXPECT_EQ(utc_text_size(us), utc_text(us).size()) << us;
  }
}

// The export as it was written before it was sized up front: every interval
// read into records, a session record each, then a writer that grows its
// text. The document must come out the same, byte for byte.
std::string export_as_before(KitState& kit, std::int64_t now) {
  std::vector<collector::store::StoredInterval> rows;
  {
    auto store = kit.store();
    const collector::store::Kind both[] = {collector::store::Kind::Iphone, collector::store::Kind::Mac};
    rows = store->intervals(both, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()).value();
  }
  // A phone app stored as "mac:x" and the Mac's "x" get the same key here, as they do in the
  // export.
  auto key_of = [](const collector::store::StoredInterval& r) { return r.is_mac ? "mac:" + r.app : r.app; };
  std::vector<std::string> keys;
  for (const auto& row : rows) keys.push_back(key_of(row));
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  shared::stats::MetaMap meta;
  for (auto& [key, m] : cloud::meta(keys, kit)) meta.insert_or_assign(key, shared::stats::AppMeta{m.name, m.genre, m.system, m.icon});
  shared::stats::OverrideMap overrides;
  for (const auto& [key, category] : load_overrides(kit.data_folder())) overrides.emplace(key, category);
  const shared::stats::Lookup lookup(meta, overrides);
  util::json::Writer w;
  w.begin_object().key("format").value(kFormat).key("exported_at").value(utc_text(now)).key("note").value(kNote);
  w.key("sessions").begin_array();
  for (const auto& row : rows) {
    // Adding as unsigned wraps instead of overflowing. An end that wraps to or below the start is
    // then dropped by the next line, as the export drops every row with end <= start.
    const std::int64_t end = static_cast<std::int64_t>(static_cast<std::uint64_t>(row.start_us) + static_cast<std::uint64_t>(row.duration_us));
    if (end <= row.start_us) continue;
    const std::string key = key_of(row);
    auto found = meta.find(key);
    w.begin_object().key("device").value(row.is_mac ? "mac" : "iphone");
    w.key("device_id").value(row.device == "local" ? std::string("this-mac") : row.device).key("app").value(key);
    w.key("name").value(found != meta.end() && !found->second.name.empty() ? found->second.name : row.app);
    w.key("category").value(shared::i18n::Locale::English.category(lookup.cat(key)));
    w.key("system").value(lookup.is_system(key)).key("start").value(utc_text(row.start_us)).key("end").value(utc_text(end));
    // Uses the same 128-bit difference as seconds_of, so the two agree on the session from
    // INT64_MIN to 7, whose length does not fit in 64 bits.
    w.key("seconds").value(static_cast<double>(static_cast<__int128>(end) - static_cast<__int128>(row.start_us)) / 1e6);
    w.end_object();
  }
  w.end_array().end_object();
  return w.take();
}

// A week of demo use on three devices, and rows that test the writer: texts
// that need escapes, times beyond the four-digit years and out of range,
// sessions of no or negative length, a phone app whose identifier looks like
// a Mac key, the user's own categories.
TEST(HistoryExport, SameBytesAsBeforeOnAWeekOfUseAndOddRows) {
  OfflineKit f;
  collector::testing::TestHome home(f.tmp.path() / "home");
  // A week of demo use on two phones and this Mac gives thousands of sessions, so the comparison
  // covers ordinary rows as well as the odd ones below.
  collector::testing::write_demo_home(home.home(), {.weeks = 1, .phones = 2, .end_unix_s = 1717200000});
  ASSERT_EQ(collect(*f.kit, home.biome()).error, std::nullopt);
  // The identifier and the name carry a quote, a backslash and a non-ASCII letter, which exercises
  // escaping in both texts.
  f.store.add_app("com.example.odd\"quote", "Odd \"Name\" \\ \u00e9", "Games");
  // In order, these rows add an escaped device and app, a phone app spelled like the Mac's Safari
  // key, and lengths of zero and below zero, which are dropped. They also add times past year 9999
  // and before year 0, a start at INT64_MIN, and an app with a tab and a newline inserted
  // directly.
  f.sql(RequestFixture::device_row("Z\"phone", "ios") +
        RequestFixture::interval_row("Z\"phone", at(1, 0, 0), at(1, 5, 0), "com.example.odd\"quote") +
        RequestFixture::interval_row("Z\"phone", at(2, 0, 0), at(2, 0, 0, 1), "mac:com.apple.Safari") +
        RequestFixture::interval_row("Z\"phone", at(3, 0, 0), at(3, 0, 0), "com.example.none") +
        RequestFixture::interval_row("Z\"phone", at(4, 0, 0), at(3, 0, 0), "com.example.back") +
        RequestFixture::interval_row("Z\"phone", 253'402'300'700'000'000, 253'402'300'900'000'123, "com.example.y10k") +
        RequestFixture::interval_row("Z\"phone", -62'167'219'300'000'000, -62'167'219'100'000'000, "com.example.bc") +
        RequestFixture::interval_row("Z\"phone", std::numeric_limits<std::int64_t>::min(), 7, "com.example.all") +
        "INSERT INTO interval (device, start_us, end_us, app) VALUES ('Z\"phone', 11, 12, 'tab\tnew\nline');");
  // Overrides on the shared "mac:com.apple.Safari" key and on the escaped identifier bring user
  // categories into the comparison.
  ASSERT_TRUE(save_overrides(f.data, OverrideMap{{"mac:com.apple.Safari", catalog::Category::kGames},
                                                 {"com.example.odd\"quote", catalog::Category::kHealth}}));
  const auto got = history(kNow, KitRef(*f.kit));
  ASSERT_TRUE(got) << got.error();
  EXPECT_GT(got->size(), 1'000'000u);
  // Equality with the reference ties the prewritten fragments, the name fallback and the 128-bit
  // seconds to the plain writer's output.
  EXPECT_EQ(*got, export_as_before(*f.kit, kNow));
}

}  // namespace
}  // namespace dwbkit::exporter
