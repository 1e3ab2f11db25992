// The collect tick on a demo home of eight weeks (about 100,000 focus events
// on this Mac and two iPhones): the first tick, which stores everything, the
// tick that finds nothing new, which runs every minute (it reads only files
// changed since the process stored them), and the first such tick of a
// process, which reads every file. The floor is the same inserts run through
// SQLite's own shell.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "collector/collect.h"
#include "collector/store.h"
#include "collector/testing/demo_home.h"
#include "collector/testing/test_home.h"
#include "dwbkit/collect.h"
#include "dwbkit/kit_state.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kEnd = 1717200000;  // fixed, so runs compare

// One demo home and scratch folder per process.
struct Bench {
  fs::path root;
  fs::path home;
  std::size_t events = 0;

  Bench() {
    root = fs::temp_directory_path() / ("dwb-collect-bench-" + std::to_string(::getpid()));
    home = root / "home";
    auto summary = collector::testing::write_demo_home(home, {.weeks = 8, .phones = 2, .end_unix_s = kEnd});
    events = summary.events();
  }
  ~Bench() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  collector::discover::Biome biome() const { return collector::testing::TestHome(home).biome(); }
  fs::path fresh_data(const std::string& name) const {
    fs::path dir = root / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
  }
};

Bench& bench() {
  static Bench b;
  return b;
}

void BM_CollectFirstTick(benchmark::State& state) {
  auto& b = bench();
  for (auto _ : state) {
    state.PauseTiming();
    auto kit = std::make_unique<dwbkit::KitState>(b.fresh_data("first"), "us");
    (void)kit->store();  // the open (schema) is not part of the tick
    state.ResumeTiming();
    auto report = dwbkit::collect(*kit, b.biome());
    if (report.error || !report.changed) state.SkipWithError(report.to_json_text().c_str());
    state.PauseTiming();
    kit.reset();
    state.ResumeTiming();
  }
  state.counters["events"] = static_cast<double>(b.events);
}
BENCHMARK(BM_CollectFirstTick)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CollectNothingNew(benchmark::State& state) {
  auto& b = bench();
  dwbkit::KitState kit(b.fresh_data("steady"), "us");
  dwbkit::collect(kit, b.biome());
  for (auto _ : state) {
    auto report = dwbkit::collect(kit, b.biome());
    if (report.error || report.changed) state.SkipWithError(report.to_json_text().c_str());
  }
  state.counters["events"] = static_cast<double>(b.events);
}
BENCHMARK(BM_CollectNothingNew)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The first tick of a process on a history that holds everything already: it
// reads every file, as every tick did before the process kept in mind which
// files it had stored.
void BM_CollectNothingNewFirstOfProcess(benchmark::State& state) {
  auto& b = bench();
  const fs::path data = b.fresh_data("first-of-process");
  { dwbkit::KitState kit(data, "us"); dwbkit::collect(kit, b.biome()); }
  for (auto _ : state) {
    state.PauseTiming();
    auto kit = std::make_unique<dwbkit::KitState>(data, "us");
    (void)kit->store();
    state.ResumeTiming();
    auto report = dwbkit::collect(*kit, b.biome());
    if (report.error || report.changed) state.SkipWithError(report.to_json_text().c_str());
    state.PauseTiming();
    kit.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CollectNothingNewFirstOfProcess)->Unit(benchmark::kMillisecond)->Iterations(10);

// Where the first tick of a process spends its time beside the store:
// listing, reading and decoding alone.
void BM_ReadAndDecodeAllStreams(benchmark::State& state) {
  auto& b = bench();
  auto devices = b.biome().devices();
  for (auto _ : state) {
    std::size_t n = 0;
    for (const auto& d : *devices) n += collector::collect::read(*collector::collect::files_to_read(d.dir))->size();
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_ReadAndDecodeAllStreams)->Unit(benchmark::kMillisecond);

// The floor: the tick's inserts as one SQL script run by the sqlite3 shell,
// into an empty history (first) and into one that holds them all (repeat).
std::string insert_script(const Bench& b) {
  std::string sql = "PRAGMA synchronous = NORMAL;\nBEGIN;\n";
  char line[512];
  const auto devices = b.biome().devices();
  for (const auto& d : *devices) {
    std::snprintf(line, sizeof line,
                  "INSERT INTO device (id, kind) VALUES ('%s', '%s') ON CONFLICT(id) DO UPDATE SET kind = excluded.kind;\n",
                  d.id.c_str(), d.is_mac ? "mac" : "ios");
    sql += line;
    const auto events = collector::collect::read(*collector::collect::files_to_read(d.dir));
    for (const auto& e : *events) {
      std::snprintf(line, sizeof line, "INSERT OR IGNORE INTO focus (device, cf, bundle, fg) VALUES ('%s', %.17g, '%s', %d);\n",
                    d.id.c_str(), e.cf, e.bundle.c_str(), e.fg ? 1 : 0);
      sql += line;
    }
  }
  sql += "COMMIT;\n";
  return sql;
}

void run_shell(benchmark::State& state, const fs::path& db, const fs::path& script) {
  const std::string command = "sqlite3 '" + db.string() + "' < '" + script.string() + "' > /dev/null";
  if (std::system(command.c_str()) != 0) state.SkipWithError("sqlite3 shell failed");
}

void BM_FloorSqliteShellFirstInserts(benchmark::State& state) {
  auto& b = bench();
  const fs::path script = b.root / "inserts.sql";
  std::ofstream(script) << insert_script(b);
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path db = b.fresh_data("shell-first") / "history.sqlite";
    (void)collector::store::Store::open(db);  // the same schema, empty
    state.ResumeTiming();
    run_shell(state, db, script);
  }
}
BENCHMARK(BM_FloorSqliteShellFirstInserts)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FloorSqliteShellRepeatInserts(benchmark::State& state) {
  auto& b = bench();
  const fs::path script = b.root / "inserts.sql";
  std::ofstream(script) << insert_script(b);
  const fs::path db = b.fresh_data("shell-repeat") / "history.sqlite";
  (void)collector::store::Store::open(db);
  run_shell(state, db, script);
  for (auto _ : state) run_shell(state, db, script);
}
BENCHMARK(BM_FloorSqliteShellRepeatInserts)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
