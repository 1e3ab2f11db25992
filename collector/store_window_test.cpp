// Windows of the history are read through the indexes, device by device;
// whatever the window, the rows must be exactly those of the statement that
// reads the whole table (the store's own statement until the indexes served).

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "collector/store.h"
#include "collector/testing/sqlite_probe.h"
#include "util/testing/temp_dir.h"

namespace collector::store {
namespace {

using testing::SqliteProbe;

constexpr std::int64_t kMinuteUs = 60'000'000;
constexpr std::int64_t kHourUs = 60 * kMinuteUs;
constexpr std::int64_t kDayUs = 24 * kHourUs;
constexpr std::int64_t kYearUs = 365 * kDayUs;
constexpr std::int64_t kHistoryStart = 1'640'995'200'000'000;  // 2022-01-01
constexpr std::int64_t kHistoryEnd = kHistoryStart + 3 * kYearUs;

constexpr const char* kWholeTable =
    "SELECT i.device, d.kind, i.start_us, i.end_us, i.app FROM interval i JOIN device d ON d.id = i.device\n"
    "         WHERE i.end_us > ?1 AND i.start_us < ?2 ORDER BY i.device, i.start_us";

// The whole-table statement on its own connection, filtered by kind as the
// store filters.
std::vector<StoredInterval> whole_table(sqlite3* db, std::span<const Kind> wanted, std::int64_t from, std::int64_t to) {
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, kWholeTable, -1, &stmt, nullptr), SQLITE_OK);
  sqlite3_bind_int64(stmt, 1, from);
  sqlite3_bind_int64(stmt, 2, to);
  std::vector<StoredInterval> out;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const std::string kind = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    const bool is_mac = kind == "mac";
    if (std::ranges::find(wanted, is_mac ? Kind::Mac : Kind::Iphone) == wanted.end()) continue;
    const std::int64_t start = sqlite3_column_int64(stmt, 2);
    const std::int64_t end = sqlite3_column_int64(stmt, 3);
    out.push_back(StoredInterval{reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                                 reinterpret_cast<const char*>(sqlite3_column_text(stmt, 4)), start,
                                 static_cast<std::int64_t>(static_cast<std::uint64_t>(end) - static_cast<std::uint64_t>(start)),
                                 is_mac});
  }
  sqlite3_finalize(stmt);
  return out;
}

// Three years of three devices (and one without intervals): mostly short
// uses, some of up to four hours, now and then one of many hours or days,
// some of no or negative length, some starting together with another app.
std::vector<std::int64_t> write_history(SqliteProbe& db, std::mt19937_64& rng) {
  std::vector<std::int64_t> edges;
  auto uniform = [&](std::int64_t lo, std::int64_t hi) {
    return lo + static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(hi - lo + 1));
  };
  db.exec("BEGIN; INSERT INTO device (id, kind) VALUES ('local', 'mac'), ('P1', 'ios'), ('P2', 'watch'), ('idle', 'ios');");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db.get(), "INSERT OR IGNORE INTO interval (device, start_us, end_us, app, source) VALUES (?1, ?2, ?3, ?4, ?5)",
                     -1, &insert, nullptr);
  for (const char* device : {"local", "P1", "P2"}) {
    for (std::int64_t t = kHistoryStart; t < kHistoryEnd;) {
      t += uniform(0, 16 * kHourUs);
      const int kind = static_cast<int>(uniform(0, 999));
      std::int64_t length = uniform(1'000'000, 20 * kMinuteUs);
      if (kind < 10) length = uniform(4 * kHourUs + 1, 3 * kDayUs);  // longer than the bound of a short one
      else if (kind < 14) length = 4 * kHourUs + uniform(-1, 1);      // on the bound
      else if (kind < 60) length = uniform(20 * kMinuteUs, 4 * kHourUs);
      else if (kind < 65) length = 0;
      else if (kind < 67) length = -uniform(1, kHourUs);
      const int apps = kind >= 990 ? 2 : 1;  // two apps starting together
      for (int a = 0; a < apps; ++a) {
        const std::string app = "app" + std::to_string(uniform(0, 30));
        sqlite3_bind_text(insert, 1, device, -1, SQLITE_STATIC);
        sqlite3_bind_int64(insert, 2, t);
        sqlite3_bind_int64(insert, 3, t + length);
        sqlite3_bind_text(insert, 4, app.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 5, static_cast<int>(uniform(0, 1)));
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
      }
      edges.push_back(t);
      edges.push_back(t + length);
      if (length > 0) t += length;
    }
  }
  sqlite3_finalize(insert);
  db.exec("COMMIT;");
  return edges;
}

TEST(StoreWindows, AThousandRandomWindowsGiveTheRowsOfTheWholeTableStatement) {
  util::testing::TempDir tmp;
  const auto path = tmp.path() / "history.sqlite";
  auto store = Store::open(path);
  ASSERT_TRUE(store) << store.error().message;
  SqliteProbe db(path);
  std::mt19937_64 rng(20240601);
  const std::vector<std::int64_t> edges = write_history(db, rng);
  ASSERT_GT(edges.size(), 12'000u);

  auto uniform_real = [&] { return std::uniform_real_distribution<double>(0.0, 1.0)(rng); };
  // A bound: anywhere around the history, or on an interval's edge (or a
  // microsecond beside it).
  auto bound_near = [&](std::int64_t around) {
    if (uniform_real() < 0.5) return around;
    return edges[rng() % edges.size()] + static_cast<std::int64_t>(rng() % 3) - 1;
  };
  const Kind iphone[] = {Kind::Iphone};
  const Kind mac[] = {Kind::Mac};
  const Kind both[] = {Kind::Iphone, Kind::Mac};
  const std::span<const Kind> kind_sets[] = {iphone, mac, both};
  int compared_rows = 0;
  for (int i = 0; i < 1000; ++i) {
    // A minute to five years, evenly on a log scale.
    const auto length =
        static_cast<std::int64_t>(kMinuteUs * std::exp(uniform_real() * std::log(5.0 * kYearUs / kMinuteUs)));
    const auto anywhere = kHistoryStart - kYearUs + static_cast<std::int64_t>(uniform_real() * 5 * kYearUs);
    const std::int64_t from = bound_near(anywhere);
    const std::int64_t to = uniform_real() < 0.8 ? from + length : bound_near(from + length);
    const auto kinds = kind_sets[rng() % 3];
    auto got = store->intervals(kinds, from, to);
    ASSERT_TRUE(got) << got.error().message;
    const auto want = whole_table(db.get(), kinds, from, to);
    ASSERT_EQ(*got, want) << "window " << from << " to " << to << " (" << i << ")";
    compared_rows += static_cast<int>(want.size());
  }
  // The windows as a whole saw plenty, the edges of the range included.
  EXPECT_GT(compared_rows, 100'000);
  const Kind all[] = {Kind::Iphone, Kind::Mac};
  const auto limits = store->intervals(all, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
  ASSERT_TRUE(limits);
  EXPECT_EQ(*limits, whole_table(db.get(), all, std::numeric_limits<std::int64_t>::min(),
                                 std::numeric_limits<std::int64_t>::max()));
}

}  // namespace
}  // namespace collector::store
