// The whole view model, `shared::view::build`, of a day, a week, a month and
// all data of a one-year demo history (this Mac and two iPhones, device all,
// Berlin), its model loaded through the real core from the real kit. Each
// must stay under one frame (16 ms). Floor: a plain loop aggregating the same
// uses into per-app and per-bar seconds.
//
// Then one full core cycle for the week: "Refresh", every data request
// answered from the kit, the Render, the view model's JSON text. Floor: the
// kit's "/api/events" of that week alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/year_history.h"
#include "dwbkit/request.h"
#include "dwbkit/testing/headless_shell.h"
#include "shared/app/model.h"
#include "shared/view/build.h"
#include "shared/view/working_values.h"
#include "shared/view/write.h"

namespace {

constexpr double kNowMs = bench::kYearEnd * 1000.0;

struct Period {
  const char* name;
  const char* mode;
  const char* anchor;  // none: all data from the first recorded day
};
constexpr Period kPeriods[] = {
    {"day", "day", "2024-05-29"},
    {"week", "week", "2024-05-29"},
    {"month", "month", "2024-05-29"},
    {"all", "all", nullptr},
};

// A shell whose core shows `p` of every device.
std::unique_ptr<dwbkit::testing::HeadlessShell> showing(dwbkit::KitState& kit, const Period& p) {
  auto shell = std::make_unique<dwbkit::testing::HeadlessShell>(kit, kNowMs);
  bool ok = shell->send(R"({"Start":{"tz":"Europe/Berlin","locale":"en","now_ms":)" +
                        std::to_string(static_cast<std::int64_t>(kNowMs)) + "}}")
                .has_value();
  ok = ok && shell->send(R"({"SetDevice":"all"})").has_value();
  ok = ok && shell->send(std::string(R"({"SetMode":")") + p.mode + "\"}").has_value();
  if (p.anchor != nullptr) ok = ok && shell->send(std::string(R"({"SetAnchor":")") + p.anchor + "\"}").has_value();
  if (!ok) std::abort();
  return shell;
}

struct Bench : bench::YearHistory {
  Bench() : YearHistory("view-build", bench::offline_resolver) {}
};
Bench& bench() {
  static Bench b;
  return b;
}

shared::app::Model model_of(const dwbkit::testing::HeadlessShell& shell) {
  return shell.core().inspect([](const shared::app::Model& m) { return m; });
}

void BM_ViewBuild(benchmark::State& state) {
  const Period& p = kPeriods[state.range(0)];
  const auto shell = showing(*bench().kit, p);
  const shared::app::Model model = model_of(*shell);
  if (!model.shown) state.SkipWithError("no period shown");
  for (auto _ : state) benchmark::DoNotOptimize(shared::view::build(model));
  state.SetLabel(p.name);
  state.counters["uses"] = static_cast<double>(model.uses.size());
}
BENCHMARK(BM_ViewBuild)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The floor: the period's uses clipped to its window and split over its
// bars, summed per app (apps looked up before the timing) and per bar.
void BM_ViewBuildFloor(benchmark::State& state) {
  const Period& p = kPeriods[state.range(0)];
  const auto shell = showing(*bench().kit, p);
  const shared::app::Model model = model_of(*shell);
  const shared::view::ViewCtx ctx(model);
  const shared::view::WorkingValues v = shared::view::working_values(ctx, *model.shown);
  std::unordered_map<std::string_view, std::size_t> index;
  std::vector<std::size_t> app_of;
  for (const auto& use : model.uses) app_of.push_back(index.try_emplace(use.key.view(), index.size()).first->second);
  const std::vector<double>& bounds = v.bounds;
  for (auto _ : state) {
    std::vector<double> apps(index.size(), 0.0);
    std::vector<double> bars(bounds.size() - 1, 0.0);
    for (std::size_t i = 0; i < model.uses.size(); ++i) {
      double s = std::max(model.uses[i].start, v.start_ms);
      const double e = std::min(model.uses[i].end, v.end_ms);
      if (!(e > s)) continue;
      apps[app_of[i]] += (e - s) / 1000;
      auto b = static_cast<std::size_t>(std::upper_bound(bounds.begin(), bounds.end(), s) - bounds.begin()) - 1;
      while (s < e && b + 1 < bounds.size()) {
        const double next = std::min(e, bounds[b + 1]);
        bars[b] += (next - s) / 1000;
        s = next;
        ++b;
      }
    }
    benchmark::DoNotOptimize(apps.data());
    benchmark::DoNotOptimize(bars.data());
  }
  state.SetLabel(p.name);
}
BENCHMARK(BM_ViewBuildFloor)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// One cycle of the week: the refresh, its answers from the kit, the view text.
void BM_CoreCycleWeek(benchmark::State& state) {
  const auto shell = showing(*bench().kit, kPeriods[1]);
  std::size_t bytes = 0;
  for (auto _ : state) {
    if (!shell->send(R"("Refresh")")) state.SkipWithError("refresh failed");
    const std::string view = shell->view();
    bytes = view.size();
    benchmark::DoNotOptimize(view.data());
  }
  state.counters["view_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CoreCycleWeek)->Unit(benchmark::kMillisecond);

// The floor: "/api/events" of the week (Monday 2024-05-27 to the next Monday
// in Berlin) alone.
void BM_CoreCycleWeekFloor(benchmark::State& state) {
  auto& b = bench();
  const std::string path =
      "/api/events?device=all&start=2024-05-26T22%3A00%3A00.000Z&end=2024-06-02T22%3A00%3A00.000Z";
  for (auto _ : state) {
    dwbkit::Reply r = dwbkit::request(path, dwbkit::KitRef(*b.kit));
    if (r.status != 200) state.SkipWithError("events failed");
    benchmark::DoNotOptimize(r.body.data());
  }
}
BENCHMARK(BM_CoreCycleWeekFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
