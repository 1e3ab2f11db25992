// The history store's hot paths on a year of one phone's use (1,000,000
// focus events), each beside its floor: the same SQL run by SQLite's own
// shell (`sqlite3 db < file`) on the same data.
//
//   Insert/fresh      every event into a new database
//   Insert/again      the same events again: nothing new. The collect tick
//                     does this every minute for the life of the product.
//   Restitch/all      rebuild the device's intervals from the beginning
//   Restitch/tick     rebuild the last few events, as a collect tick does
//                     when new events came in
//   Intervals/week    one week's intervals out of the year
//
// The benchmark writes the shell's SQL files itself; the figures with the
// suffix "Shell" time `sqlite3` on them. The shell parses every statement
// anew, so for the inserts a tighter floor is added: the same statements
// prepared once and run in a plain loop over SQLite's C interface
// ("PlainLoop").

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "collector/focus.h"
#include "collector/stitch.h"
#include "bench/work_dir.h"
#include "collector/store.h"

namespace {

namespace fs = std::filesystem;
using collector::focus::FocusEvent;
using collector::store::Kind;
using collector::store::Store;

constexpr const char* kDevice = "iphone";
constexpr std::size_t kEvents = 1'000'000;
constexpr int kShellQueryRepeats = 50;

// Foreground and background pairs of 20 apps, 1 to 40 s of use after 1 to
// 85 s of rest, with the Control Center now and then: about 365 days.
const std::vector<FocusEvent>& events() {
  static const std::vector<FocusEvent> all = [] {
    std::vector<FocusEvent> out;
    out.reserve(kEvents);
    std::mt19937_64 rng(42);
    auto uniform = [&](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)); };
    double t = 700'000'000.0;  // 2023-03-07
    while (out.size() < kEvents) {
      t += uniform(1, 85) + uniform(0, 999) / 1000.0;
      const std::string app = "com.example.app" + std::to_string(uniform(0, 19));
      const double end = t + uniform(1, 40) + uniform(0, 999) / 1000.0;
      out.push_back(FocusEvent{app, t, true});
      if (uniform(0, 49) == 0 && out.size() + 3 <= kEvents) {
        out.push_back(FocusEvent{std::string(collector::stitch::kControlCenter), end - 0.8, true});
        out.push_back(FocusEvent{std::string(collector::stitch::kControlCenter), end - 0.3, false});
      }
      if (out.size() < kEvents) out.push_back(FocusEvent{app, end, false});
      t = end;
    }
    return out;
  }();
  return all;
}

