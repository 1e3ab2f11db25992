// Test support for the screens: a PanelCore over a fake bridge (the fake
// core, which records every event text byte for byte) and a recording host,
// the Screens around it, and one QML root of the Dwellbook.Panel module in
// an offscreen window, with helpers to find items by object name and to
// click and type at them.
#pragma once

#include <QAnimationDriver>
#include <QQuickItem>
#include <QQuickView>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "Panel/core/panel_core.h"
#include "Panel/testing/fake_bridge.h"
#include "Panel/testing/recording_host.h"
#include "Panel/views/qt/screens.h"
#include "util/json.h"

namespace panel::views::testing {

// The animations' time, moved by the test alone: a loaded machine that is
// slow to draw a frame neither finishes a motion early nor lets one run on.
// Installed for the harness's life, so nothing on the screens moves unless
// the test moves it (one animation driver at a time per thread).
class SteppedTime final : public QAnimationDriver {
 public:
  SteppedTime() { install(); }
  ~SteppedTime() override { uninstall(); }
  // Moves the time on by `ms`; animations that started since the last move
  // begin at the moment before it.
  void move(int ms);
  qint64 elapsed() const override { return elapsed_; }

 protected:
  // The animations' clock counts from the moment the first of a run starts.
  void start() override {
    elapsed_ = 0;
    QAnimationDriver::start();
  }

 private:
  qint64 elapsed_ = 0;
};

struct HarnessOptions {
  Screens::Mode mode = Screens::Mode::Live;
  Platform platform = Platform::Mac;
  bool tableOpen = false;
  bool modePicker = true;
  QSize size{900, 1400};
};

class ScreensHarness {
 public:
  explicit ScreensHarness(HarnessOptions options = {});
  ~ScreensHarness();

  // Publishes a view model document (the core renders it at once).
  void show(const util::json::Value& document);
  // show(), then load("PanelView"), then forgets the events sent so far
  // (the start and the look): the usual start of a view test.
  void open(const util::json::Value& document);
  // Loads a root of the module ("PanelView", "PanelSnapshot", ...) given
  // `screens`, waits until it is exposed and laid out, and lets the motions
  // of its appearance (bars growing in) end.
  void load(const QString& root);

  // The first visible item with this object name (test failure when none).
  QQuickItem* find(const QString& objectName) const;
  QList<QQuickItem*> findAll(const QString& objectName, bool visibleOnly = true) const;
  // The first visible item with this name inside `root` (its visual children).
  QQuickItem* findIn(QQuickItem* root, const QString& objectName) const;
  // Clicks the item (at its middle unless told), scrolled into the window
  // first when it lies outside.
  void click(QQuickItem* item, QPointF at = QPointF(-1, -1));
  // Scrolls the nearest flickable above the item so the item is shown.
  void reveal(QQuickItem* item);
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Runs queued work until the scene has settled; the animations' time
  // stands still.
  void settle();
  // Runs the queued work (animations start on the next turn), moves the
  // animations' time on by `ms`, and runs what that queued (the removal of
  // what faded out).
  void step(int ms);
  // Moves the time past every motion of the screens (the longest, the
  // preparing sheet's progress, takes 0.45 s): every motion shows its end.
  void finishMotions() { step(2000); }

  // Event texts the core received since the last call (or since show()).
  std::vector<std::string> takeSent();

  // First member: installed before anything animates.
  std::unique_ptr<SteppedTime> time = std::make_unique<SteppedTime>();
  std::shared_ptr<panel::testing::FakeBridge> bridge;
  std::shared_ptr<panel::testing::RecordingHost> host;
  std::unique_ptr<PanelCore> core;
  std::unique_ptr<PanelEnvironment> env;
  std::unique_ptr<Screens> screens;
  std::unique_ptr<QQuickView> view;

 private:
  HarnessOptions options_;
  std::size_t seen_ = 0;
};

// The full view model with the preparing sheet over the dashboard (no setup
// screen, no categories screen).
util::json::Value preparingOverDashboard();

}  // namespace panel::views::testing
