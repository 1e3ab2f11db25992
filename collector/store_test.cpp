/*
 * Exercises the store end to end against real SQLite files in a fresh temporary directory: opening
 * and migrating old layouts, inserting focus events, importing restored intervals, the read
 * queries, cloud records, rollback of failing writes, two connections on one file, the write-ahead
 * log's bound and the statement cache. The StoreTest fixture supplies the file path, an open that
 * cannot return an error, a collect helper that does what one collect tick does (insert, then
 * restitch from the earliest new event) and a dump of every interval. Most checks read the file
 * back through a separate SqliteProbe connection, so they see only what was committed.
 */
#include "collector/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <thread>

#include "collector/store_sqlite.h"
#include "collector/testing/sqlite_probe.h"
#include "collector/testing/stitch_examples.h"
#include "util/testing/temp_dir.h"

namespace collector::store {
namespace {

using focus::FocusEvent;
using sql::kDayUs;
using stitch::testing::bg;
using stitch::testing::fg;
using stitch::testing::us;
using testing::SqliteProbe;

// The temporary directory is a member, so every test starts from its own empty directory and its
// own history.sqlite.
class StoreTest : public ::testing::Test {
 protected:
  std::filesystem::path path() const { return dir_ / "history.sqlite"; }

  // A failed open records its message and then aborts the test binary, because this helper has to
  // return a Store and gtest's ASSERT macros only work in functions that return void.
  Store open() {
    auto s = Store::open(path());
    if (!s) {
      ADD_FAILURE() << "open: " << s.error().message;
      std::abort();
    }
    return std::move(*s);
  }

  // What a collect tick does for one device.
  static void collect(Store& store, std::string_view device, Kind kind, std::vector<FocusEvent> events) {
    // insert yields the stream time of the earliest event it had not stored before, or nothing
    // when every event was a duplicate; only in the first case is there anything to restitch.
    auto since = store.insert(device, kind, events);
    ASSERT_TRUE(since) << since.error().message;
    // `since` is a Result holding an optional, so `*since` tests the optional and `**since` is the
    // time itself.
    if (*since) {
      auto r = store.restitch(device, **since);
      ASSERT_TRUE(r) << r.error().message;
    }
  }

