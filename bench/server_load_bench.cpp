// The local web server under load: "/api/events" for a day of a one-year demo
// history (this Mac and two iPhones), asked by `wrk` over 50 connections in a
// closed loop on 127.0.0.1, each connection sending its next request once the
// last was answered. Beside it the floor: the kit's own request time for the
// same path, in process. The server answers one request at a time, so its
// throughput cannot pass one over that time; what it adds is reading,
// routing, the peer check and writing.
//
// Each wrk run lasts DWB_LOAD_SECONDS (default 10) and is cut off by
// `timeout` well after that. The reported time of a load run is the mean time
// per answered request (one over the throughput); the counters hold requests
// per second and latency percentiles in milliseconds.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "Dwellbook/server/mac_server.h"
#include "bench/year_history.h"
#include "dwbkit/request.h"
#include "dwbkit/times.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kDay = 86400;
constexpr int kConnections = 50;

std::string day_path() {
  const std::int64_t end = bench::kYearEnd - 2 * kDay;
  return "/api/events?device=all&start=" + dwbkit::utc_text((end - kDay) * 1'000'000) +
         "&end=" + dwbkit::utc_text(end * 1'000'000);
}

struct Bench : bench::YearHistory {
  std::unique_ptr<server::MacServer> server;
  std::uint16_t port = 0;

  Bench() : YearHistory("server", nullptr) {
    const fs::path dist = root / "dist";
    fs::create_directories(dist);
    std::FILE* page = std::fopen((dist / "index.html").c_str(), "w");
    if (page) {
      std::fputs("<!doctype html><title>Dwellbook</title>", page);
      std::fclose(page);
    }
    server::Hooks hooks;
    hooks.request = [this](std::string_view target) { return dwbkit::request(target, dwbkit::KitRef(*kit)); };
    server = std::make_unique<server::MacServer>(server::Settings{.root = dist, .port = 0}, std::move(hooks));
    server->start();
    port = server->status().port;
  }
};

Bench& bench() {
  static Bench b;
  return b;
}

// What one wrk run measured.
struct Load {
  double requests_per_s = 0;
  double p50_ms = 0;
  double p99_ms = 0;
  double requests = 0;
  double errors = 0;  // socket errors and answers other than 2xx
};

double to_ms(const std::string& text) {
  std::size_t used = 0;
  const double value = std::stod(text, &used);
  const std::string unit = text.substr(used);
  if (unit == "us") return value / 1000;
  if (unit == "s") return value * 1000;
  if (unit == "m") return value * 60'000;
  return value;  // "ms"
}

std::optional<Load> run_wrk(const std::string& url, int seconds) {
  const std::string command = "timeout " + std::to_string(seconds + 30) + " wrk -t2 -c" + std::to_string(kConnections) +
                              " -d" + std::to_string(seconds) + "s --latency --timeout 30s '" + url + "' 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  if (::pclose(pipe) != 0) return std::nullopt;

  Load load;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first, second;
    words >> first >> second;
    if (first == "50%") load.p50_ms = to_ms(second);
    if (first == "99%") load.p99_ms = to_ms(second);
    if (first == "Requests/sec:") load.requests_per_s = std::stod(second);
    if (second == "requests") load.requests = std::stod(first);
    if (first == "Non-2xx") load.errors += std::stod(line.substr(line.rfind(' ') + 1));
    if (first == "Socket") {
      for (const char* kind : {"connect ", "read ", "write ", "timeout "}) {
        const std::size_t at = line.find(kind);
        if (at != std::string::npos) load.errors += std::stod(line.substr(at + std::string(kind).size()));
      }
    }
  }
  if (load.requests_per_s <= 0) return std::nullopt;
  return load;
}

// Asks for the start page and waits for the answer. The server answers in
// order, so once it comes every request left over from an earlier run (wrk
// leaves up to 50 behind, a kit request each) has been worked off.
void wait_until_idle(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
    const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buf[4096];
    while (::recv(fd, buf, sizeof buf, 0) > 0) {
    }
  }
  ::close(fd);
}

int load_seconds() {
  const char* env = std::getenv("DWB_LOAD_SECONDS");
  return env && std::atoi(env) > 0 ? std::atoi(env) : 10;
}

void load_run(benchmark::State& state, const std::string& path) {
  auto& b = bench();
  const std::string url = "http://127.0.0.1:" + std::to_string(b.port) + path;
  for (auto _ : state) {
    wait_until_idle(b.port);
    const std::optional<Load> load = run_wrk(url, load_seconds());
    if (!load) {
      state.SkipWithError("wrk failed or is not installed");
      return;
    }
    state.SetIterationTime(1.0 / load->requests_per_s);
    state.counters["req_per_s"] = load->requests_per_s;
    state.counters["p50_ms"] = load->p50_ms;
    state.counters["p99_ms"] = load->p99_ms;
    state.counters["requests"] = load->requests;
    state.counters["errors"] = load->errors;
  }
  state.counters["connections"] = kConnections;
}

// The floor: the same request answered by the kit in process.
void BM_KitEventsDay(benchmark::State& state) {
  auto& b = bench();
  const std::string path = day_path();
  for (auto _ : state) {
    dwbkit::Reply r = dwbkit::request(path, dwbkit::KitRef(*b.kit));
    if (r.status != 200) state.SkipWithError(r.body.c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_KitEventsDay)->Unit(benchmark::kMillisecond);

// The server: a day of events under 50 connections.
void BM_ServerLoadEventsDay(benchmark::State& state) { load_run(state, day_path()); }
BENCHMARK(BM_ServerLoadEventsDay)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The server's own share, without the kit: the start page under the same load.
void BM_ServerLoadStartPage(benchmark::State& state) { load_run(state, "/"); }
BENCHMARK(BM_ServerLoadStartPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
