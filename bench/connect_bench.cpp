// "Connect to Claude…" waits for the extension archive on the main thread,
// so its build time is time the application does not answer. The build
// over the optimised dwb-mcp (copy, manifest, zip into a new private
// folder) vs its floor: Info-ZIP's zip alone packing the same three files,
// already in place.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <filesystem>
#include <string>

#include "Dwellbook/connect/extension_archive.h"
#include "Dwellbook/connect/extension_manifest.h"
#include "util/atomic_file.h"
#include "util/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using dwellbook::connect::ExtensionSources;

const std::string kIcon(40'000, '\x7f');  // about what a 512-pixel icon weighs as PNG

void BM_MakeExtension(benchmark::State& state) {
  util::testing::TempDir tmp;
  ExtensionSources sources{.server = DWB_MCP_PROGRAM, .tempRoot = tmp.path(), .version = "1.0.0",
                           .productWebPage = "https://dwellbook.app", .iconPng = [] { return kIcon; }};
  for (auto _ : state) {
    auto archive = dwellbook::connect::makeExtension(sources);
    if (!archive) state.SkipWithError(archive.error().description.c_str());
  }
  state.counters["server_MB"] = double(fs::file_size(DWB_MCP_PROGRAM)) / 1e6;
}
BENCHMARK(BM_MakeExtension)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void BM_ZipAlone(benchmark::State& state) {
  util::testing::TempDir tmp;
  fs::create_directories(tmp / "work" / "server");
  fs::copy_file(DWB_MCP_PROGRAM, tmp / "work" / "server" / "dwb-mcp");
  (void)util::write_file_atomically(tmp / "work" / "icon.png", kIcon);
  (void)util::write_file_atomically(tmp / "work" / "manifest.json",
                                    dwellbook::connect::manifestText({.version = "1.0.0", .productWebPage = "x"}));
  const QString archive = QString::fromStdString((tmp / "a.mcpb").string());
  for (auto _ : state) {
    fs::remove(tmp / "a.mcpb");
    QProcess zip;
    zip.setWorkingDirectory(QString::fromStdString((tmp / "work").string()));
    zip.start("/usr/bin/zip", {"-q", "-X", "-D", "-r", archive, "manifest.json", "icon.png", "server"});
    zip.waitForFinished(-1);
    if (zip.exitCode() != 0) state.SkipWithError("zip failed");
  }
}
BENCHMARK(BM_ZipAlone)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
