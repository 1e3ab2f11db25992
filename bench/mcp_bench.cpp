// The query server as an MCP host sees it, on one- and three-year demo
// histories (this Mac and two iPhones, names already cached):
//   - cold start: dwb-mcp started, initialised and asked for one week's
//     screen time, until the answer arrives; floor: a C program that starts
//     the kit through libdwbkit.so and asks "/api/events" for that week;
//   - get_screen_time for a week and for everything recorded, each call a
//     line to a running server and its answer back; floors: the kit's
//     "/api/events" for the week, and for all time, in process.
// DWB_MCP_BENCH_PROGRAM=<path> measures another build of dwb-mcp instead.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "dwbkit/kit_state.h"
#include "dwbkit/mcp/testing/history_fixture.h"
#include "dwbkit/mcp/testing/server_process.h"
#include "dwbkit/request.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using dwbkit::mcp::testing::ServerProcess;

// The week of Wednesday 2024-05-29, the last whole week of the histories.
constexpr const char* kWeekDate = "2024-05-29";
constexpr const char* kWeekEvents =
    "/api/events?device=all&start=2024-05-27T00%3A00%3A00.000Z&end=2024-06-03T00%3A00%3A00.000Z";
constexpr const char* kAllEvents =
    "/api/events?device=all&start=2000-01-01T00%3A00%3A00.000Z&end=2100-01-01T00%3A00%3A00.000Z";

struct History {
  fs::path root;
  fs::path data;
  explicit History(int weeks) {
    root = fs::temp_directory_path() / ("dwb-mcp-bench-" + std::to_string(weeks) + "w-" + std::to_string(::getpid()));
    dwbkit::mcp::testing::FixtureOptions options;
    options.weeks = weeks;
    data = dwbkit::mcp::testing::write_history_fixture(root, options).data;
  }
  ~History() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

// One history per length for the whole run: building them is the slow part.
History& history(int years) {
  static std::map<int, std::unique_ptr<History>> built;
  auto& h = built[years];
  if (!h) h = std::make_unique<History>(52 * years);
  return *h;
}

std::vector<std::string> environment(const History& h) {
  return {"DWB_DATA_DIR=" + h.data.string(), "TZ=UTC", "HOME=" + (h.root / "home").string(), "PATH=/usr/bin:/bin",
          "https_proxy=http://127.0.0.1:9", "http_proxy=http://127.0.0.1:9"};
}

std::string call_line(int id, const std::string& arguments) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"tools/call","params":{"name":"get_screen_time","arguments":)" + arguments + "}}\n";
}

const std::string kInitialize =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})" "\n";
const std::string kWeekArguments = std::string(R"({"device":"all","period":"week","date":")") + kWeekDate + "\"}";

// The server measured: the one built beside this benchmark, or another
// build of it named by DWB_MCP_BENCH_PROGRAM (an earlier one, to compare).
std::string program() {
  const char* other = std::getenv("DWB_MCP_BENCH_PROGRAM");
  return other != nullptr ? other : DWB_MCP_PROGRAM;
}

bool is_report(const std::optional<std::string>& line) {
  return line && line->find(R"("isError":false)") != std::string::npos;
}

void BM_ColdStartToFirstAnswer(benchmark::State& state) {
  History& h = history(1);
  for (auto _ : state) {
    ServerProcess server(program(), environment(h));
    server.write(kInitialize + call_line(1, kWeekArguments));
    (void)server.read_line(60s);  // initialize
    if (!is_report(server.read_line(60s))) state.SkipWithError("no report");
    state.PauseTiming();
    server.close_input();
    (void)server.wait(10s);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ColdStartToFirstAnswer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The floor: the C driver process from start to exit.
void BM_ColdStartFloor_EventsDriver(benchmark::State& state) {
  History& h = history(1);
  std::string program = DWB_EVENTS_DRIVER;
  std::string data = h.data.string();
  std::string request = kWeekEvents;
  char* argv[] = {program.data(), data.data(), request.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start the driver");
      break;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("driver failed");
  }
  posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(BM_ColdStartFloor_EventsDriver)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// get_screen_time on a running server; range(0) = years of history,
// range(1) = 0 for the week, 1 for everything recorded.
void BM_ScreenTime(benchmark::State& state) {
  History& h = history(static_cast<int>(state.range(0)));
  const std::string arguments = state.range(1) == 0 ? kWeekArguments : R"({"device":"all","period":"all"})";
  ServerProcess server(program(), environment(h));
  server.write(kInitialize);
  (void)server.read_line(60s);
  int id = 1;
  server.write(call_line(id++, arguments));  // the first call opens the history and fills the name map
  if (!is_report(server.read_line(120s))) state.SkipWithError("no report");
  for (auto _ : state) {
    server.write(call_line(id++, arguments));
    if (!is_report(server.read_line(120s))) state.SkipWithError("no report");
  }
  server.close_input();
  (void)server.wait(10s);
  state.SetLabel(state.range(1) == 0 ? "week" : "all");
}
BENCHMARK(BM_ScreenTime)->ArgsProduct({{1, 3}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The floors of the reports: the kit's answer to "/api/events" for the
// week, or for all time, in process; arguments as BM_ScreenTime.
void BM_ScreenTimeFloor_Events(benchmark::State& state) {
  History& h = history(static_cast<int>(state.range(0)));
  dwbkit::KitState kit(h.data, "us");
  const char* request = state.range(1) == 0 ? kWeekEvents : kAllEvents;
  for (auto _ : state) {
    const dwbkit::Reply reply = dwbkit::request(request, dwbkit::KitRef(kit));
    if (reply.status != 200) state.SkipWithError("events failed");
    benchmark::DoNotOptimize(reply.body.data());
  }
  state.SetLabel(state.range(1) == 0 ? "week" : "all");
}
BENCHMARK(BM_ScreenTimeFloor_Events)->ArgsProduct({{1, 3}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
