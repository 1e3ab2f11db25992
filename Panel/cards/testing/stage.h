// Test support for the cards: an offscreen window that shows items under
// the software renderer, the month's dashboard as the core's writer writes
// it and the panel decodes it, and pixel comparisons.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

#include "Panel/model/view_model.h"
#include "Panel/theme/environment.h"

namespace panel::cards::testing {

// A window of `size` whose content items are shown on a white ground.
class Stage {
 public:
  explicit Stage(QSize size = {420, 320});
  ~Stage();

  QQuickWindow& window() { return *window_; }
  PanelEnvironment& environment() { return environment_; }
  // Puts `item` into the window at (x, y), `width` wide, and shows the window.
  void show(QQuickItem& item, double width, QPointF at = {0, 0});
  // Renders the window now.
  QImage grab();

 private:
  PanelEnvironment environment_;
  std::unique_ptr<QQuickWindow> window_;
};

// The month's iPhone dashboard (shared::test_support::month_view) decoded.
const model::ViewModel& monthView();
const model::Dashboard& monthDashboard();

// The colour of the pixel that holds a point.
QColor pixelAt(const QImage& image, QPointF point);
// Whether two colours differ by at most `tolerance` in each channel.
bool near(const QColor& a, const QColor& b, int tolerance = 4);
// `top` drawn at `opacity` over `ground`.
QColor over(const QColor& top, double opacity, const QColor& ground);

}  // namespace panel::cards::testing

// Colours print as their hex names in failures.
inline void PrintTo(const QColor& c, std::ostream* os) { *os << c.name(QColor::HexArgb).toStdString(); }