std::int64_t history_start_us() { return collector::focus::cf_to_unix_us(events().front().cf); }
// A week in the middle of the year.
std::int64_t week_from_us() { return history_start_us() + 180LL * 86'400'000'000; }
std::int64_t week_to_us() { return week_from_us() + 7LL * 86'400'000'000; }

const fs::path& work_dir() {
  static const bench::WorkDir dir("dwb-store-bench");
  return dir.path();
}

void remove_database(const fs::path& db) {
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db.string() + suffix);
}

Store open_store(const fs::path& db) {
  auto store = Store::open(db);
  if (!store) {
    std::fprintf(stderr, "open %s: %s\n", db.c_str(), store.error().message.c_str());
    std::abort();
  }
  return std::move(*store);
}

// A database holding every event and its intervals (built once).
const fs::path& full_database() {
  static const fs::path db = [] {
    fs::path path = work_dir() / "full.sqlite";
    Store store = open_store(path);
    auto since = store.insert(kDevice, Kind::Iphone, events());
    if (!since || !*since || !store.restitch(kDevice, **since)) std::abort();
    return path;
  }();
  return db;
}

// Copies the full database (closed, so the log is checkpointed) to `to`.
void copy_full_database(const fs::path& to) {
  remove_database(to);
  fs::copy_file(full_database(), to);
}

std::string sql_text(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

std::string real_text(double d) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", d);
  return buf;
}

// The statements `Store::insert` runs, as a shell script.
const fs::path& insert_script() {
  static const fs::path file = [] {
    fs::path path = work_dir() / "insert.sql";
    std::ofstream out(path);
    out << "PRAGMA synchronous = NORMAL;\nBEGIN DEFERRED;\n"
        << "INSERT INTO device (id, kind) VALUES ('iphone', 'ios') ON CONFLICT(id) DO UPDATE SET kind = excluded.kind;\n";
    for (const auto& e : events()) {
      out << "INSERT OR IGNORE INTO focus (device, cf, bundle, fg) VALUES ('iphone', " << real_text(e.cf) << ", "
          << sql_text(e.bundle) << ", " << (e.fg ? 1 : 0) << ");\n";
    }
    out << "COMMIT;\n";
    return path;
  }();
  return file;
}

// The statements `Store::restitch` from the beginning runs, as a shell
// script: read every event, replace every stitched interval.
const fs::path& restitch_script() {
  static const fs::path file = [] {
    fs::path path = work_dir() / "restitch.sql";
    const std::int64_t start = collector::focus::cf_to_unix_us(0.0);
    const auto stitched = collector::stitch::stitch(events());
    std::ofstream out(path);
    out << "PRAGMA synchronous = NORMAL;\n.output /dev/null\nBEGIN DEFERRED;\n"
        << "SELECT MIN(start_us) FROM interval WHERE device = 'iphone' AND end_us >= " << start - 1'000'000 << ";\n"
        << "SELECT open_cf FROM device WHERE id = 'iphone';\n"
        << "SELECT cf, bundle, fg FROM focus WHERE device = 'iphone' AND cf >= -0.001 ORDER BY cf, bundle, fg;\n"
        << "DELETE FROM interval WHERE device = 'iphone' AND start_us >= " << start << " AND source = 0;\n";
    for (const auto& iv : stitched.intervals) {
      out << "INSERT OR REPLACE INTO interval (device, start_us, end_us, app, source) VALUES ('iphone', " << iv.start_us
          << ", " << iv.start_us + iv.duration_us << ", " << sql_text(iv.app) << ", 0);\n";
    }
    out << "UPDATE device SET open_bundle = NULL, open_cf = NULL WHERE id = 'iphone';\nCOMMIT;\n";
    return path;
  }();
  return file;
}

// Index of the foreground event that opens the last few intervals: a tick's
// rebuild starts there.
std::size_t tick_event() {
  std::size_t i = kEvents - 12;
  while (!events()[i].fg || collector::stitch::is_overlay(events()[i].bundle)) --i;
  return i;
}

// What a tick's rebuild from `tick_event` runs, with the statements as
// plainly written (the earliest interval reaching back one second found
// without naming the index), repeated.
const fs::path& tick_script() {
  static const fs::path file = [] {
    fs::path path = work_dir() / "tick.sql";
    const double since = events()[tick_event()].cf;
    const std::int64_t start = collector::focus::cf_to_unix_us(since);
    const std::vector<FocusEvent> tail(events().begin() + static_cast<std::ptrdiff_t>(tick_event()), events().end());
    const auto stitched = collector::stitch::stitch(tail);
    std::ofstream out(path);
    out << "PRAGMA synchronous = NORMAL;\n.output /dev/null\n";
    for (int i = 0; i < kShellQueryRepeats; ++i) {
      out << "BEGIN DEFERRED;\n"
          << "SELECT MIN(start_us) FROM interval WHERE device = 'iphone' AND end_us >= " << start - 1'000'000 << ";\n"
          << "SELECT open_cf FROM device WHERE id = 'iphone';\n"
          << "SELECT cf, bundle, fg FROM focus WHERE device = 'iphone' AND cf >= " << real_text(since - 0.001)
          << " ORDER BY cf, bundle, fg;\n"
          << "DELETE FROM interval WHERE device = 'iphone' AND start_us >= " << start << " AND source = 0;\n";
      for (const auto& iv : stitched.intervals) {
        out << "INSERT OR REPLACE INTO interval (device, start_us, end_us, app, source) VALUES ('iphone', "
            << iv.start_us << ", " << iv.start_us + iv.duration_us << ", " << sql_text(iv.app) << ", 0);\n";
      }
      out << "UPDATE device SET open_bundle = NULL, open_cf = NULL WHERE id = 'iphone';\nCOMMIT;\n";
    }
    return path;
  }();
  return file;
}

// The week's query, repeated to spread the shell's start over many runs.
const fs::path& week_script() {
  static const fs::path file = [] {
    fs::path path = work_dir() / "week.sql";
    std::ofstream out(path);
    out << ".output /dev/null\n";
    for (int i = 0; i < kShellQueryRepeats; ++i) {
      out << "SELECT i.device, d.kind, i.start_us, i.end_us, i.app FROM interval i JOIN device d ON d.id = i.device\n"
          << "         WHERE i.end_us > " << week_from_us() << " AND i.start_us < " << week_to_us()
          << " ORDER BY i.device, i.start_us;\n";
    }
    return path;
  }();
  return file;
}

// Seconds `sqlite3 db < script` takes.
double run_shell(const fs::path& db, const fs::path& script) {
  const std::string cmd = "sqlite3 " + db.string() + " < " + script.string() + " > /dev/null";
  const auto start = std::chrono::steady_clock::now();
  if (std::system(cmd.c_str()) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool have_shell() { return std::system("sqlite3 -version > /dev/null 2>&1") == 0; }

// ---- inserts

void Insert_fresh(benchmark::State& state) {
  const auto& ev = events();
  const fs::path db = work_dir() / "fresh.sqlite";
  for (auto _ : state) {
    state.PauseTiming();
    remove_database(db);
    std::optional<Store> store(open_store(db));
    state.ResumeTiming();
    auto since = store->insert(kDevice, Kind::Iphone, ev);
    state.PauseTiming();
    if (!since || !*since) state.SkipWithError("insert failed");
    store.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * ev.size()));
}
BENCHMARK(Insert_fresh)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void Insert_fresh_Shell(benchmark::State& state) {
  if (!have_shell()) return state.SkipWithError("sqlite3 shell not installed");
  const fs::path db = work_dir() / "fresh-shell.sqlite";
  const fs::path& script = insert_script();
  for (auto _ : state) {
    remove_database(db);
    { Store schema = open_store(db); }
    const double s = run_shell(db, script);
    if (s < 0) return state.SkipWithError("sqlite3 failed");
    state.SetIterationTime(s);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kEvents));
}
BENCHMARK(Insert_fresh_Shell)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// The insert's statements in a plain loop: one transaction, the focus insert
// prepared once, the same bindings and change count per event.
double plain_insert(const fs::path& db_path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    return -1;
  }
  sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO focus (device, cf, bundle, fg) VALUES (?1, ?2, ?3, ?4)", -1, &stmt,
                     nullptr);
  const auto start = std::chrono::steady_clock::now();
  sqlite3_exec(db, "BEGIN DEFERRED", nullptr, nullptr, nullptr);
  sqlite3_exec(db,
               "INSERT INTO device (id, kind) VALUES ('iphone', 'ios') ON CONFLICT(id) DO UPDATE SET kind = "
               "excluded.kind",
               nullptr, nullptr, nullptr);
  sqlite3_bind_text(stmt, 1, kDevice, -1, SQLITE_STATIC);
  std::int64_t added = 0;
  for (const auto& e : events()) {
    sqlite3_bind_double(stmt, 2, e.cf);
    sqlite3_bind_text(stmt, 3, e.bundle.data(), static_cast<int>(e.bundle.size()), SQLITE_STATIC);
    sqlite3_bind_int(stmt, 4, e.fg ? 1 : 0);
    if (sqlite3_step(stmt) != SQLITE_DONE) std::abort();
    added += sqlite3_changes(db);
    sqlite3_reset(stmt);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  benchmark::DoNotOptimize(added);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return s;
}

