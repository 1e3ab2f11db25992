#include "shared/app/core.h"

#include <gtest/gtest.h>
#include <fmt/format.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shared/app/event.h"
#include "shared/app/model.h"

namespace shared::app {
namespace {

// A stand-in for the real update function: it reacts to a few events the way
// the real one does (a fetch task, single requests, all-time loads) and keeps
// a log of what reached it.
struct TestModel {
  std::vector<std::string> log;
  std::uint32_t generation = 0;
};

Task<Event> fetch_task(std::uint32_t generation, bool with_hour_totals) {
  auto [events, status, setup] =
      co_await all(data(EventsRequest{Device::kIos, "2024-03-03T21:00:00.000Z", "2024-03-10T21:00:00.000Z"}),
                   data(StatusRequest{}), data(SetupRequest{}));
  std::optional<DataResponse> hour_totals;
  if (with_hour_totals) hour_totals = co_await data(HourTotalsRequest{Device::kIos, "Europe/Istanbul"});
  co_return Fetched{std::move(hour_totals), std::move(events), std::move(status), std::move(setup), generation, {}};
}

Task<Event> all_time_task() {
  auto [ios, mac] = co_await all(data(EventsRequest{Device::kIos, "2000-01-01T00:00:00Z", "2100-01-01T00:00:00Z"}),
                                 data(EventsRequest{Device::kMac, "2000-01-01T00:00:00Z", "2100-01-01T00:00:00Z"}));
  co_return CopyData{std::move(ios), std::move(mac)};
}

// Ends without waiting for anything.
Task<Event> instant_task() { co_return Ignored{}; }

struct ScriptedApp {
  using Event = shared::app::Event;
  using Model = TestModel;

  Command<Event> update(Event event, Model& model) const {
    Command<Event> cmd;
    if (std::holds_alternative<Refresh>(event) || std::holds_alternative<HistoryChanged>(event)) {
      model.log.push_back("fetch");
      ++model.generation;
      cmd.render();
      cmd.spawn(fetch_task(model.generation, std::holds_alternative<HistoryChanged>(event)));
      cmd.request(timer(500.0), [](TimerResponse r) -> Event { return ProgressTick{r}; });
    } else if (auto* f = std::get_if<Fetched>(&event)) {
      model.log.push_back("fetched " + std::to_string(f->generation) + (f->hour_totals ? " with totals" : ""));
      cmd.request(data(MetaRequest{{"com.apple.MobileSMS", "mac:com.apple.Safari"}}),
                  [g = f->generation](DataResponse r) -> Event { return MetaLoaded{std::move(r), g}; });
    } else if (auto* m = std::get_if<MetaLoaded>(&event)) {
      model.log.push_back("meta " + std::to_string(m->generation));
      cmd.render();
    } else if (auto* t = std::get_if<ProgressTick>(&event)) {
      model.log.push_back("tick " + std::to_string(static_cast<long long>(t->response.now_ms)));
    } else if (std::holds_alternative<CopyJson>(event)) {
      cmd.spawn(all_time_task());
    } else if (auto* c = std::get_if<CopyData>(&event)) {
      model.log.push_back("copy data " + std::to_string(std::get<EventsResult>(c->ios.result).size()) + "+" +
                          std::to_string(std::get<EventsResult>(c->mac.result).size()));
      cmd.request(clipboard("{}"), [](ClipboardResponse r) -> Event { return CopyDone{std::move(r)}; });
    } else if (auto* d = std::get_if<CopyDone>(&event)) {
      model.log.push_back(d->response.ok ? "copied" : "copy failed");
      cmd.render().request(timer(2500.0), [](TimerResponse) -> Event { return CopyReset{}; });
    } else if (std::holds_alternative<UpdateNow>(event)) {
      cmd.request(system(RestartSyncRequest{}), [](SystemResponse) -> Event { return Refresh{}; });
    } else if (std::holds_alternative<SetFocused>(event)) {
      cmd.spawn(instant_task()).render();
    } else if (std::holds_alternative<Ignored>(event)) {
      model.log.push_back("ignored");
      cmd.render();
    }
    return cmd;
  }

