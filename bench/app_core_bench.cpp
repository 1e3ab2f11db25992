// The app core's hot paths: reading an events answer (every fetch, and the
// all-time loads of the categories screen and the copy action) and turning it
// into the core's uses, reading an event text, and one fetch's round trip
// through the framework. Floors: a loop that only finds every quote of the
// answer (before the answer was read straight from its text, the JSON parse
// of the same text alone was the floor, and is kept beside it), and a
// hand-written loop writing the same request texts without the framework.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>
#include <string>
#include <vector>

#include "shared/app/core.h"
#include "shared/app/effect_output.h"
#include "shared/app/event.h"
#include "shared/app/event_times.h"
#include "shared/app/raw_event.h"
#include "util/json.h"

namespace {

using namespace shared::app;

std::string events_answer(int n) {
  std::vector<RawEvent> events;
  events.reserve(n);
  for (int i = 0; i < n; ++i) {
    events.push_back({"2024-03-05T21:" + std::to_string(10 + i % 50) + ":00.123456+00:00", 60.0 + i % 7,
                      i % 3 ? "com.apple.MobileSMS" : "mac:com.microsoft.VSCode"});
  }
  return R"({"now_ms":1709676000000,"result":{"kind":"events","events":)" + write_raw_events(events) + "}}";
}

void BM_ReadEventsAnswer(benchmark::State& state) {
  const std::string text = events_answer(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(read_effect_output(EffectKind::kData, text));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadEventsAnswer)->Arg(1000)->Arg(100000);

void BM_ReadEventsAnswerFloorParseOnly(benchmark::State& state) {
  const std::string text = events_answer(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(util::json::parse(text));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadEventsAnswerFloorParseOnly)->Arg(1000)->Arg(100000);

// The answer read as the core reads it, then made into its time-sorted uses
// (what a fetch's end does with it).
void BM_EventsAnswerToUses(benchmark::State& state) {
  const std::string text = events_answer(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto output = read_effect_output(EffectKind::kData, text);
    const auto& result = std::get<DataResponse>(*output).result;
    benchmark::DoNotOptimize(uses_of(std::get<EventsResult>(result)));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_EventsAnswerToUses)->Arg(1000)->Arg(100000);

// The floor: every quote of the text found, nothing kept.
void BM_ReadEventsAnswerFloorScan(benchmark::State& state) {
  const std::string text = events_answer(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::size_t quotes = 0;
    for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, '"', text.data() + text.size() - p)));
         ++p) {
      ++quotes;
    }
    benchmark::DoNotOptimize(quotes);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadEventsAnswerFloorScan)->Arg(1000)->Arg(100000);

const char* const kEventText = R"({"Start":{"tz":"Europe/Istanbul","locale":"tr-TR","now_ms":1709676000000}})";

void BM_ReadEvent(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(read_event(kEventText));
}
BENCHMARK(BM_ReadEvent);

void BM_ReadEventFloorParseOnly(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(util::json::parse(kEventText));
}
BENCHMARK(BM_ReadEventFloorParseOnly);

// One fetch the way the real update function makes it: Render, a task with
// three data requests, a timer; then the three answers and the Render that
// follows.
struct BenchModel {
  std::uint32_t generation = 0;
};

Task<Event> fetch(std::uint32_t generation) {
  auto [events, status, setup] =
      co_await all(data(EventsRequest(Device::kIos, "2024-03-03T21:00:00.000Z", "2024-03-10T21:00:00.000Z")),
                   data(StatusRequest{}), data(SetupRequest{}));
  Fetched done;
  done.events = std::move(events);
  done.status = std::move(status);
  done.setup = std::move(setup);
  done.generation = generation;
  co_return done;
}

struct BenchApp {
  using Event = shared::app::Event;
  using Model = BenchModel;
  Command<Event> update(Event event, Model& model) const {
    Command<Event> cmd;
    if (std::holds_alternative<Refresh>(event)) {
      cmd.render().spawn(fetch(++model.generation));
      cmd.request(timer(500.0), [](TimerResponse r) -> Event { return ProgressTick{r}; });
    } else if (std::holds_alternative<Fetched>(event)) {
      cmd.render();
    }
    return cmd;
  }
  int view(const Model& model) const { return static_cast<int>(model.generation); }
};

void BM_FetchRoundTrip(benchmark::State& state) {
  Core<BenchApp> core;
  for (auto _ : state) {
    auto requests = core.handle(Refresh{});
    std::string out = write_requests(requests);
    core.resolve(requests[1].id, R"({"now_ms":1,"result":{"kind":"events","events":[]}})");
    core.resolve(requests[2].id, R"({"now_ms":1,"result":{"kind":"status"}})");
    auto last = core.resolve(requests[3].id, R"({"now_ms":1,"result":{"kind":"setup","facts":null}})");
    core.resolve(requests[4].id, R"({"now_ms":1})");
    benchmark::DoNotOptimize(out);
    benchmark::DoNotOptimize(last);
  }
}
BENCHMARK(BM_FetchRoundTrip);

// The same texts parsed and written by hand, without tasks or the table.
void BM_FetchRoundTripFloorPlainLoop(benchmark::State& state) {
  std::uint32_t id = 0;
  for (auto _ : state) {
    util::json::Writer w;
    w.begin_array();
    w.begin_object().key("id").value(id++).key("effect").begin_object().key("Render").null().end_object().end_object();
    w.begin_object().key("id").value(id++).key("effect").raw(
        R"({"Data":{"kind":"events","device":"ios","start":"2024-03-03T21:00:00.000Z","end":"2024-03-10T21:00:00.000Z"}})");
    w.end_object();
    w.begin_object().key("id").value(id++).key("effect").raw(R"({"Data":{"kind":"status"}})").end_object();
    w.begin_object().key("id").value(id++).key("effect").raw(R"({"Data":{"kind":"setup"}})").end_object();
    w.begin_object().key("id").value(id++).key("effect").raw(R"({"Timer":{"ms":500.0}})").end_object();
    w.end_array();
    benchmark::DoNotOptimize(util::json::parse(R"({"now_ms":1,"result":{"kind":"events","events":[]}})"));
    benchmark::DoNotOptimize(util::json::parse(R"({"now_ms":1,"result":{"kind":"status"}})"));
    benchmark::DoNotOptimize(util::json::parse(R"({"now_ms":1,"result":{"kind":"setup","facts":null}})"));
    benchmark::DoNotOptimize(util::json::parse(R"({"now_ms":1})"));
    benchmark::DoNotOptimize(w.take());
  }
}
BENCHMARK(BM_FetchRoundTripFloorPlainLoop);

}  // namespace

int main(int argc, char** argv) {
  // Keep freed memory in the process: otherwise every iteration pays for the
  // kernel mapping and unmapping the same pages, floors included.
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  mallopt(M_MMAP_THRESHOLD, 512 << 20);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
