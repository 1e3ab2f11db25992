// The panel's side of every render: the month's iPhone dashboard (the 65 KB
// view model of view_write_bench) decoded into the panel's types, against
// the floor of parsing the same text with the JSON reader alone; and the
// whole render path of PanelCore (the view call, the reply read, the sorted
// bytes compared with the last ones, the decode, the publish), which has to
// stay well inside one frame (16 ms).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QString>
#include <memory>
#include <string>

#include "Panel/core/panel_core.h"
#include "Panel/model/view_model.h"
#include "Panel/theme/icon_cache.h"
#include "shared/testing/sample_view.h"
#include "shared/view/write.h"
#include "util/json.h"

namespace {

const std::string& monthText() {
  static const std::string text = shared::view::write_view_model(shared::test_support::month_view());
  return text;
}

void BM_PanelDecode_month(benchmark::State& state) {
  const std::string& text = monthText();
  for (auto _ : state) {
    auto parsed = util::json::parse(text);
    auto vm = panel::model::decodeViewModel(*parsed);
    benchmark::DoNotOptimize(vm);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}

// The floor: the same text parsed into generic JSON values, no types.
void BM_PanelDecode_month_parseFloor(benchmark::State& state) {
  const std::string& text = monthText();
  for (auto _ : state) {
    auto parsed = util::json::parse(text);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// A core that answers every event with one Render and serves the month's
// view, its texts alternating between two equal-length variants so that each
// render is a change that must be decoded and published (or the same text,
// for the unchanged path).
class MonthBridge : public panel::CoreBridge {
 public:
  explicit MonthBridge(bool changing) : changing_(changing) {
    const std::string& text = monthText();
    replies_[0] = "{\"ok\":" + text + "}";
    replies_[1] = replies_[0];
    // Another range label of the same length: a change of content.
    const auto at = replies_[1].find("January 2025");
    replies_[1].replace(at, 12, "Janvier 2025");
  }
  std::optional<std::string> send(std::string_view) override { return R"({"ok":[{"id":1,"effect":{"Render":null}}]})"; }
  std::optional<std::string> respond(std::uint32_t, std::string_view) override { return R"({"ok":[]})"; }
  std::optional<std::string> view() override {
    if (changing_) next_ ^= 1;
    return replies_[next_];
  }

 private:
  bool changing_;
  int next_ = 0;
  std::string replies_[2];
};

class NoHost : public panel::PanelHost {
 public:
  panel::HostReply get(std::string_view) override { return {404, ""}; }
  std::optional<std::string> setup() override { return std::nullopt; }
  void system(const panel::SystemRequest&) override {}
  void copy(const QString&) override {}
};

void renderPath(benchmark::State& state, bool changing) {
  panel::IconStore store;
  panel::IconCache icons{store};
  panel::PanelCore core{std::make_shared<MonthBridge>(changing), std::make_shared<NoHost>(),
                        panel::PanelCore::Options{nullptr, &icons, 1}};
  int published = 0;
  QObject::connect(&core, &panel::PanelCore::vmChanged, [&] { ++published; });
  for (auto _ : state) {
    core.dispatch(QString("Refresh"));   // the reply asks for a render...
    QCoreApplication::sendPostedEvents();  // ...which runs on the next turn
  }
  state.counters["published"] = static_cast<double>(published);
}

void BM_PanelRender_month_changed(benchmark::State& state) { renderPath(state, true); }
void BM_PanelRender_month_unchanged(benchmark::State& state) { renderPath(state, false); }

BENCHMARK(BM_PanelDecode_month)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelDecode_month_parseFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelRender_month_changed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelRender_month_unchanged)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // the render runs as a queued call
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
