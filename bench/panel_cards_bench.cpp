// One paint of the dashboard's two largest cards into an image, with the
// software rasterizer the offscreen panel uses: the month's usage chart (31
// stacked bars of four series, grid, marks, labels, average) and a heat map
// of 150 apps × 24 hours, each a repaint (a new pick, a hover) and, for the
// heat map, the first paint of a new map too. Each must stay well inside one
// frame (16 ms). The floors draw the same shapes and texts with QPainter in a
// plain loop, from positions and colours computed before the timing.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <cstdlib>
#include <string>
#include <vector>

#include "Panel/cards/card_item.h"
#include "Panel/cards/heat_geometry.h"
#include "Panel/cards/heat_map_item.h"
#include "Panel/cards/heat_shading.h"
#include "Panel/cards/usage_chart_item.h"
#include "Panel/model/view_model.h"
#include "shared/testing/sample_view.h"
#include "shared/view/write.h"
#include "util/json.h"

namespace {

using namespace panel;
using namespace panel::cards;

constexpr double kWidth = 652;  // the Mac panel's card

const model::ChartVm& monthChart() {
  static const model::ChartVm chart = [] {
    const auto parsed = util::json::parse(shared::view::write_view_model(shared::test_support::month_view()));
    return model::decodeViewModel(*parsed)->dash->chart;
  }();
  return chart;
}

// 150 apps without icons (their badges are drawn) under a total row, 24
// hourly cells each, shades spread over the whole ramp, a tip per cell.
const model::Dist& bigDist() {
  static const model::Dist dist = [] {
    model::Dist d;
    d.peakHeader = "Total · peak";
    auto row = [](QString label, int seed) {
      model::DistRow r;
      r.label = std::move(label);
      r.sum = "12h 40m";
      r.peak = "21:00";
      for (int h = 0; h < 24; ++h) {
        r.cells.push_back({double((h * 7 + seed * 13) % 101), {"21:00–22:00", "40m in total", {{"Mail", "20m"}}}});
      }
      return r;
    };
    d.total = row("All", 0);
    for (int i = 0; i < 150; ++i) d.rows.push_back(row(QStringLiteral("Example App %1").arg(i), i + 1));
    return d;
  }();
  return dist;
}

// Holds an item in a window that is never shown: it counts as appeared, so
// the bars stand at their full heights.
template <class Item>
struct Placed {
  QQuickWindow window;
  Item item;
  Placed() {
    item.setParentItem(window.contentItem());
  }
};

void BM_PaintUsageChart_month(benchmark::State& state) {
  Placed<UsageChartItem> placed;
  placed.item.setChart(monthChart());
  placed.item.setSize(QSizeF(kWidth, placed.item.implicitHeight()));
  QImage image(QSize(int(kWidth), 200), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    placed.item.paint(&painter);
  }
}

// The floor: the same 31 × 4 bar parts, 5 grid lines, 5 marks and 31 + 5 + 4
// texts, drawn from precomputed rectangles and points.
void BM_PaintUsageChart_month_floor(benchmark::State& state) {
  const model::ChartVm& chart = monthChart();
  const UsageChartFrame f = usageChartFrame(kWidth, int(chart.bars.size()), chart.week, chart.yMax, Platform::Mac);
  struct Part {
    QRectF rect;
    QColor color;
  };
  std::vector<Part> parts;
  for (int i = 0; i < chart.bars.size(); ++i) {
    for (const BarPart& p : barShape(f, i, chart.bars[i].parts, chart.bars[i].dim, 1).parts) {
      parts.push_back({p.rect, hexColor(chart.keys.value(p.key).color).resolve(Appearance::Light)});
    }
  }
  std::vector<std::pair<QPointF, QString>> texts;
  for (int i = 0; i < chart.bars.size(); ++i) texts.push_back({QPointF(i * f.slot, 181), *chart.bars[i].label});
  for (const model::Tick& t : chart.ticks) texts.push_back({QPointF(kWidth - 30, f.y(t.v)), t.label});
  for (const model::Mark& m : *chart.marks) texts.push_back({QPointF(m.at * f.slot, 181), *m.label});
  const QFont font = cardFont(14);
  QImage image(QSize(int(kWidth), 200), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0xD1D1D6));
    for (const model::Tick& t : chart.ticks) painter.drawLine(QPointF(0, f.y(t.v)), QPointF(kWidth, f.y(t.v)));
    for (const model::Mark& m : *chart.marks) painter.drawLine(QPointF(m.at * f.slot, 8), QPointF(m.at * f.slot, 196));
    for (const Part& p : parts) painter.fillRect(p.rect, p.color);
    painter.setFont(font);
    painter.setPen(QColor(0x8E8E93));
    for (const auto& [at, text] : texts) painter.drawText(at + QPointF(0, 14), text);
  }
}

