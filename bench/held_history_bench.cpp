// A history another program holds in the middle of a write, on a demo year
// (this Mac and two iPhones): a day's "/api/events" while a second connection
// holds the write lock and a tick of the kit tries for it over and over
// (each try takes the kit's store lock for a moment), against the same read
// of a history nobody holds (its floor); and how long a write of the kit
// tries before it gives up (KitState::kWriteWait, about a second).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "bench/year_history.h"
#include "dwbkit/kit_state.h"
#include "dwbkit/request.h"
#include "dwbkit/times.h"

namespace {

constexpr std::int64_t kDay = 86400;

bench::YearHistory& history() {
  static bench::YearHistory year("held-history", nullptr, 52);
  return year;
}

const std::string& day_events() {
  static const std::string path = "/api/events?device=all&start=" +
                                  dwbkit::utc_text((bench::kYearEnd - 3 * kDay) * 1'000'000) +
                                  "&end=" + dwbkit::utc_text((bench::kYearEnd - 2 * kDay) * 1'000'000);
  return path;
}

// A second connection in "BEGIN EXCLUSIVE" while it lives.
class Holder {
 public:
  explicit Holder(const std::filesystem::path& db) {
    sqlite3_open(db.c_str(), &db_);
    held_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~Holder() {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }
  bool held() const { return held_; }

 private:
  sqlite3* db_ = nullptr;
  bool held_ = false;
};

// Arg 0: nobody holds the history; 1: it is held and a tick tries beside.
void BM_DayEvents(benchmark::State& state) {
  bench::YearHistory& h = history();
  std::optional<Holder> holder;
  std::atomic<bool> done{false};
  std::thread ticker;
  if (state.range(0) == 1) {
    holder.emplace(h.db());
    if (!holder->held()) state.SkipWithError("the history could not be held");
    ticker = std::thread([&] {
      while (!done) (void)h.kit->write_store();
    });
  }
  for (auto _ : state) {
    const dwbkit::Reply reply = dwbkit::request(day_events(), dwbkit::KitRef(*h.kit));
    if (reply.status != 200) state.SkipWithError("events failed");
    benchmark::DoNotOptimize(reply.body.data());
  }
  done = true;
  if (ticker.joinable()) ticker.join();
  state.SetLabel(state.range(0) == 1 ? "held, a tick trying beside" : "nobody holds the history");
}
BENCHMARK(BM_DayEvents)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteGivesUp(benchmark::State& state) {
  bench::YearHistory& h = history();
  Holder holder(h.db());
  for (auto _ : state) {
    auto write = h.kit->write_store();
    if (write) state.SkipWithError("the write lock was had");
  }
}
BENCHMARK(BM_WriteGivesUp)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
