// "/api/export-history" of a one-year demo history (this Mac and two iPhones,
// one collect tick), every app already known to the resolver (the steady
// state: only new apps cost lookups), with the most memory it holds at once
// beside the document's size. Beside it the store's read alone, and the
// floor: SQLite's own shell writing the same rows as JSON, its process start
// taken off.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

#include "bench/allocation_counter.h"
#include "bench/year_history.h"
#include "dwbkit/history_export.h"
#include "dwbkit/kit_state.h"
#include "resolver/resolver.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kEnd = bench::kYearEnd;

struct Bench : bench::YearHistory {
  Bench() : YearHistory("export", bench::offline_resolver) {
    (void)dwbkit::exporter::history(kEnd * 1'000'000, dwbkit::KitRef(*kit));  // resolves every app once
  }
};

Bench& bench() {
  static Bench b;
  return b;
}

void BM_ExportHistory(benchmark::State& state) {
  auto& b = bench();
  std::size_t bytes = 0;
  std::size_t peak = 0;
  for (auto _ : state) {
    const std::size_t before = bench::reset_peak_bytes();
    auto doc = dwbkit::exporter::history(kEnd * 1'000'000, dwbkit::KitRef(*b.kit));
    peak = std::max(peak, bench::g_peak_bytes.load() - before);
    if (!doc) state.SkipWithError(doc.error().c_str());
    else bytes = doc->size();
    benchmark::DoNotOptimize(doc);
  }
  state.counters["body_bytes"] = static_cast<double>(bytes);
  // The most the export held at once (the document included), per byte of it.
  state.counters["peak_per_body_byte"] = static_cast<double>(peak) / static_cast<double>(bytes);
  state.counters["history_intervals"] = static_cast<double>(b.intervals);
}
BENCHMARK(BM_ExportHistory)->Unit(benchmark::kMillisecond);

// The store's query alone, under the store lock.
void BM_StoreAllIntervals(benchmark::State& state) {
  auto& b = bench();
  const collector::store::Kind kinds[] = {collector::store::Kind::Iphone, collector::store::Kind::Mac};
  for (auto _ : state) {
    auto store = b.kit->store();
    auto rows = store->intervals(kinds, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
    if (!rows) state.SkipWithError(rows.error().message.c_str());
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_StoreAllIntervals)->Unit(benchmark::kMillisecond);

// The floor: every row as JSON by the shell's own JSON mode (no names, no
// categories, no time texts), the time of an empty run taken off.
void BM_FloorSqliteShellJson(benchmark::State& state) {
  auto& b = bench();
  const fs::path script = b.root / "floor.sql";
  const fs::path empty = b.root / "empty.sql";
  std::ofstream(script) << ".mode json\n.output /dev/null\n"
                           "SELECT i.device, d.kind, i.start_us, i.end_us, i.app FROM interval i "
                           "JOIN device d ON d.id = i.device WHERE i.end_us > i.start_us ORDER BY i.device, i.start_us;\n";
  std::ofstream(empty) << ".output /dev/null\n";
  for (auto _ : state) {
    const double base = bench::shell_seconds(state, b.db(), empty);
    const double run = bench::shell_seconds(state, b.db(), script);
    state.SetIterationTime(std::max(run - base, 0.0));
  }
}
BENCHMARK(BM_FloorSqliteShellJson)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