  std::vector<std::string> view(const Model& model) const { return model.log; }
};

using TestCore = Core<ScriptedApp>;

std::string handle(TestCore& core, Event event) { return write_requests(core.handle(std::move(event))); }

std::string resolve(TestCore& core, std::uint32_t id, std::string_view answer) {
  auto r = core.resolve(id, answer);
  if (!r) return "error: " + r.error().message();
  return write_requests(*r);
}

constexpr std::string_view kEventsIos =
    R"({"kind":"events","device":"ios","start":"2024-03-03T21:00:00.000Z","end":"2024-03-10T21:00:00.000Z"})";

// One step of a scripted shell: an event or the answer to a numbered request,
// and the exact text the core returns.
struct Step {
  std::optional<Event> event;
  std::uint32_t id = 0;
  std::string answer;
  std::string expect;
};

void run_script(TestCore& core, const std::vector<Step>& script) {
  for (std::size_t i = 0; i < script.size(); ++i) {
    const Step& step = script[i];
    std::string got = step.event ? handle(core, *step.event) : resolve(core, step.id, step.answer);
    EXPECT_EQ(got, step.expect) << "step " << i;
  }
}

TEST(Core, ScriptedShellGetsNumberedRequestsInOrderAndOneShotAnswers) {
  TestCore core;
  const std::string events_answer =
      R"({"now_ms":1,"result":{"kind":"events","events":[{"d":60,"id":"com.apple.MobileSMS","t":"2024-03-04T08:00:00.000000+00:00"}]}})";
  run_script(core, {
      // Render first, then the task's three requests at once, then the timer.
      {Refresh{}, 0, "",
       std::string(R"([{"id":0,"effect":{"Render":null}},{"id":1,"effect":{"Data":)") + std::string(kEventsIos) +
           R"(}},{"id":2,"effect":{"Data":{"kind":"status"}}},{"id":3,"effect":{"Data":{"kind":"setup"}}},)"
           R"({"id":4,"effect":{"Timer":{"ms":500.0}}}])"},
      // Answers in any order; nothing follows until the last of the three.
      {{}, 3, R"({"now_ms":2,"result":{"kind":"setup","facts":null}})", "[]"},
      {{}, 2, R"({"now_ms":2,"result":{"kind":"status"}})", "[]"},
      // A Render id is never pending.
      {{}, 0, "{}", "error: could not process response: Request with id 0 not found."},
      // The last answer of the fetch: the same call already holds what the
      // update function issued for the finished fetch.
      {{}, 1, events_answer,
       R"([{"id":5,"effect":{"Data":{"kind":"meta","ids":["com.apple.MobileSMS","mac:com.apple.Safari"]}}}])"},
      // An id answered twice.
      {{}, 1, events_answer, "error: could not process response: Request with id 1 not found."},
      {{}, 5, R"({"now_ms":3,"result":{"kind":"meta","meta":{}}})", R"([{"id":6,"effect":{"Render":null}}])"},
      // A malformed timer answer uses its request up.
      {{}, 4, "{}", "error: could not deserialize provided effect output: missing field `now_ms`"},
      {{}, 4, R"({"now_ms":5})", "error: could not process response: Request with id 4 not found."},
  });
  EXPECT_EQ(core.view(), (std::vector<std::string>{"fetch", "fetched 1", "meta 1"}));
  EXPECT_EQ(core.pending_count(), 0u);
  EXPECT_EQ(core.waiting_tasks(), 0u);
}

TEST(Core, TaskRequestsIssuedAfterEarlierAnswersComeOutOfTheResolvingCall) {
  TestCore core;
  std::string first = handle(core, HistoryChanged{});
  EXPECT_EQ(first.substr(0, 36), R"([{"id":0,"effect":{"Render":null}},{)");
  EXPECT_EQ(resolve(core, 1, R"({"now_ms":1,"result":{"kind":"events","events":[]}})"), "[]");
  EXPECT_EQ(resolve(core, 2, R"({"now_ms":1,"result":{"kind":"status"}})"), "[]");
  // The hour totals come only once the other three are in.
  EXPECT_EQ(resolve(core, 3, R"({"now_ms":1,"result":{"kind":"setup"}})"),
            R"([{"id":5,"effect":{"Data":{"kind":"hourTotals","device":"ios","tz":"Europe/Istanbul"}}}])");
  EXPECT_EQ(resolve(core, 5, R"({"now_ms":1,"result":{"kind":"error","message":"no store"}})"),
            R"([{"id":6,"effect":{"Data":{"kind":"meta","ids":["com.apple.MobileSMS","mac:com.apple.Safari"]}}}])");
  EXPECT_EQ(core.view().back(), "fetched 1 with totals");
}

TEST(Core, CounterWrapsAndSkipsIdsStillPending) {
  TestCore core;
  const std::string fetch_requests =
      std::string(R"({"id":0,"effect":{"Render":null}},{"id":%1,"effect":{"Data":)") + std::string(kEventsIos) +
      R"(}},{"id":%2,"effect":{"Data":{"kind":"status"}}},{"id":%3,"effect":{"Data":{"kind":"setup"}}},)"
      R"({"id":%4,"effect":{"Timer":{"ms":500.0}}})";
  auto numbered = [&](int first) {
    std::string out = "[" + fetch_requests + "]";
    // GCC 12 warns falsely on "..." + a std::string temporary (-Wrestrict, GCC bug 105651).
    for (int i = 1; i <= 4; ++i) out.replace(out.find(fmt::format("%{}", i)), 2, std::to_string(first + i - 1));
    return out;
  };
  // Ids 1..4 stay pending; the Render of id 0 does not.
  EXPECT_EQ(handle(core, Refresh{}), numbered(1));
  core.set_next_id_for_testing(4294967294u);
  run_script(core, {
      {CopyJson{}, 0, "",
       R"([{"id":4294967294,"effect":{"Data":{"kind":"events","device":"ios","start":"2000-01-01T00:00:00Z","end":"2100-01-01T00:00:00Z"}}},)"
       R"({"id":4294967295,"effect":{"Data":{"kind":"events","device":"mac","start":"2000-01-01T00:00:00Z","end":"2100-01-01T00:00:00Z"}}}])"},
      // Past the largest id the counter starts again at 0 and steps over 1..4.
      {Refresh{}, 0, "", numbered(5)},
      {{}, 4294967295u, R"({"now_ms":1,"result":{"kind":"events","events":[]}})", "[]"},
      {{}, 4294967294u, R"({"now_ms":1,"result":{"kind":"events","events":[{"t":"x","d":1.5,"id":"a"}]}})",
       R"([{"id":9,"effect":{"Clipboard":{"text":"{}"}}}])"},
      {{}, 9, R"({"ok":true})", R"([{"id":10,"effect":{"Render":null}},{"id":11,"effect":{"Timer":{"ms":2500.0}}}])"},
  });
  EXPECT_EQ(core.view(), (std::vector<std::string>{"fetch", "fetch", "copy data 1+0", "copied"}));
}

TEST(Core, EventsSentBackWithoutWaitingRunInTheSameCall) {
  TestCore core;
  // The task ends at once; its event is handled before the call returns,
  // after the rest of the command that started it.
  EXPECT_EQ(handle(core, SetFocused{true}), R"([{"id":0,"effect":{"Render":null}},{"id":1,"effect":{"Render":null}}])");
  EXPECT_EQ(core.view(), (std::vector<std::string>{"ignored"}));
  // A system answer becomes an event that starts a fetch.
  EXPECT_EQ(handle(core, UpdateNow{}), R"([{"id":2,"effect":{"System":{"kind":"restartSync"}}}])");
  auto r = core.resolve(2, R"({"ok":false})");
  ASSERT_TRUE(r.has_value());
  ASSERT_EQ(r->size(), 5u);
  EXPECT_EQ((*r)[0].id, 3u);
  EXPECT_TRUE(std::holds_alternative<RenderRequest>((*r)[0].effect));
}

TEST(Core, AnswersAreCheckedAgainstTheRequestsEffect) {
  TestCore core;
  core.handle(CopyJson{});
  // A data request answered with a timer answer.
  EXPECT_EQ(resolve(core, 0, R"({"now_ms":5})"), "error: could not deserialize provided effect output: missing field `result`");
  EXPECT_EQ(resolve(core, 1, R"({"now_ms":1,"result":{"kind":"events","events":[]}} x)"),
            "error: could not deserialize provided effect output: trailing characters at line 1 column 53");
  EXPECT_EQ(core.pending_count(), 0u);
  // The task waits for ever; destroying the core ends it without leaks.
  EXPECT_EQ(core.waiting_tasks(), 1u);
}

TEST(Core, ViewsAndCallsFromTwoThreadsKeepIdsUnique) {
  TestCore core;
  std::vector<EffectRequest> a;
  std::vector<EffectRequest> b;
  std::thread t1([&] {
    for (int i = 0; i < 100; ++i) {
      auto r = core.handle(UpdateNow{});
      a.insert(a.end(), r.begin(), r.end());
      (void)core.view();
    }
  });
  std::thread t2([&] {
    for (int i = 0; i < 100; ++i) {
      auto r = core.handle(CopyJson{});
      b.insert(b.end(), r.begin(), r.end());
      (void)core.view();
    }
  });
  t1.join();
  t2.join();
  std::set<std::uint32_t> ids;
  for (const auto& r : a) ids.insert(r.id);
  for (const auto& r : b) ids.insert(r.id);
  EXPECT_EQ(ids.size(), 300u);
  EXPECT_EQ(core.pending_count(), 300u);
}

// The framework holds the real model: a view before any event shows its
// defaults, and only update changes it.
struct SwitchApp {
  using Event = shared::app::Event;
  using Model = shared::app::Model;
  Command<Event> update(Event event, Model& model) const {
    Command<Event> cmd;
    if (std::holds_alternative<ToggleShowAll>(event)) {
      model.show_all = !model.show_all;
      cmd.render();
    }
    return cmd;
  }
  std::pair<bool, std::string_view> view(const Model& model) const { return {model.show_all, model.locale.code()}; }
};

TEST(Core, HostsTheRealModel) {
  Core<SwitchApp> core;
  EXPECT_EQ(core.view(), std::pair(false, std::string_view("tr")));
  EXPECT_EQ(write_requests(core.handle(ToggleShowAll{})), R"([{"id":0,"effect":{"Render":null}}])");
  EXPECT_EQ(write_requests(core.handle(Refresh{})), "[]");
  EXPECT_TRUE(core.view().first);
  EXPECT_EQ(core.inspect([](const Model& m) { return m.query.mode; }), Mode::kWeek);
}

}  // namespace
}  // namespace shared::app
