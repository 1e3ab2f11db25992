// The panel's screens: from a new view model published by PanelCore to the
// first frame drawn (software renderer, offscreen), for the month's iPhone
// dashboard of view_write_bench, alternating between two months whose
// figures differ so that every publish changes what is drawn: drawn still
// (the snapshot's root, no motion) and live (the window's root, where the
// new figures start to roll under the body's spring). The floor is a frame
// drawn with nothing changed (the same window asked to draw again).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Panel/core/panel_core.h"
#include "Panel/views/qt/engine.h"
#include "Panel/views/qt/screens.h"
#include "shared/testing/sample_view.h"
#include "shared/view/write.h"

Q_IMPORT_QML_PLUGIN(Dwellbook_PanelPlugin)

namespace {

// The core's side: every event asks for a render; the view is whichever
// month the benchmark set.
class MonthBridge final : public panel::CoreBridge {
 public:
  std::string current;
  std::optional<std::string> send(std::string_view) override {
    return std::string(R"({"ok":[{"id":1,"effect":{"Render":null}}]})");
  }
  std::optional<std::string> respond(std::uint32_t, std::string_view) override { return std::string(R"({"ok":[]})"); }
  std::optional<std::string> view() override { return "{\"ok\":" + current + "}"; }
};

class NoHost final : public panel::PanelHost {
 public:
  panel::HostReply get(std::string_view) override { return {404, R"({"error":"not found"})"}; }
  std::optional<std::string> setup() override { return std::nullopt; }
  void system(const panel::SystemRequest&) override {}
  void copy(const QString&) override {}
};

std::string month(double scale) {
  auto vm = shared::test_support::month_view();
  vm.dash->hero.value = scale > 1 ? "4h 12m" : "3h 48m";
  for (auto& row : vm.dash->list.rows) row.dur = scale > 1 ? "1h 1m" : "59m";
  return shared::view::write_view_model(vm);
}

struct Panel {
  std::shared_ptr<MonthBridge> bridge = std::make_shared<MonthBridge>();
  panel::PanelCore core{bridge, std::make_shared<NoHost>()};
  // Made after the publish clock is connected, so the clock starts before
  // the screens react to the new view model.
  std::unique_ptr<panel::views::Screens> screens;
  QQuickView view;
  std::string months[2] = {month(1), month(2)};
  bool published = false;
  bool drawn = false;
  QElapsedTimer clock;
  qint64 publishedAt = 0;

  explicit Panel(panel::views::Screens::Mode mode) {
    QObject::connect(&core, &panel::PanelCore::vmChanged, [this] {
      published = true;
      publishedAt = clock.nsecsElapsed();
    });
    const bool still = mode == panel::views::Screens::Mode::Still;
    screens = std::make_unique<panel::views::Screens>(core, mode);
    panel::views::prepareEngine(*view.engine());
    view.setInitialProperties({{"screens", QVariant::fromValue(screens.get())}});
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(600, 2400);
    view.setSource(QUrl(still ? QStringLiteral("qrc:/qt/qml/Dwellbook/Panel/PanelSnapshot.qml")
                              : QStringLiteral("qrc:/qt/qml/Dwellbook/Panel/PanelView.qml")));
    view.show();
    QObject::connect(&view, &QQuickWindow::frameSwapped, [this] { drawn = true; });
    clock.start();
    bridge->current = months[0];
    core.start();
    while (!published) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    redraw();
  }

  // The month not shown now (benchmark runs repeat, so the turn is kept here).
  int shown = 0;
  qint64 publishNext() {
    shown = 1 - shown;
    return publish(shown);
  }

  // Publishes month i; returns nanoseconds from the publish to the frame.
  qint64 publish(int i) {
    bridge->current = months[i];
    published = drawn = false;
    core.dispatch(QStringLiteral("Refresh"));
    QElapsedTimer limit;
    limit.start();
    while ((!drawn || !published) && limit.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    if (!drawn || !published) std::fprintf(stderr, "no frame for month %d: published %d drawn %d, hero %s\n", i, published, drawn, qPrintable(core.vm()->dash->hero.value));
    return clock.nsecsElapsed() - publishedAt;
  }

  qint64 redraw() {
    drawn = false;
    const qint64 start = clock.nsecsElapsed();
    view.update();
    while (!drawn) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return clock.nsecsElapsed() - start;
  }
};

Panel& stillPanel() {
  static Panel p(panel::views::Screens::Mode::Still);
  return p;
}

Panel& livePanel() {
  static Panel p(panel::views::Screens::Mode::Live);
  return p;
}

void BM_PanelFrame_monthPublishToFrame(benchmark::State& state) {
  Panel& p = stillPanel();
  for (auto _ : state) state.SetIterationTime(static_cast<double>(p.publishNext()) / 1e9);
}
BENCHMARK(BM_PanelFrame_monthPublishToFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PanelFrame_monthPublishToFrameLive(benchmark::State& state) {
  Panel& p = livePanel();
  for (auto _ : state) state.SetIterationTime(static_cast<double>(p.publishNext()) / 1e9);
}
BENCHMARK(BM_PanelFrame_monthPublishToFrameLive)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor: the same window drawn again with nothing changed.
void BM_PanelFrame_redrawFloor(benchmark::State& state) {
  Panel& p = stillPanel();
  for (auto _ : state) state.SetIterationTime(static_cast<double>(p.redraw()) / 1e9);
}
BENCHMARK(BM_PanelFrame_redrawFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_QUICK_BACKEND", "software", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