void Insert_fresh_PlainLoop(benchmark::State& state) {
  const fs::path db = work_dir() / "fresh-plain.sqlite";
  for (auto _ : state) {
    remove_database(db);
    { Store schema = open_store(db); }
    state.SetIterationTime(plain_insert(db));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kEvents));
}
BENCHMARK(Insert_fresh_PlainLoop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void Insert_again(benchmark::State& state) {
  const auto& ev = events();
  const fs::path db = work_dir() / "again.sqlite";
  copy_full_database(db);
  Store store = open_store(db);
  for (auto _ : state) {
    auto since = store.insert(kDevice, Kind::Iphone, ev);
    if (!since || *since) state.SkipWithError("expected nothing new");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * ev.size()));
}
BENCHMARK(Insert_again)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void Insert_again_PlainLoop(benchmark::State& state) {
  const fs::path db = work_dir() / "again-plain.sqlite";
  copy_full_database(db);
  for (auto _ : state) state.SetIterationTime(plain_insert(db));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kEvents));
}
BENCHMARK(Insert_again_PlainLoop)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void Insert_again_Shell(benchmark::State& state) {
  if (!have_shell()) return state.SkipWithError("sqlite3 shell not installed");
  const fs::path db = work_dir() / "again-shell.sqlite";
  copy_full_database(db);
  const fs::path& script = insert_script();
  for (auto _ : state) {
    const double s = run_shell(db, script);
    if (s < 0) return state.SkipWithError("sqlite3 failed");
    state.SetIterationTime(s);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kEvents));
}
BENCHMARK(Insert_again_Shell)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// ---- rebuild