  // A window from the lowest to the highest 64-bit time over both kinds matches every stored
  // interval; on error the failure is recorded and an empty list returned, so later comparisons
  // fail instead of crashing.
  static std::vector<StoredInterval> all_intervals(Store& store) {
    const Kind both[] = {Kind::Iphone, Kind::Mac};
    auto r = store.intervals(both, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(r) << r.error().message;
    return r ? *r : std::vector<StoredInterval>{};
  }

  util::testing::TempDir dir_;
};

// --- open and migrate --------------------------------------------------------

TEST_F(StoreTest, OpeningAnEmptyFileCreatesTheSchemaAndMarker) {
  // The file exists but has zero bytes: open has to treat it as a new database and create
  // everything in it.
  std::ofstream(path()).close();  // an existing, empty file
  { Store store = open(); }
  SqliteProbe db(path());
  // Every table and index the schema makes; this list has to change whenever a table or index is
  // added or removed.
  EXPECT_EQ(db.rows("SELECT name FROM sqlite_master ORDER BY name"),
            (std::vector<std::vector<std::string>>{
                {"'cloud_sent'"}, {"'device'"}, {"'focus'"}, {"'info'"}, {"'interval'"}, {"'interval_end'"},
                {"'interval_long'"}, {"'sqlite_autoindex_device_1'"}, {"'sqlite_autoindex_info_1'"}}));
  EXPECT_EQ(db.rows("SELECT name FROM pragma_table_info('interval')"),
            (std::vector<std::vector<std::string>>{
                {"'device'"}, {"'start_us'"}, {"'end_us'"}, {"'app'"}, {"'source'"}}));
  // A new file gets the current stitch rules marker, 2; a lower value at open makes the store
  // rebuild its stitched intervals, as the tests below show.
  EXPECT_EQ(db.one("SELECT value FROM info WHERE key = 'stitch'"), "2");
  // The probe reports text values in quotes, so the journal mode reads back as 'wal'.
  EXPECT_EQ(db.one("PRAGMA journal_mode"), "'wal'");
}

// The marker is already 2 here, so opening only adds the missing `source` column and must not
// rebuild anything.
TEST_F(StoreTest, AddsSourceToAnOldIntervalTableOnce) {
  {
    SqliteProbe db(path());
    db.exec(
        "CREATE TABLE info (key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
        "INSERT INTO info VALUES ('stitch', 2);"
        "CREATE TABLE device (id TEXT PRIMARY KEY, kind TEXT NOT NULL, open_bundle TEXT, open_cf REAL);"
        "INSERT INTO device (id, kind) VALUES ('p', 'ios');"
        "CREATE TABLE interval (device TEXT NOT NULL, start_us INTEGER NOT NULL, end_us INTEGER NOT NULL,"
        "  app TEXT NOT NULL, PRIMARY KEY (device, start_us, app)) WITHOUT ROWID;"
        "INSERT INTO interval VALUES ('p', 10, 20, 'A'), ('p', 30, 40, 'B');");
  }
  // The second pass checks that the migration notices the column it added the first time and
  // leaves it alone.
  for (int i = 0; i < 2; ++i) {  // the second open must not add it again
    Store store = open();
    SqliteProbe db(path());
    EXPECT_EQ(db.rows("SELECT app, source FROM interval ORDER BY start_us"),
              (std::vector<std::vector<std::string>>{{"'A'", "0"}, {"'B'", "0"}}));
    // Rows written before the column existed come out with source 0, and the column appears
    // exactly once.
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM pragma_table_info('interval') WHERE name = 'source'"), "1");
  }
}

TEST_F(StoreTest, AnOlderStitchMarkerRebuildsStitchedIntervalsAndKeepsRestoredOnes) {
  {
    Store store = open();
    // Restored first, then collected over it: the stitched A at 10 s takes
    // the restored row's place.
    const stitch::Interval restored[] = {{"A", us(10), 5'000'000}, {"R", us(500), 1'000'000}};
    ASSERT_EQ(store.import("p", Kind::Iphone, restored).value(), 2);
    // Collected A from 10 s to 30 s takes the place of the restored A row; B, foregrounded at 40 s
    // and never sent back, stays the device's open app.
    collect(store, "p", Kind::Iphone, {fg("A", 10), bg("A", 30), fg("B", 40)});
    collect(store, "local", Kind::Mac, {fg("M", 100), bg("M", 160)});
  }
  // The intervals a clean open produces become the reference that the rebuild must reproduce
  // exactly.
  const std::vector<StoredInterval> rebuilt = [&] {
    Store store = open();
    return all_intervals(store);
  }();
  {
    SqliteProbe db(path());
    // An older rules version: a stale stitched row, stale open apps, and the
    // A row turned into a restored one with another end.
    db.exec(
        "UPDATE info SET value = 1 WHERE key = 'stitch';"
        "INSERT INTO interval VALUES ('p', 1, 2, 'stale', 0);"
        "UPDATE device SET open_bundle = 'stale', open_cf = 1.0;"
        "UPDATE interval SET source = 1, end_us = end_us + 7 WHERE app = 'A';");
  }
  // Marker 1 is below 2, so this open rebuilds: the stale row disappears, the A row marked
  // restored is stitched again from the focus events (source 0), and only R keeps source 1.
  Store store = open();
  EXPECT_EQ(all_intervals(store), rebuilt);
  SqliteProbe db(path());
  EXPECT_EQ(db.one("SELECT value FROM info WHERE key = 'stitch'"), "2");
  EXPECT_EQ(db.rows("SELECT device, app, source FROM interval ORDER BY device, start_us"),
            (std::vector<std::vector<std::string>>{
                {"'local'", "'M'", "0"}, {"'p'", "'A'", "0"}, {"'p'", "'R'", "1"}}));
  // The open apps are recomputed as well: p's last event foregrounds B at 40 with no background
  // after it, while local's M went to the background at 160, leaving it NULL.
  EXPECT_EQ(db.rows("SELECT id, open_bundle, open_cf FROM device ORDER BY id"),
            (std::vector<std::vector<std::string>>{{"'local'", "NULL", "NULL"}, {"'p'", "'B'", "40"}}));
}

// The rebuild fails on a focus time stored as the text 'later', after the new tables and the
// `source` column were already created; the whole migration has to be rolled back together.
TEST_F(StoreTest, AMigrationThatFailsPartWayLeavesTheFileAsItWas) {
  {
    SqliteProbe db(path());
    // An old layout whose rebuild fails on a focus time stored as text, after
    // the missing tables and the `source` column were already made.
    db.exec(
        "CREATE TABLE info (key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
        "INSERT INTO info VALUES ('stitch', 1);"
        "CREATE TABLE device (id TEXT PRIMARY KEY, kind TEXT NOT NULL, open_bundle TEXT, open_cf REAL);"
        "INSERT INTO device (id, kind) VALUES ('p', 'ios');"
        "CREATE TABLE focus (device TEXT NOT NULL, cf REAL NOT NULL, bundle TEXT NOT NULL, fg INTEGER NOT NULL,"
        "  PRIMARY KEY (device, cf, bundle, fg)) WITHOUT ROWID;"
        "INSERT INTO focus VALUES ('p', 'later', 'A', 1);"
        "CREATE TABLE interval (device TEXT NOT NULL, start_us INTEGER NOT NULL, end_us INTEGER NOT NULL,"
        "  app TEXT NOT NULL, PRIMARY KEY (device, start_us, app)) WITHOUT ROWID;"
        "INSERT INTO interval VALUES ('p', 10, 20, 'A');");
  }
  auto failed = Store::open(path());
  ASSERT_FALSE(failed);
  SqliteProbe db(path());
  // No cloud_sent table, no `source` column, the old row as it was and marker 1: nothing of the
  // half-done migration survives.
  EXPECT_EQ(db.rows("SELECT name FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%' ORDER BY name"),
            (std::vector<std::vector<std::string>>{{"'device'"}, {"'focus'"}, {"'info'"}, {"'interval'"}}));
  EXPECT_EQ(db.one("SELECT group_concat(name) FROM pragma_table_info('interval')"), "'device,start_us,end_us,app'");
  EXPECT_EQ(db.rows("SELECT * FROM interval"), (std::vector<std::vector<std::string>>{{"'p'", "10", "20", "'A'"}}));
  EXPECT_EQ(db.one("SELECT value FROM info WHERE key = 'stitch'"), "1");
}

// The parent directory does not exist, so SQLite cannot create the file and its own code and
// message come through unchanged.
TEST_F(StoreTest, OpenFailsWhereNoDatabaseCanBeCreated) {
  auto store = Store::open(dir_ / "missing" / "history.sqlite");
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error().code, SQLITE_CANTOPEN);
  EXPECT_EQ(store.error().message, "unable to open database file");
}

// 4096 bytes without a database header make SQLite reject the file at open instead of later on.
TEST_F(StoreTest, OpenFailsOnAFileThatIsNotADatabase) {
  std::ofstream(path()) << std::string(4096, 'x');
  auto store = Store::open(path());
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error().message, "file is not a database");
}

// A `file:` URI with a query parameter reaches the same file; the counts show it opens the
// existing, empty database.
TEST_F(StoreTest, OpensUriFileNames) {
  { Store store = open(); }
  auto store = Store::open("file:" + path().string() + "?cache=private");
  ASSERT_TRUE(store) << store.error().message;
  EXPECT_EQ(store->counts().value(), (Counts{0, 0}));
}

// --- insert ------------------------------------------------------------------

TEST_F(StoreTest, InsertStoresEachEventOnceAndReportsTheEarliestNew) {
  Store store = open();
  // The earliest new event, at 10 s, is what gets reported.
  EXPECT_EQ(store.insert("p", Kind::Iphone, std::vector{fg("A", 10), bg("A", 20)}).value(), 10.0);
  // The same two events again are all duplicates, so nothing is reported.
  EXPECT_EQ(store.insert("p", Kind::Iphone, std::vector{fg("A", 10), bg("A", 20)}).value(), std::nullopt);
  EXPECT_EQ(store.counts().value().focus, 2);
  // Only the new ones count, whatever their order in the list.
  EXPECT_EQ(store.insert("p", Kind::Iphone, std::vector{fg("B", 30), fg("A", 10), fg("C", 25)}).value(), 25.0);
  // The same time and bundle in the other direction is another event.
  EXPECT_EQ(store.insert("p", Kind::Iphone, std::vector{bg("A", 10)}).value(), 10.0);
  // Another device is another history.
  EXPECT_EQ(store.insert("q", Kind::Iphone, std::vector{fg("A", 10)}).value(), 10.0);
  // Six focus rows: A fg and bg at 10 and 20, B at 30, C at 25, A bg at 10 and q's A at 10; no
  // intervals, because restitch was never called.
  EXPECT_EQ(store.counts().value(), (Counts{6, 0}));
}

// Events at a negative time and at NaN are dropped; 0.0, the epoch itself, is kept and reported as
// the earliest new event.
TEST_F(StoreTest, InsertSkipsEventsBeforeTheStreamEpoch) {
  Store store = open();
  const std::vector events{fg("A", -5.0), fg("B", std::nan("")), fg("C", 0.0)};
  EXPECT_EQ(store.insert("p", Kind::Iphone, events).value(), 0.0);
  SqliteProbe db(path());
  EXPECT_EQ(db.rows("SELECT bundle, cf FROM focus"), (std::vector<std::vector<std::string>>{{"'C'", "0"}}));
}

// An empty list still registers the device with its kind, and reports nothing to restitch.
TEST_F(StoreTest, InsertRegistersTheDeviceEvenWithoutEvents) {
  Store store = open();
  EXPECT_EQ(store.insert("p", Kind::Iphone, {}).value(), std::nullopt);
  SqliteProbe db(path());
  EXPECT_EQ(db.rows("SELECT id, kind FROM device"), (std::vector<std::vector<std::string>>{{"'p'", "'ios'"}}));
}

// insert overwrites a device's kind with the one it is given; import only sets the kind of a
// device it creates.
TEST_F(StoreTest, InsertUpdatesTheKindAndImportKeepsIt) {
  Store store = open();
  ASSERT_TRUE(store.insert("d", Kind::Iphone, {}));
  ASSERT_TRUE(store.insert("d", Kind::Mac, {}));
  SqliteProbe db(path());
  EXPECT_EQ(db.one("SELECT kind FROM device WHERE id = 'd'"), "'mac'");
  ASSERT_TRUE(store.import("d", Kind::Iphone, {}));
  EXPECT_EQ(db.one("SELECT kind FROM device WHERE id = 'd'"), "'mac'");
  ASSERT_TRUE(store.import("e", Kind::Iphone, {}));  // a new device is registered
  EXPECT_EQ(db.one("SELECT kind FROM device WHERE id = 'e'"), "'ios'");
}

// --- import ------------------------------------------------------------------

struct ImportCase {
  const char* name;
  // Microseconds from the start of the stitched A, which runs from 100 s to 200 s.
  std::int64_t start_offset_us;  // from the stitched interval's start
  std::int64_t duration_us;
  // How many rows import should store on device p, beside the stitched interval.
  std::int64_t stored;
};

class ImportNextToStitched : public StoreTest, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(ImportNextToStitched, StoresOnlyWhatDoesNotOverlap) {
  // Stitched: A from 100 s to 200 s.
  Store store = open();
  collect(store, "p", Kind::Iphone, {fg("A", 100), bg("A", 200)});
  const std::int64_t s = us(100);
  const auto& c = GetParam();
  const stitch::Interval restored[] = {{"R", s + c.start_offset_us, c.duration_us}};
  EXPECT_EQ(store.import("p", Kind::Iphone, restored).value(), c.stored);
  // Overlap is judged per device: on another device everything of length is stored.
  EXPECT_EQ(store.import("other", Kind::Iphone, restored).value(), c.duration_us > 0 ? 1 : 0);
}

// Intervals are half open: ending exactly at the stitched start or beginning exactly at its end is
// no overlap, while one microsecond across it is; intervals of zero or negative length are never
// stored, on any device.
INSTANTIATE_TEST_SUITE_P(
    Import, ImportNextToStitched,
    ::testing::Values(ImportCase{"EndsAtStitchedStart", -50, 50, 1},
                      ImportCase{"EndsOneMicrosecondIntoIt", -50, 51, 0},
                      ImportCase{"StartsAtStitchedEnd", 100'000'000, 10, 1},
                      ImportCase{"StartsOneMicrosecondBeforeItsEnd", 100'000'000 - 1, 10, 0},
                      ImportCase{"Inside", 10, 10, 0}, ImportCase{"Covering", -10, 100'000'100, 0},
                      ImportCase{"ZeroLength", -500, 0, 0}, ImportCase{"NegativeLength", -500, -3, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The overlap test remembers where a device's collected history begins;
// stitched intervals written since, here or by another connection, count.
TEST_F(StoreTest, ImportSeesStitchedIntervalsWrittenSinceItsLastCall) {
  // Collected history begins at 1000 s, and the restored interval at 10 s lies before it.
  Store store = open();
  collect(store, "p", Kind::Iphone, {fg("A", 1000), bg("A", 1100)});
  const stitch::Interval early[] = {{"R", us(10), 5'000'000}};
  // Nothing is stitched at 10 s, so the restored interval is stored; this call also makes the
  // store remember where p's collected history begins.
  ASSERT_EQ(store.import("p", Kind::Iphone, early).value(), 1);
  // Collected here, earlier than anything before.
  collect(store, "p", Kind::Iphone, {fg("B", 500), bg("B", 600)});
  const stitch::Interval over_b[] = {{"R", us(550), 1'000'000}};
  EXPECT_EQ(store.import("p", Kind::Iphone, over_b).value(), 0);
  // Written by another connection, earlier still.
  SqliteProbe(path()).exec("INSERT INTO interval VALUES ('p', " + std::to_string(us(200)) + ", " +
                           std::to_string(us(300)) + ", 'C', 0);");
  const stitch::Interval over_c[] = {{"R", us(250), 1'000'000}};
  EXPECT_EQ(store.import("p", Kind::Iphone, over_c).value(), 0);
}

// Restoring a phone's days oldest first used to look at every day restored
// before for every interval; now either order costs about the same, and both
// store the same rows.
TEST_F(StoreTest, RestoringDaysInEitherOrderStoresTheSameAtTheSamePace) {
  // 300 intervals a day, one every 280 s for 200 s: 300 × 280 s = 84,000 s, so a day's intervals
  // never overlap each other or reach into the next day.
  constexpr int kDays = 30;
  constexpr int kPerDay = 300;
  const std::int64_t day0 = 19'800 * kDayUs;
  std::vector<std::vector<stitch::Interval>> days(kDays);
  for (int d = 0; d < kDays; ++d) {
    for (int i = 0; i < kPerDay; ++i) {
      days[d].push_back({"app" + std::to_string(i % 7), day0 + d * kDayUs + i * 280'000'000LL, 200'000'000});
    }
  }
  // The last restored interval runs into the first collected one: dropped.
  days.back().push_back({"late", day0 + kDays * kDayUs - 10'000'000, 20'000'000});
  // Converts the collected start from Unix microseconds to stream seconds: divide by a million,
  // then subtract the seconds between 1970 and 2001.
  const double collected_cf = static_cast<double>(day0 + kDays * kDayUs) / 1e6 - 978'307'200.0;

  auto restore = [&](const std::filesystem::path& file, bool oldest_first) {
    // Each order gets its own file, so both runs start from the same empty database.
    Store store = std::move(Store::open(file).value());
    collect(store, "p", Kind::Iphone, {fg("A", collected_cf), bg("A", collected_cf + 600), fg("B", collected_cf + 700)});
    const auto started = std::chrono::steady_clock::now();
    std::int64_t stored = 0;
    for (int k = 0; k < kDays; ++k) stored += store.import("p", Kind::Iphone, days[oldest_first ? k : kDays - 1 - k]).value();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(stored, kDays * kPerDay);
    return std::pair(seconds, all_intervals(store));
  };
  const auto [oldest_s, oldest_rows] = restore(dir_ / "oldest.sqlite", true);
  const auto [newest_s, newest_rows] = restore(dir_ / "newest.sqlite", false);
  EXPECT_EQ(oldest_rows, newest_rows);
  // Oldest first may take up to five times as long as newest first, plus 0.1 s of slack so very
  // short runs do not fail on timer noise.
  EXPECT_LT(oldest_s, 5 * newest_s + 0.1) << "oldest first " << oldest_s << " s, newest first " << newest_s << " s";
}

TEST_F(StoreTest, ImportKeepsAnExistingRowAndCountsOnlyNewOnes) {
  Store store = open();
  const stitch::Interval first[] = {{"R", 1000, 10}, {"S", 2000, 10}};
  EXPECT_EQ(store.import("p", Kind::Iphone, first).value(), 2);
  const stitch::Interval again[] = {{"R", 1000, 99}, {"S", 2000, 10}, {"R", 2000, 10}};
  // R at 1000 already exists, so the different length 99 is ignored and the stored end stays 1010;
  // S is a duplicate, and only R at 2000 is new.
  EXPECT_EQ(store.import("p", Kind::Iphone, again).value(), 1);
  SqliteProbe db(path());
  EXPECT_EQ(db.rows("SELECT start_us, end_us, app, source FROM interval ORDER BY start_us, app"),
            (std::vector<std::vector<std::string>>{
                {"1000", "1010", "'R'", "1"}, {"2000", "2010", "'R'", "1"}, {"2000", "2010", "'S'", "1"}}));
}

// --- queries -------------------------------------------------------------------

class StoreQueries : public StoreTest {
 protected:
  // Day 11323 is the day of stream time 0; p1 ends up with A 10–70 s, B 70–100 s and A 86405–86409
  // s; p2 with A 50–60 s; local with M 20–40 s and N 40–45 s.
  void SetUp() override {
    store_.emplace(open());
    Store& store = *store_;
    // Two iPhones and this Mac; day 11323 is 2001-01-01 (cf 0).
    collect(store, "p1", Kind::Iphone, {fg("A", 10), fg("B", 70), bg("B", 100), fg("A", 86400 + 5), bg("A", 86400 + 9)});
    collect(store, "p2", Kind::Iphone, {fg("A", 50), bg("A", 60)});
    collect(store, "local", Kind::Mac, {fg("M", 20), bg("M", 40), fg("N", 40), bg("N", 45)});
    // Restored days of p1 before collection began (a day earlier) and one
    // that the stitched history does not reach.
    const stitch::Interval restored[] = {{"Old", us(-86400 + 100), 1'000'000}};
    // One second at −86300 s, the day before collection began, restored onto p1.
    ASSERT_EQ(store.import("p1", Kind::Iphone, restored).value(), 1);
    ASSERT_TRUE(store.insert("idle", Kind::Iphone, {}));  // a device without intervals
  }

  // Optional, so that the Store can be built by open() in SetUp.
  std::optional<Store> store_;
};

TEST_F(StoreQueries, LatestAndFirstTimesPerKind) {
  Store& store = *store_;
  EXPECT_EQ(store.latest_end(Kind::Mac).value(), us(45));
  // The restored interval ends at −86299 s, earlier than p1's last collected one, so the latest
  // end of the iPhone kind is 86409 s.
  EXPECT_EQ(store.latest_end(Kind::Iphone).value(), us(86400 + 9));
  EXPECT_EQ(store.latest_start(Kind::Mac).value(), us(40));
  EXPECT_EQ(store.latest_start(Kind::Iphone).value(), us(86400 + 5));
  // The restored interval is earlier but not collected.
  EXPECT_EQ(store.first_collected(Kind::Iphone).value(), us(10));
  EXPECT_EQ(store.first_collected(Kind::Mac).value(), us(20));
}

TEST_F(StoreTest, TimesOfAKindWithoutIntervalsAreNothing) {
  Store store = open();
  collect(store, "p", Kind::Iphone, {fg("A", 10), bg("A", 20)});
  EXPECT_EQ(store.latest_end(Kind::Mac).value(), std::nullopt);
  EXPECT_EQ(store.latest_start(Kind::Mac).value(), std::nullopt);
  EXPECT_EQ(store.first_collected(Kind::Mac).value(), std::nullopt);
  const stitch::Interval restored[] = {{"R", 1000, 10}};
  ASSERT_TRUE(store.import("m", Kind::Mac, restored));
  // first_collected ignores restored rows, while latest_end counts them: 1000 + 10 = 1010.
  EXPECT_EQ(store.first_collected(Kind::Mac).value(), std::nullopt);  // restored only
  EXPECT_EQ(store.latest_end(Kind::Mac).value(), 1010);
}

TEST_F(StoreQueries, DeviceSpansListDevicesWithIntervals) {
  Store& store = *store_;
  // Devices are ordered by id and idle is absent because it has no intervals; p1's earliest start
  // comes from the restored Old interval.
  EXPECT_EQ(store.device_spans().value(), (std::vector<DeviceSpan>{
                                              {"local", true, us(45), us(20)},
                                              {"p1", false, us(86400 + 9), us(-86400 + 100)},
                                              {"p2", false, us(60), us(50)},
                                          }));
}

TEST_F(StoreQueries, DaysOfADevice) {
  Store& store = *store_;
  // The day number that contains stream time 0.
  const std::int64_t day0 = us(0) / kDayUs;
  EXPECT_EQ(store.day_intervals("p1", day0).value(),
            (std::vector<DayInterval>{{us(10), us(70), "A"}, {us(70), us(100), "B"}}));
  EXPECT_EQ(store.day_intervals("p1", day0 + 1).value(), (std::vector<DayInterval>{{us(86405), us(86409), "A"}}));
  EXPECT_EQ(store.day_intervals("p1", day0 - 1).value(),
            (std::vector<DayInterval>{{us(-86300), us(-86299), "Old"}}));
  EXPECT_TRUE(store.day_intervals("p1", day0 + 2).value().empty());
  EXPECT_TRUE(store.has_day("p1", day0 - 1).value());
  EXPECT_TRUE(store.has_day("p2", day0).value());
  EXPECT_FALSE(store.has_day("p2", day0 + 1).value());
  EXPECT_FALSE(store.has_day("nobody", day0).value());
}

TEST_F(StoreQueries, DayFingerprints) {
  Store& store = *store_;
  struct Row {
    std::int64_t start, end;
    std::int64_t app_length;
  };
  // Restates the store's day fingerprint: sums of starts and ends taken modulo fixed numbers, a
  // sum of app name lengths times start modulo 997, and the row count scaled by 1000000007; "Old"
  // has length 3, every other app length 1.
  auto fingerprint = [](std::vector<Row> rows) {
    std::int64_t s1 = 0, s2 = 0, s3 = 0;
    for (const auto& r : rows) {
      s1 += r.start % 1000003;
      s2 += r.end % 1000033;
      s3 += r.app_length * (r.start % 997);
    }
    return s1 * 31 + s2 * 17 + static_cast<std::int64_t>(rows.size()) * 1000000007 + s3;
  };
  const std::int64_t day0 = us(0) / kDayUs;
  EXPECT_EQ(store.day_fingerprints().value(),
            (std::vector<DayFingerprint>{
                {"local", true, day0, 2, fingerprint({{us(20), us(40), 1}, {us(40), us(45), 1}})},
                {"p1", false, day0 - 1, 1, fingerprint({{us(-86300), us(-86299), 3}})},
                {"p1", false, day0, 2, fingerprint({{us(10), us(70), 1}, {us(70), us(100), 1}})},
                {"p1", false, day0 + 1, 1, fingerprint({{us(86405), us(86409), 1}})},
                {"p2", false, day0, 1, fingerprint({{us(50), us(60), 1}})},
            }));
}

TEST_F(StoreQueries, AppsArePairsOfKindAndApp) {
  Store& store = *store_;
  auto apps = store.apps().value();
  // Sorted before the comparison, so the order the query returns does not matter.
  std::sort(apps.begin(), apps.end());
  EXPECT_EQ(apps, (std::vector<KindApp>{{false, "A"}, {false, "B"}, {false, "Old"}, {true, "M"}, {true, "N"}}));
}

TEST_F(StoreQueries, IntervalsOverlappingAWindowOfTheWantedKinds) {
  Store& store = *store_;
  const Kind mac[] = {Kind::Mac};
  const Kind iphone[] = {Kind::Iphone};
  const Kind both[] = {Kind::Mac, Kind::Iphone};
  // [40 s, 70 s): N starts at 40, M ends at 40 (left out), A of p1 runs
  // across, B starts at 70 (left out), A of p2 inside.
  EXPECT_EQ(store.intervals(mac, us(40), us(70)).value(), (std::vector<StoredInterval>{{"local", "N", us(40), 5'000'000, true}}));
  EXPECT_EQ(store.intervals(iphone, us(40), us(70)).value(),
            (std::vector<StoredInterval>{{"p1", "A", us(10), 60'000'000, false}, {"p2", "A", us(50), 10'000'000, false}}));
  EXPECT_EQ(store.intervals(both, us(40), us(70)).value(),
            (std::vector<StoredInterval>{{"local", "N", us(40), 5'000'000, true},
                                         {"p1", "A", us(10), 60'000'000, false},
                                         {"p2", "A", us(50), 10'000'000, false}}));
  // An empty list of kinds matches nothing, and so does a window whose end lies before its start.
  EXPECT_TRUE(store.intervals({}, us(0), us(1000)).value().empty());
  EXPECT_TRUE(store.intervals(both, us(70), us(40)).value().empty());
}

TEST_F(StoreTest, ChangesWindowOpensOneMillisecondEarly) {
  Store store = open();
  const double from_cf = 1000.0;
  // Unix milliseconds at stream time 1000 s; the window covers the next 10 s.
  const std::int64_t from_ms = us(from_cf) / 1000;
  const std::int64_t to_ms = from_ms + 10'000;
  ASSERT_TRUE(store.insert("p", Kind::Iphone,
                           std::vector{fg("early", from_cf - 0.0015), fg("half", from_cf - 0.0005), fg("B", from_cf + 5),
                                       bg("A", from_cf + 5), fg("A", from_cf + 5), fg("last", from_cf + 9.999),
                                       fg("at-to", from_cf + 10)}));
  ASSERT_TRUE(store.insert("local", Kind::Mac, std::vector{fg("mac", from_cf + 1)}));
  // Times are truncated to whole milliseconds: "early" becomes from_ms − 2 and falls outside;
  // "half" becomes from_ms − 1 and is inside the window that opens one millisecond early; "at-to"
  // equals to_ms and is left out; rows sort by time, then bundle, background before foreground.
  EXPECT_EQ(store.changes(Kind::Iphone, from_ms, to_ms).value(),
            (std::vector<RawFocus>{{"p", from_ms - 1, "half", true},
                                   {"p", from_ms + 5000, "A", false},
                                   {"p", from_ms + 5000, "A", true},
                                   {"p", from_ms + 5000, "B", true},
                                   {"p", from_ms + 9999, "last", true}}));
  EXPECT_EQ(store.changes(Kind::Mac, from_ms, to_ms).value(), (std::vector<RawFocus>{{"local", from_ms + 1000, "mac", true}}));
}

TEST_F(StoreTest, RawTimesDropTheSubMillisecondPart) {
  Store store = open();
  ASSERT_TRUE(store.insert("p", Kind::Iphone, std::vector{fg("A", 0.0), fg("B", 0.0009)}));
  // 978307200000 is stream time 0 expressed in Unix milliseconds.
  auto rows = store.changes(Kind::Iphone, 978307200000 - 5, 978307200000 + 5).value();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].ms, 978307200000);
  EXPECT_EQ(rows[1].ms, 978307200000);  // 0.9 ms truncated
}

// --- cloud records ---------------------------------------------------------------

TEST_F(StoreTest, SentRecordsAreReplacedAndForgotten) {
  Store store = open();
  EXPECT_TRUE(store.sent().value().empty());
  const SentRecord first[] = {{"day_p_2024-04-01", 1}, {"device_p", -5}};
  ASSERT_TRUE(store.mark_sent(first));
  // A record with the same name replaces the earlier value; the lowest 64-bit value has to survive
  // the round trip.
  const SentRecord second[] = {{"day_p_2024-04-01", std::numeric_limits<std::int64_t>::min()}};
  ASSERT_TRUE(store.mark_sent(second));
  ASSERT_TRUE(store.mark_sent({}));  // nothing to store is fine
  EXPECT_EQ(store.sent().value(), (std::map<std::string, std::int64_t>{
                                      {"day_p_2024-04-01", std::numeric_limits<std::int64_t>::min()}, {"device_p", -5}}));
  // forget_sent removes every record at once.
  ASSERT_TRUE(store.forget_sent());
  EXPECT_TRUE(store.sent().value().empty());
}

// --- errors ----------------------------------------------------------------------

TEST_F(StoreTest, ValuesOfAnotherTypeFailTheRead) {
  Store store = open();
  collect(store, "p", Kind::Iphone, {fg("A", 10), bg("A", 20)});
  const Kind both[] = {Kind::Mac, Kind::Iphone};
  {
    SqliteProbe db(path());
    // end_us is given the text 'soon'.
    db.exec("INSERT INTO interval VALUES ('p', 100, 'soon', 'B', 0)");
  }
  auto rows = store.intervals(both, 0, std::numeric_limits<std::int64_t>::max());
  ASSERT_FALSE(rows);
  EXPECT_EQ(rows.error().code, SQLITE_MISMATCH);
  // The message comes from Statement::wrong_type; index 1 is end_us in the query's column order.
  EXPECT_EQ(rows.error().message, "invalid column type text at index 1 (end_us): expected integer");
  {
    SqliteProbe db(path());
    // A real number in an integer column also fails, because integer() accepts only values stored
    // as integers.
    db.exec("UPDATE interval SET end_us = 200.5 WHERE app = 'B'");
  }
  EXPECT_FALSE(store.intervals(both, 0, std::numeric_limits<std::int64_t>::max()));
}

// A failing write leaves every table exactly as it was.
class FailingWrite : public StoreTest {
 protected:
  // Triggers that RAISE an abort make SQLite report the error with the message "boom", after the
  // rows before the refused one were already written inside the same transaction.
  void SetUp() override {
    Store store = open();
    collect(store, "p", Kind::Iphone, {fg("A", 10), fg("B", 15)});
    const stitch::Interval restored[] = {{"R", 1000, 10}};
    ASSERT_TRUE(store.import("p", Kind::Iphone, restored));
    const SentRecord sent[] = {{"x", 1}};
    ASSERT_TRUE(store.mark_sent(sent));
    SqliteProbe db(path());
    // Any row naming "boom" is refused, after the rows before it were written.
    db.exec(
        "CREATE TRIGGER no_focus BEFORE INSERT ON focus WHEN NEW.bundle = 'boom' BEGIN SELECT RAISE(ABORT, 'boom'); END;"
        "CREATE TRIGGER no_interval BEFORE INSERT ON interval WHEN NEW.app = 'boom' BEGIN SELECT RAISE(ABORT, 'boom'); END;"
        "CREATE TRIGGER no_sent BEFORE INSERT ON cloud_sent WHEN NEW.name = 'boom' BEGIN SELECT RAISE(ABORT, 'boom'); END;");
  }

  template <class F>
  void expect_unchanged(F&& write) {
    Store store = open();
    SqliteProbe db(path());
    const auto before = db.dump();
    const StoreError err = write(store);
    EXPECT_EQ(err.message, "boom");
    EXPECT_EQ(db.dump(), before);
    // The connection is usable afterwards (no transaction left open).
    EXPECT_TRUE(store.insert("p", Kind::Iphone, std::vector{fg("C", 99)}).value());
  }
};

// The new device q and event X both come before the refused row; the device registration has to be
// rolled back too.
TEST_F(FailingWrite, InsertKeepsNothing) {
  expect_unchanged([](Store& s) {
    // A new device and a new event come before the refused one.
    return s.insert("q", Kind::Mac, std::vector{fg("X", 50), fg("boom", 60)}).error();
  });
}

TEST_F(FailingWrite, ImportKeepsNothing) {
  expect_unchanged([](Store& s) {
    const stitch::Interval restored[] = {{"S", 2000, 10}, {"boom", 3000, 10}};
    return s.import("q", Kind::Iphone, restored).error();
  });
}

// Without the focus trigger, the boom event is stored; restitch from 20 s then fails when it
// writes the boom interval.
TEST_F(FailingWrite, RestitchKeepsTheOldIntervalsAndOpenApp) {
  {
    // The events are stored; only their stitch fails.
    SqliteProbe(path()).exec("DROP TRIGGER no_focus");
    Store store = open();
    ASSERT_TRUE(store.insert("p", Kind::Iphone, std::vector{fg("boom", 20), fg("C", 30)}));
  }
  expect_unchanged([](Store& s) { return s.restitch("p", 20.0).error(); });
}

TEST_F(FailingWrite, MarkSentKeepsNothing) {
  expect_unchanged([](Store& s) {
    const SentRecord sent[] = {{"x", 2}, {"y", 3}, {"boom", 4}};
    return s.mark_sent(sent).error();
  });
}

// The boom focus event is stored and the marker lowered, so the next open's rebuild writes a boom
// interval and fails.
TEST_F(FailingWrite, RebuildAtOpenFailsTheOpenAndKeepsTheMarkerOld) {
  {
    SqliteProbe(path()).exec("DROP TRIGGER no_focus");
    Store store = open();
    ASSERT_TRUE(store.insert("p", Kind::Iphone, std::vector{fg("boom", 20), fg("C", 30)}));
    SqliteProbe db(path());
    db.exec("UPDATE info SET value = 1");
  }
  auto store = Store::open(path());
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error().message, "boom");
  SqliteProbe db(path());
  // The marker stays 1, so the next open tries the rebuild again.
  EXPECT_EQ(db.one("SELECT value FROM info"), "1");  // tried again at the next open
}

// --- two connections -----------------------------------------------------------

TEST_F(StoreTest, ASecondConnectionReadsWhatTheFirstWrote) {
  Store writer = open();
  Store reader = open();
  collect(writer, "p", Kind::Iphone, {fg("A", 10), fg("B", 20)});
  // Two focus rows and one interval: A from 10 to 20 s, closed by B, which stays open.
  EXPECT_EQ(reader.counts().value(), (Counts{2, 1}));
  EXPECT_EQ(all_intervals(reader), all_intervals(writer));
  // And the other way round, on the same file.
  collect(reader, "local", Kind::Mac, {fg("M", 5), bg("M", 6)});
  EXPECT_EQ(writer.latest_end(Kind::Mac).value(), us(6));
  // B's background at 30 s closes it, so the intervals are A, B and M.
  collect(writer, "p", Kind::Iphone, {bg("B", 30)});
  EXPECT_EQ(all_intervals(reader), all_intervals(writer));
  EXPECT_EQ(all_intervals(reader).size(), 3u);
}

// The probe holds the write lock with an uncommitted row; open still has to succeed, and the row
// stays invisible until the probe commits.
TEST_F(StoreTest, OpeningWhileAnotherConnectionWritesSucceeds) {
  { Store store = open(); }
  SqliteProbe other(path());
  other.exec("BEGIN IMMEDIATE; INSERT INTO cloud_sent VALUES ('x', 1);");
  auto store = Store::open(path());
  ASSERT_TRUE(store) << store.error().message;
  EXPECT_TRUE(store->sent().value().empty());  // not committed yet
  other.exec("COMMIT");
  EXPECT_EQ(store->sent().value().size(), 1u);
}

// The insert waits on the other connection's write lock instead of failing with busy; the lock is
// released after 300 ms, and at least 250 ms elapsed shows it waited.
TEST_F(StoreTest, AWriterWaitsForAnotherConnectionsLock) {
  Store store = open();
  SqliteProbe other(path());
  other.exec("BEGIN IMMEDIATE; INSERT INTO cloud_sent VALUES ('x', 1);");
  const auto started = std::chrono::steady_clock::now();
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.exec("COMMIT");
  });
  auto r = store.insert("p", Kind::Iphone, std::vector{fg("A", 1)});
  release.join();
  EXPECT_TRUE(r) << r.error().message;
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));
}

