// The panel's All period on a three-year history (this Mac and two iPhones,
// the demo home of bench/year_history.h): PanelCore over the real kit (its
// bridge to the process's app core and its host over the kit's request
// interface), from the month's dashboard to the all-time one.
//
// AllTime: wall time from the click ({"SetMode":"all"}) until the all-time
// dashboard is on screen and the core has settled; the longest the main
// thread went without turning its event loop meanwhile (a 2 ms timer's
// longest gap: a click waits about that long); and the growth of the
// process's peak resident memory (VmHWM, reset before the click) against the
// size of the all-time events JSON the kit hands over.
//
// Floor: the same rows read by a plain SQLite loop (every interval of every
// device, its columns read, nothing kept), on a connection of its own.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "Panel/core/clock.h"
#include "Panel/core/panel_core.h"
#include "Panel/kit/kit_bridge.h"
#include "Panel/theme/icon_cache.h"
#include "bench/year_history.h"
#include "dwbkit/request.h"
#include "dwbkit/times.h"

namespace {

// The machine's clock, but "now" is the end of the demo history.
class HistoryClock final : public panel::Clock {
 public:
  double nowMs() const override {
    return static_cast<double>(bench::kYearEnd) * 1000.0 + static_cast<double>(elapsed_.elapsed());
  }
  std::chrono::nanoseconds sinceBoot() const override { return panel::systemClock().sinceBoot(); }
  QString timeZoneId() const override { return QStringLiteral("Europe/Berlin"); }
  void after(std::chrono::nanoseconds delay, QObject* context, std::function<void()> fn) override {
    panel::systemClock().after(delay, context, std::move(fn));
  }

 private:
  QElapsedTimer elapsed_ = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
};

bench::YearHistory& history() {
  static bench::YearHistory three("panel-alltime", nullptr, 156);
  return three;
}

// A line of /proc/self/status in KiB ("VmHWM", "VmRSS").
double statusMiB(const std::string& name) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(name + ":", 0) == 0) return std::stod(line.substr(name.size() + 1)) / 1024.0;
  }
  return 0;
}

// Makes VmHWM start again from the current resident size.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Runs the event loop until `done` holds or `seconds` pass.
bool spin(const std::function<bool()>& done, int seconds) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > seconds * 1000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

bool settle(panel::PanelCore& core) {
  bool settled = false;
  core.settled(std::chrono::seconds(120), [&] { settled = true; });
  return spin([&] { return settled; }, 130);
}

void AllTime(benchmark::State& state) {
  bench::YearHistory& h = history();
  dwbkit::KitState& kit = *h.kit;
  HistoryClock clock;
  panel::IconStore iconStore;
  panel::IconCache icons(iconStore);
  auto host = std::make_shared<panel::KitHost>(panel::KitHost::Shell{
      .request = [&kit](std::string_view path) {
        dwbkit::Reply reply = dwbkit::request(path, dwbkit::KitRef(kit));
        return panel::HostReply{reply.status, std::move(reply.body)};
      }});
  panel::PanelCore core(std::make_shared<panel::KitBridge>(), host, panel::PanelCore::Options{&clock, &icons, 4});
  core.start();
  core.dispatch(QVariantMap{{"SetDevice", "all"}});
  core.dispatch(QVariantMap{{"SetMode", "month"}});
  if (!settle(core) || !core.vm() || !core.vm()->dash) state.SkipWithError("no month dashboard");

  double seconds = 0, stallMs = 0, growthMiB = 0;
  for (auto _ : state) {
    // The month again, then the click on All.
    core.dispatch(QVariantMap{{"SetMode", "month"}});
    settle(core);
    qint64 longest = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      longest = std::max(longest, sinceTick.nsecsElapsed());
      sinceTick.restart();
    });
    const double before = statusMiB("VmRSS");
    resetPeak();
    QElapsedTimer wall;
    wall.start();
    sinceTick.start();
    ticker.start();
    core.dispatch(QVariantMap{{"SetMode", "all"}});
    const bool shown = settle(core) && core.vm() && core.vm()->dash && core.vm()->mode == "all";
    seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    ticker.stop();
    stallMs = static_cast<double>(longest) / 1e6;
    growthMiB = statusMiB("VmHWM") - before;
    if (!shown) state.SkipWithError("no all-time dashboard");
    state.SetIterationTime(seconds);
  }
  // One view fetch of the all-time dashboard and its decode, as a render
  // runs them.
  QElapsedTimer viewTimer;
  viewTimer.start();
  panel::KitBridge bridge;
  const std::optional<std::string> view = bridge.view();
  const double viewFetchMs = static_cast<double>(viewTimer.nsecsElapsed()) / 1e6;
  viewTimer.restart();
  auto decoded = panel::model::decodeViewModel(util::json::parse(*view)->find("ok") ? *util::json::parse(*view)->find("ok") : util::json::Value());
  const double viewDecodeMs = static_cast<double>(viewTimer.nsecsElapsed()) / 1e6;
  state.counters["view_fetch_ms"] = viewFetchMs;
  state.counters["view_decode_ms"] = viewDecodeMs;
  state.counters["view_KiB"] = static_cast<double>(view ? view->size() : 0) / 1024;
  if (!decoded) state.SkipWithError("the all-time view does not decode");
  // The all-time events the kit hands over, as the core asks for them.
  const std::string all = "/api/events?device=all&start=2000-01-01T00:00:00Z&end=2100-01-01T00:00:00Z";
  const double eventsMiB = static_cast<double>(dwbkit::request(all, dwbkit::KitRef(kit)).body.size()) / (1 << 20);
  state.counters["all_s"] = seconds;
  state.counters["main_thread_stall_ms"] = stallMs;
  state.counters["peak_growth_MiB"] = growthMiB;
  state.counters["events_json_MiB"] = eventsMiB;
  state.counters["growth_per_json"] = growthMiB / eventsMiB;
  state.counters["history_intervals"] = static_cast<double>(h.intervals);
}
BENCHMARK(AllTime)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

// The floor: every stored interval read by a plain loop.
void AllTimeFloorSqliteLoop(benchmark::State& state) {
  bench::YearHistory& h = history();
  sqlite3* db = nullptr;
  sqlite3_open_v2(h.db().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT device, start_us, end_us, app FROM interval", -1, &stmt, nullptr);
  std::int64_t rows = 0;
  for (auto _ : state) {
    rows = 0;
    std::int64_t sum = 0;
    std::size_t bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      bytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)) + static_cast<std::size_t>(sqlite3_column_bytes(stmt, 3));
      sum += sqlite3_column_int64(stmt, 2) - sqlite3_column_int64(stmt, 1);
      ++rows;
    }
    sqlite3_reset(stmt);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(bytes);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(AllTimeFloorSqliteLoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
