// "/api/events", the request the panel makes on every refresh, on demo
// histories of one and of three years (this Mac and two iPhones, one collect
// tick each): a recent day, a day 540 days back, a week and a year. Beside it
// the store's read of the window alone, and the floor it must beat: the
// statement the store ran until windows were read through the indexes, one
// SELECT over the whole interval table, prepared once on a connection of its
// own.
//
// Then the two requests every fetch of the core may add: "/api/status"
// (floor: the same per-device MAX statements prepared once on a connection
// of its own; beside it the join the store ran before), and "/api/hour-totals"
// of all devices (floor: the store's read of the whole history alone).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/year_history.h"
#include "dwbkit/kit_state.h"
#include "dwbkit/request.h"
#include "dwbkit/times.h"

namespace {

constexpr std::int64_t kEnd = bench::kYearEnd;
constexpr std::int64_t kDay = 86400;

struct Window {
  const char* name;
  std::int64_t start_s;
  std::int64_t end_s;
};

constexpr Window kWindows[] = {
    {"day", kEnd - 3 * kDay, kEnd - 2 * kDay},
    {"day 540 days back", kEnd - 540 * kDay, kEnd - 539 * kDay},
    {"week", kEnd - 7 * kDay, kEnd},
    {"year", kEnd - 365 * kDay, kEnd},
};

bench::YearHistory& history(int years) {
  static bench::YearHistory one("requests-1y", nullptr, 52);
  if (years == 1) return one;
  static bench::YearHistory three("requests-3y", nullptr, 156);
  return three;
}

void label(benchmark::State& state, const bench::YearHistory& h, const Window& w) {
  state.SetLabel(std::string(w.name) + ", " + std::to_string(state.range(0)) + " year history");
  state.counters["history_intervals"] = static_cast<double>(h.intervals);
}

std::string events_path(const Window& w) {
  return "/api/events?device=all&start=" + dwbkit::utc_text(w.start_s * 1'000'000) +
         "&end=" + dwbkit::utc_text(w.end_s * 1'000'000);
}

void Args(benchmark::internal::Benchmark* b) {
  for (int years : {1, 3}) {
    for (int w = 0; w < 4; ++w) b->Args({years, w});
  }
}

void BM_EventsRequest(benchmark::State& state) {
  auto& h = history(static_cast<int>(state.range(0)));
  const Window& w = kWindows[state.range(1)];
  const std::string path = events_path(w);
  std::size_t bytes = 0;
  for (auto _ : state) {
    dwbkit::Reply r = dwbkit::request(path, dwbkit::KitRef(*h.kit));
    if (r.status != 200) state.SkipWithError(r.body.c_str());
    bytes = r.body.size();
    benchmark::DoNotOptimize(r);
  }
  label(state, h, w);
  state.counters["body_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EventsRequest)->Apply(Args)->Unit(benchmark::kMillisecond);

// The store's read of the window alone, under the store lock: what the
// request adds on top is the clipping and the JSON text.
void BM_StoreIntervals(benchmark::State& state) {
  auto& h = history(static_cast<int>(state.range(0)));
  const Window& w = kWindows[state.range(1)];
  const collector::store::Kind kinds[] = {collector::store::Kind::Iphone, collector::store::Kind::Mac};
  std::size_t rows_read = 0;
  for (auto _ : state) {
    auto store = h.kit->store();
    auto rows = store->intervals(kinds, w.start_s * 1'000'000 - 1000, w.end_s * 1'000'000);
    if (!rows) state.SkipWithError(rows.error().message.c_str());
    else rows_read = rows->size();
    benchmark::DoNotOptimize(rows);
  }
  label(state, h, w);
  state.counters["rows"] = static_cast<double>(rows_read);
}
BENCHMARK(BM_StoreIntervals)->Apply(Args)->Unit(benchmark::kMillisecond);

// The floor: the whole-table statement, its rows turned into the same records.
void BM_FloorWholeTableStatement(benchmark::State& state) {
  auto& h = history(static_cast<int>(state.range(0)));
  const Window& w = kWindows[state.range(1)];
  { auto opened = h.kit->store(); }
  sqlite3* db = nullptr;
  sqlite3_open_v2(h.db().c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT i.device, d.kind, i.start_us, i.end_us, i.app FROM interval i JOIN device d ON d.id = "
                     "i.device\n         WHERE i.end_us > ?1 AND i.start_us < ?2 ORDER BY i.device, i.start_us",
                     -1, &stmt, nullptr);
  std::size_t rows_read = 0;
  for (auto _ : state) {
    sqlite3_bind_int64(stmt, 1, w.start_s * 1'000'000 - 1000);
    sqlite3_bind_int64(stmt, 2, w.end_s * 1'000'000);
    std::vector<collector::store::StoredInterval> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
      const std::int64_t start = sqlite3_column_int64(stmt, 2);
      rows.push_back({reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                      reinterpret_cast<const char*>(sqlite3_column_text(stmt, 4)), start,
                      sqlite3_column_int64(stmt, 3) - start, std::string_view(kind) == "mac"});
    }
    sqlite3_reset(stmt);
    rows_read = rows.size();
    benchmark::DoNotOptimize(rows);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  label(state, h, w);
  state.counters["rows"] = static_cast<double>(rows_read);
}
BENCHMARK(BM_FloorWholeTableStatement)->Apply(Args)->Unit(benchmark::kMillisecond);

void BM_StatusRequest(benchmark::State& state) {
  auto& h = history(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    dwbkit::Reply r = dwbkit::request("/api/status", dwbkit::KitRef(*h.kit));
    if (r.status != 200) state.SkipWithError(r.body.c_str());
    benchmark::DoNotOptimize(r);
  }
  state.counters["history_intervals"] = static_cast<double>(h.intervals);
}
BENCHMARK(BM_StatusRequest)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// The two latest times by `statements`, prepared once on a connection of
// the benchmark's own.
void status_statements(benchmark::State& state, const char* latest_start, const char* latest_end) {
  auto& h = history(static_cast<int>(state.range(0)));
  { auto opened = h.kit->store(); }
  sqlite3* db = nullptr;
  sqlite3_open_v2(h.db().c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_stmt* ios = nullptr;
  sqlite3_stmt* mac = nullptr;
  sqlite3_prepare_v2(db, latest_start, -1, &ios, nullptr);
  sqlite3_prepare_v2(db, latest_end, -1, &mac, nullptr);
  sqlite3_bind_text(ios, 1, "ios", -1, SQLITE_STATIC);
  sqlite3_bind_text(mac, 1, "mac", -1, SQLITE_STATIC);
  std::int64_t latest = 0;
  for (auto _ : state) {
    for (sqlite3_stmt* stmt : {ios, mac}) {
      if (sqlite3_step(stmt) == SQLITE_ROW) latest += sqlite3_column_int64(stmt, 0);
      sqlite3_reset(stmt);
    }
  }
  benchmark::DoNotOptimize(latest);
  sqlite3_finalize(ios);
  sqlite3_finalize(mac);
  sqlite3_close(db);
}

void BM_StatusFloorPerDeviceStatements(benchmark::State& state) {
  status_statements(
      state, "SELECT MAX((SELECT MAX(start_us) FROM interval WHERE device = d.id)) FROM device d WHERE d.kind = ?1",
      "SELECT MAX((SELECT MAX(end_us) FROM interval WHERE device = d.id)) FROM device d WHERE d.kind = ?1");
}
BENCHMARK(BM_StatusFloorPerDeviceStatements)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// What the store asked before: the largest time over the join of the two tables.
void BM_StatusBeforeJoinStatements(benchmark::State& state) {
  status_statements(state, "SELECT MAX(i.start_us) FROM interval i JOIN device d ON d.id = i.device WHERE d.kind = ?1",
                    "SELECT MAX(i.end_us) FROM interval i JOIN device d ON d.id = i.device WHERE d.kind = ?1");
}
BENCHMARK(BM_StatusBeforeJoinStatements)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_HourTotalsRequest(benchmark::State& state) {
  auto& h = history(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    dwbkit::Reply r = dwbkit::request("/api/hour-totals?device=all&tz=Europe%2FBerlin", dwbkit::KitRef(*h.kit));
    if (r.status != 200) state.SkipWithError(r.body.c_str());
    benchmark::DoNotOptimize(r);
  }
  state.counters["history_intervals"] = static_cast<double>(h.intervals);
}
BENCHMARK(BM_HourTotalsRequest)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// The floor: the store's read of every interval, each handed over and dropped.
void BM_HourTotalsFloorStoreRead(benchmark::State& state) {
  auto& h = history(static_cast<int>(state.range(0)));
  const collector::store::Kind kinds[] = {collector::store::Kind::Iphone, collector::store::Kind::Mac};
  std::int64_t sum = 0;
  for (auto _ : state) {
    auto store = h.kit->store();
    auto read = store->each_interval(kinds, INT64_MIN, INT64_MAX,
                                     [&](const collector::store::IntervalView& v) { sum += v.end_us - v.start_us; });
    if (!read) state.SkipWithError(read.error().message.c_str());
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_HourTotalsFloorStoreRead)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
