// The view model is written whole on every view request (the panel polls).
// Measured on a month's iPhone dashboard (31 chart bars of three series, 50
// list rows, a distribution of eleven rows of 24 hour cells, pickups with a
// 31-day strip, check lines) against the floor of appending the same bytes,
// in as many pieces as the writer writes tokens, to a reserved string.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "shared/testing/sample_view.h"
#include "shared/view/write.h"
#include "bench/allocation_counter.h"

using bench::g_allocations;

namespace {

using namespace shared::view;

const ViewModel& view() {
  static const ViewModel vm = shared::test_support::month_view();
  return vm;
}

void BM_ViewModelWrite_month(benchmark::State& state) {
  std::size_t bytes = 0;
  std::size_t allocations = 0;
  for (auto _ : state) {
    const std::size_t before = g_allocations.load(std::memory_order_relaxed);
    std::string text = write_view_model(view());
    allocations = g_allocations.load(std::memory_order_relaxed) - before;
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["allocs"] = static_cast<double>(allocations);
}

// The writer's output cut into one piece per token (a key with its colon, a
// value, a bracket, a comma), appended in order to a string reserved alike.
void BM_ViewModelWrite_month_floor(benchmark::State& state) {
  const std::string text = write_view_model(view());
  std::vector<std::string> pieces;
  std::string piece;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    piece += c;
    if (in_string) {
      if (c == '\\') piece += text[++i];
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
      continue;
    }
    const bool cut_after = c == '{' || c == '[' || c == ',' || c == ':' || c == '}' || c == ']';
    const bool next_closes = i + 1 < text.size() && (text[i + 1] == ',' || text[i + 1] == '}' || text[i + 1] == ']');
    if (cut_after || next_closes) {
      pieces.push_back(std::move(piece));
      piece.clear();
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  for (auto _ : state) {
    std::string out;
    out.reserve(64 * 1024);
    for (const std::string& p : pieces) out.append(p);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["pieces"] = static_cast<double>(pieces.size());
}

BENCHMARK(BM_ViewModelWrite_month)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewModelWrite_month_floor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
