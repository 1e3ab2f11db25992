// "/api/export-history" of a one-year demo history (this Mac and two iPhones,
// one collect tick), every app already known to the resolver (the steady
// state: only new apps cost lookups), with the most memory it holds at once
// beside the document's size: in process, and through the kit's C functions
// as the desktop shell asks for it. Beside it the store's read alone, and the
// floor: SQLite's own shell writing the same rows as JSON, its process start
// taken off.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "bench/allocation_counter.h"
#include "bench/year_history.h"
#include "dwbkit/include/dwbkit.h"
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

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
std::size_t status_bytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':') {
      return std::stoull(line.substr(field.size() + 1)) * 1024;
    }
  }
  return 0;
}

// Runs `make` (which answers the document's size, keeping it until `done`)
// once per iteration and reports the most memory held at once per byte of
// the document: through operator new (every C++ allocation), and as the
// kernel's peak of resident pages (malloc, SQLite and the rest included).
void measure_peak(benchmark::State& state, const std::function<std::size_t()>& make, const std::function<void()>& done) {
  std::size_t bytes = 0;
  std::size_t peak = 0;
  std::size_t peak_resident = 0;
  for (auto _ : state) {
    std::ofstream("/proc/self/clear_refs") << "5";  // the resident peak starts again from now
    const std::size_t resident = status_bytes("VmRSS");
    const std::size_t before = bench::reset_peak_bytes();
    bytes = make();
    peak = std::max(peak, bench::g_peak_bytes.load() - before);
    peak_resident = std::max(peak_resident, status_bytes("VmHWM") - resident);
    done();
  }
  state.counters["body_bytes"] = static_cast<double>(bytes);
  state.counters["peak_per_body_byte"] = static_cast<double>(peak) / static_cast<double>(bytes);
  state.counters["peak_resident_per_body_byte"] = static_cast<double>(peak_resident) / static_cast<double>(bytes);
}

void BM_ExportHistory(benchmark::State& state) {
  auto& b = bench();
  std::string doc;
  measure_peak(
      state,
      [&] {
        auto made = dwbkit::exporter::history(kEnd * 1'000'000, dwbkit::KitRef(*b.kit));
        if (!made) state.SkipWithError(made.error().c_str());
        doc = made ? std::move(*made) : std::string();
        return doc.size();
      },
      [&] { std::string().swap(doc); });
  state.counters["history_intervals"] = static_cast<double>(b.intervals);
}
BENCHMARK(BM_ExportHistory)->Unit(benchmark::kMillisecond);

// The same document through dwb_request, held until dwb_free_response, on
// the process's own kit over the same data folder (its resolver finds every
// app in the cache the first export left; a lookup it tries anyway goes to a
// closed port on this machine).
void BM_ExportHistoryThroughCFunctions(benchmark::State& state) {
  auto& b = bench();
  static const bool ready = [&] {
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      ::setenv(name, "http://127.0.0.1:9", 1);
    }
    dwb_init((b.root / "data").c_str(), "us");
    dwb_free_response(dwb_request("/api/export-history"));
    return true;
  }();
  benchmark::DoNotOptimize(ready);
  dwb_response response{};
  measure_peak(
      state,
      [&] {
        response = dwb_request("/api/export-history");
        if (response.status != 200) state.SkipWithError("export failed");
        return response.body_len;
      },
      [&] { dwb_free_response(response); });
}
BENCHMARK(BM_ExportHistoryThroughCFunctions)->Unit(benchmark::kMillisecond);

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