void Restitch_all(benchmark::State& state) {
  const fs::path db = work_dir() / "restitch.sqlite";
  copy_full_database(db);
  Store store = open_store(db);
  for (auto _ : state) {
    if (!store.restitch(kDevice, 0.0)) state.SkipWithError("restitch failed");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kEvents));
}
BENCHMARK(Restitch_all)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void Restitch_all_Shell(benchmark::State& state) {
  if (!have_shell()) return state.SkipWithError("sqlite3 shell not installed");
  const fs::path db = work_dir() / "restitch-shell.sqlite";
  copy_full_database(db);
  const fs::path& script = restitch_script();
  for (auto _ : state) {
    const double s = run_shell(db, script);
    if (s < 0) return state.SkipWithError("sqlite3 failed");
    state.SetIterationTime(s);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kEvents));
}
BENCHMARK(Restitch_all_Shell)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void Restitch_tick(benchmark::State& state) {
  const fs::path db = work_dir() / "tick.sqlite";
  copy_full_database(db);
  Store store = open_store(db);
  const double since = events()[tick_event()].cf;
  for (auto _ : state) {
    if (!store.restitch(kDevice, since)) state.SkipWithError("restitch failed");
  }
}
BENCHMARK(Restitch_tick)->Unit(benchmark::kMillisecond)->UseRealTime();

void Restitch_tick_Shell(benchmark::State& state) {
  if (!have_shell()) return state.SkipWithError("sqlite3 shell not installed");
  const fs::path db = work_dir() / "tick-shell.sqlite";
  copy_full_database(db);
  const fs::path& script = tick_script();
  for (auto _ : state) {
    const double s = run_shell(db, script);
    if (s < 0) return state.SkipWithError("sqlite3 failed");
    state.SetIterationTime(s / kShellQueryRepeats);
  }
}
BENCHMARK(Restitch_tick_Shell)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// ---- request path

void Intervals_week(benchmark::State& state) {
  const fs::path db = work_dir() / "week.sqlite";
  copy_full_database(db);
  Store store = open_store(db);
  const Kind iphone[] = {Kind::Iphone};
  std::size_t rows = 0;
  for (auto _ : state) {
    auto r = store.intervals(iphone, week_from_us(), week_to_us());
    if (!r) state.SkipWithError("query failed");
    rows = r->size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(Intervals_week)->Unit(benchmark::kMillisecond)->UseRealTime();

void Intervals_week_Shell(benchmark::State& state) {
  if (!have_shell()) return state.SkipWithError("sqlite3 shell not installed");
  const fs::path db = work_dir() / "week-shell.sqlite";
  copy_full_database(db);
  const fs::path& script = week_script();
  for (auto _ : state) {
    const double s = run_shell(db, script);
    if (s < 0) return state.SkipWithError("sqlite3 failed");
    state.SetIterationTime(s / kShellQueryRepeats);
  }
}
BENCHMARK(Intervals_week_Shell)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