void BM_PaintHeatMap_150x24(benchmark::State& state) {
  Placed<HeatMapItem> placed;
  placed.item.setDist(bigDist());
  placed.item.setSize(QSizeF(kWidth, placed.item.implicitHeight()));
  QImage image(placed.item.size().toSize(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    placed.item.paint(&painter);
  }
  state.counters["height"] = placed.item.height();
}

// The first paint of a new heat map: its texts laid out and its cell images
// rendered before they are drawn.
void BM_PaintHeatMap_150x24_first(benchmark::State& state) {
  QImage image;
  for (auto _ : state) {
    Placed<HeatMapItem> placed;
    placed.item.setDist(bigDist());
    placed.item.setSize(QSizeF(kWidth, placed.item.implicitHeight()));
    if (image.isNull()) image = QImage(placed.item.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    placed.item.paint(&painter);
  }
}

// The floor: the same 151 × 24 rounded cells in their shades and three texts
// a row, drawn from precomputed rectangles, colours and points.
void BM_PaintHeatMap_150x24_floor(benchmark::State& state) {
  const model::Dist& dist = bigDist();
  const HeatGridLayout g = heatGridLayout(dist, kWidth, Platform::Mac, 14, heatRightTextWidth(dist, Platform::Mac));
  const ShadePalette shades = shadePalette(Appearance::Light);
  struct Cell {
    QRectF rect;
    QColor color;
  };
  std::vector<Cell> cells;
  std::vector<std::pair<QPointF, QString>> texts;
  const auto rows = heatRows(dist);
  for (int i = 0; i < rows.size(); ++i) {
    const QRectF& strip = g.rows[i].strip;
    for (int c = 0; c < rows[i]->cells.size(); ++c) {
      cells.push_back({heatCellRect(c, 24, strip.width(), strip.height(), g.gap).translated(strip.topLeft()),
                       shadeColor(shades, rows[i]->cells[c].shade)});
    }
    texts.push_back({g.rows[i].label.bottomLeft(), rows[i]->label});
    texts.push_back({g.rows[i].right.bottomLeft(), rows[i]->sum});
    texts.push_back({g.rows[i].right.bottomLeft() + QPointF(60, 0), rows[i]->peak});
  }
  const QFont font = cardFont(12);
  QImage image(QSize(int(kWidth), int(g.height)), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const Cell& c : cells) {
      painter.setBrush(c.color);
      painter.drawRoundedRect(c.rect, g.radius, g.radius);
    }
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (const auto& [at, text] : texts) painter.drawText(at, text);
  }
}

}  // namespace

BENCHMARK(BM_PaintUsageChart_month)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintUsageChart_month_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintHeatMap_150x24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintHeatMap_150x24_first)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintHeatMap_150x24_floor)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_QUICK_BACKEND", "software", 0);
  QGuiApplication app(argc, argv);  // fonts and painted items need one
  ::benchmark::Initialize(&argc, argv);
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}