// --- the write-ahead log ----------------------------------------------------------

// A first collect of a long history writes far more than the bound through
// the log; after the commit the log is cut back, at once when nobody else
// reads, else at the next commit after the reader is done.
TEST_F(StoreTest, ALargeWriteLeavesTheWriteAheadLogWithinItsBound) {
  // SQLite's write-ahead log sits beside the database under the same name with "-wal" appended.
  const std::filesystem::path wal = path().string() + "-wal";
  // Every app in the foreground for 10 s in turn: 120,000 focus rows and
  // 60,000 intervals.
  auto history = [](double from) {
    std::vector<FocusEvent> events;
    for (int i = 0; i < 60'000; ++i) {
      const std::string app = "com.example.app" + std::to_string(i % 400);
      events.push_back(fg(app, from + 20.0 * i));
      events.push_back(bg(app, from + 20.0 * i + 10));
    }
    return events;
  };
  Store store = open();
  collect(store, "p", Kind::Iphone, history(1000));
  EXPECT_LE(std::filesystem::file_size(wal), static_cast<std::uintmax_t>(kWalLimitBytes));

  SqliteProbe reader(path());
  // An open read transaction holds its snapshot, so the log cannot be cut back past it.
  reader.exec("BEGIN; SELECT count(*) FROM focus;");  // holds its snapshot
  collect(store, "q", Kind::Iphone, history(1000));
  EXPECT_GT(std::filesystem::file_size(wal), static_cast<std::uintmax_t>(kWalLimitBytes));
  reader.exec("COMMIT");
  // The first commit after the reader is done cuts the log back within the bound.
  collect(store, "p", Kind::Iphone, {fg("A", 5e6)});
  EXPECT_LE(std::filesystem::file_size(wal), static_cast<std::uintmax_t>(kWalLimitBytes));
  // Two histories give 240,000 focus rows, plus A at 5,000,000 s; 60,000 intervals each make
  // 120,000, while the last A is still open and adds none.
  EXPECT_EQ(store.counts().value(), (Counts{240'001, 120'000}));
}

