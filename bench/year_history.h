// What the request and export benchmarks share: a demo history of a year (or
// more; this Mac and two iPhones) collected into a kit of its own, and the
// timing of the sqlite3 shell that gives their floors.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "collector/testing/demo_home.h"
#include "collector/testing/test_home.h"
#include "dwbkit/collect.h"
#include "dwbkit/kit_state.h"
#include "resolver/resolver.h"

namespace bench {

namespace fs = std::filesystem;

constexpr std::int64_t kYearEnd = 1717200000;  // 2024-06-01T00:00:00Z: fixed, so runs compare

// No network and no tools: a store address that refuses at once, no app
// folders. Every app ends up with its default record.
inline std::unique_ptr<resolver::Resolver> offline_resolver(const fs::path& root) {
  resolver::Settings s;
  s.store_base_url = "http://127.0.0.1:9";
  s.app_folders = std::vector<fs::path>{};
  s.executable = root / "bin" / "dwell";
  s.icon_tools.sips = (root / "bin" / "no-sips").string();
  s.icon_tools.qlmanage = (root / "bin" / "no-qlmanage").string();
  s.artwork_schemes = resolver::Schemes::kHttpOrHttps;
  auto resolver = resolver::Resolver::open(root / "data", "us", std::move(s));
  if (!resolver) std::abort();
  return std::move(*resolver);
}

// A temp folder holding the demo home and the kit's data folder, collected
// once. `resolver` may be null: the kit then builds its default resolver.
struct YearHistory {
  fs::path root;
  std::unique_ptr<dwbkit::KitState> kit;
  std::int64_t intervals = 0;

  YearHistory(const std::string& name, std::unique_ptr<resolver::Resolver> (*make_resolver)(const fs::path& root),
              int weeks = 52) {
    root = fs::temp_directory_path() / ("dwb-" + name + "-bench-" + std::to_string(::getpid()));
    const fs::path home = root / "home";
    collector::testing::write_demo_home(home, {.weeks = weeks, .phones = 2, .end_unix_s = kYearEnd});
    fs::create_directories(root / "data");
    if (make_resolver) {
      kit = std::make_unique<dwbkit::KitState>(root / "data", make_resolver(root));
    } else {
      kit = std::make_unique<dwbkit::KitState>(root / "data", "us");
    }
    auto report = dwbkit::collect(*kit, collector::testing::TestHome(home).biome());
    if (report.stored) intervals = report.stored->intervals;
  }
  ~YearHistory() {
    kit.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  YearHistory(const YearHistory&) = delete;
  YearHistory& operator=(const YearHistory&) = delete;
  fs::path db() const { return root / "data" / "history.sqlite"; }
};

// Wall time of the sqlite3 shell running `script` on `db`, output dropped.
inline double shell_seconds(benchmark::State& state, const fs::path& db, const fs::path& script) {
  const std::string command = "sqlite3 '" + db.string() + "' < '" + script.string() + "' > /dev/null";
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) state.SkipWithError("sqlite3 shell failed");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
