// The panel window: what a closed panel window still holds, and the
// category artwork the panel asks for on its first dashboard.
//
// ClosedPanelMemory: the application over the real kit and a demo home of
// four weeks (this computer and one phone), offscreen. Memory in use from
// malloc before the first window, with the dashboard on screen, and after
// the window closed and its 5 s trim ran. The floor is the first figure: what
// the application holds without a panel.
//
// CategoryArtwork: one 96-pixel category icon drawn and written as PNG,
// against writing a plain tile of the same size as PNG.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "Dwellbook/app/application.h"
#include "Dwellbook/app/category_artwork.h"
#include "Dwellbook/app/desktop_services.h"
#include "Dwellbook/app/kit.h"
#include "Dwellbook/app/kit_calls.h"
#include "Dwellbook/app/panel_window.h"
#include "Dwellbook/app/sync_restart.h"
#include "Dwellbook/app/updates.h"
#include "Dwellbook/app/xdg_autostart.h"
#include "Dwellbook/cloud/folder_database.h"
#include "Dwellbook/cloud/sync_kit.h"
#include "Dwellbook/platform/clock.h"
#include "Dwellbook/platform/log.h"
#include "Dwellbook/platform/testing/memory_settings_store.h"
#include "Panel/core/panel_core.h"
#include "Panel/kit/kit_bridge.h"
#include "collector/testing/demo_home.h"
#include "util/testing/temp_dir.h"

namespace {

using namespace dwellbook;

// Bytes malloc has handed out and not had back: small blocks in its arenas
// and large ones (images, backing stores) mapped on their own.
double heapMiB() {
  malloc_trim(0);
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// Runs the event loop until `done` holds or `seconds` pass.
bool spin(const std::function<bool()>& done, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

void ClosedPanelMemory(benchmark::State& state) {
  util::testing::TempDir tmp;
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  collector::testing::write_demo_home(tmp.path() / "home", {.weeks = 4, .phones = 1, .end_unix_s = now});
  setenv("HOME", (tmp.path() / "home").c_str(), 1);
  for (const char* proxy : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) setenv(proxy, "http://127.0.0.1:9", 1);

  platform::SystemClock clock;
  auto settings = platform::testing::memorySettings();
  platform::StderrLogSink log;
  app::DwbKitCalls kit;
  app::XdgAutostart loginItem(std::nullopt, "/nonexistent");
  app::QtDesktop desktop(platform::Logger(log, "panel"), {});
  app::LoggingUpdater updater(platform::Logger(log, "panel"));
  app::FileSaveDialog dialog;
  app::MessageAlerts alerts;
  app::ProcessRunner runner;
  cloud::FolderDatabase cloudDatabase({});
  cloud::DwbSyncKit syncKit;
  app::Application application(
      app::Application::Machine{.clock = clock, .settings = *settings, .log = log, .kit = kit,
                                .bridge = std::make_shared<panel::KitBridge>(), .loginItem = loginItem,
                                .desktop = desktop, .updater = updater, .saveDialog = dialog, .alerts = alerts,
                                .commandRunner = runner, .cloudDatabase = cloudDatabase, .syncKit = syncKit,
                                .trayAvailable = [] { return false; }},
      app::Application::Where{.dataFolder = tmp.path() / "data", .country = "us", .machineIdentity = "bench",
                              .appVersion = "bench"});

  double before = 0, open = 0, closed = 0;
  for (auto _ : state) {
    application.kit().start((tmp.path() / "data").string(), "us");
    application.kit().collectNow();  // the first tick has stored the history
    before = heapMiB();
    application.window().show();
    spin([&] { return application.panelCore().vm() && application.panelCore().vm()->dash; }, 120);
    spin([] { return false; }, 1);  // drawn, icons fetched
    open = heapMiB();
    bool trimmed = false;
    QObject::connect(&application.window(), &app::PanelWindow::trimmed, [&] { trimmed = true; });
    application.window().window()->close();
    spin([&] { return trimmed; }, 30);
    closed = heapMiB();
  }
  state.counters["heap_before_MiB"] = before;
  state.counters["heap_open_MiB"] = open;
  state.counters["heap_closed_MiB"] = closed;
}
BENCHMARK(ClosedPanelMemory)->Iterations(1)->Unit(benchmark::kSecond);

void CategoryArtwork(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(app::categoryArtwork("social", panel::Appearance::Light));
}
BENCHMARK(CategoryArtwork)->Unit(benchmark::kMicrosecond);

void PlainTilePng(benchmark::State& state) {
  for (auto _ : state) {
    QImage image(app::kArtworkPixels, app::kArtworkPixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor("#2a78d6"));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    benchmark::DoNotOptimize(png);
  }
}
BENCHMARK(PlainTilePng)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_QUICK_BACKEND", "software", 0);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