// --- statement cache --------------------------------------------------------------

TEST_F(StoreTest, StatementCacheKeepsSixteenAndReusesThem) {
  // A bare in-memory connection, so sqlite3_next_stmt can count exactly the statements the cache
  // holds alive.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  {
    sql::StatementCache cache(db);
    // Static strings, because the cache keys its entries by views onto the texts it is given.
    static const std::string texts[] = {"SELECT 0", "SELECT 1", "SELECT 2", "SELECT 3", "SELECT 4",
                                        "SELECT 5", "SELECT 6", "SELECT 7", "SELECT 8", "SELECT 9",
                                        "SELECT 10", "SELECT 11", "SELECT 12", "SELECT 13", "SELECT 14",
                                        "SELECT 15", "SELECT 16", "SELECT 17"};
    auto alive = [&] {
      int n = 0;
      for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) ++n;
      return n;
    };
    {
      auto stmt = cache.get(texts[0].c_str());
      ASSERT_TRUE(stmt);
      // A statement in use is not handed out twice.
      auto second = cache.get(texts[0].c_str());
      ASSERT_TRUE(second);
      EXPECT_EQ(alive(), 2);
    }
    // Both statements were handed back; the later one replaced the earlier entry for the same
    // text, and the earlier one was finalized.
    EXPECT_EQ(cache.size(), 1u);  // the same text twice: one stays
    EXPECT_EQ(alive(), 1);
    // The returned CachedStatement is a temporary, dropped at the end of the statement and handed
    // back at once.
    ASSERT_TRUE(cache.get(texts[0].c_str()));
    EXPECT_EQ(alive(), 1);  // reused, not prepared again
    for (const auto& t : texts) ASSERT_TRUE(cache.get(t.c_str()));
    EXPECT_EQ(cache.size(), sql::StatementCache::kCapacity);
    // Eighteen texts pass through a cache of sixteen; each time it grew past sixteen, the entry at
    // the front, the least recently used, was erased and finalized.
    EXPECT_EQ(alive(), 16);  // the least recently used were finalized
    // A failing text is an error, not a cache entry.
    auto bad = cache.get("SELEKT");
    ASSERT_FALSE(bad);
    // A text that fails to prepare returns SQLite's error and adds no entry.
    EXPECT_EQ(bad.error().message, "near \"SELEKT\": syntax error");
  }
  // sqlite3_close returns SQLITE_OK only when no prepared statements are left unfinalized, so this
  // shows the cache's destruction finalized them all.
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK);  // the cache finalized everything
}

}  // namespace
}  // namespace collector::store
