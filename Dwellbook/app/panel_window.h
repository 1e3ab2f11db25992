// PanelWindow: the application's one window, which holds the panel. It is
// made when first shown, with its size and last frame, and on close it gives
// back what the panel held (view model, views, icon images), runs an update
// installation held back while it was visible, and 5 s later (unless it was
// opened again) lets the kit's database and the allocator return memory: the
// application spends most of its life without a window.
//
// Main thread.
#pragma once

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <chrono>
#include <functional>
#include <memory>

#include "Dwellbook/app/native_panel.h"
#include "Dwellbook/platform/clock.h"

namespace util {
class ThreadPool;
}
namespace panel {
class PanelCore;
}
namespace dwellbook::platform {
class Settings;
}

namespace dwellbook::app {

// The window itself: reports a close before it happens.
class PanelMainWindow final : public QMainWindow {
  Q_OBJECT
 public:
  using QMainWindow::QMainWindow;

 signals:
  void closing();

 protected:
  void closeEvent(QCloseEvent* event) override;
};

class PanelWindow final : public QObject {
  Q_OBJECT
 public:
  static constexpr QSize kContentSize{760, 900};
  static constexpr QSize kMinimumSize{520, 560};
  static constexpr std::chrono::seconds kTrimDelay{5};

  struct Services {
    NativePanel::Services panel;
    platform::Clock& clock;
    // Runs an update installation held back while the window was visible.
    std::function<void()> runPendingInstall;
    // Empties the panel's icon images.
    std::function<void()> clearIcons;
    // Gives memory back; runs off the main thread.
    std::function<void()> trim;
    // Adds the menu bar to a new window.
    std::function<void(QMainWindow&)> addMenus;
    // The root view of a new window; none: the panel's root view.
    std::function<QWidget*(panel::PanelCore&, QWidget* parent)> makeRootView;
  };

  explicit PanelWindow(Services services, QObject* parent = nullptr);
  // Keeps the frame of a window still open.
  ~PanelWindow() override;

  // Makes the window when there is none, brings it to the front and lets the
  // panel core run again (timers that fired meanwhile, then a refresh).
  void show();
  // The window exists and is visible.
  bool isVisible() const;
  // The window, or null while there is none.
  PanelMainWindow* window() const { return window_; }
  // The content of the window shown now, or null.
  NativePanel* nativePanel() const { return nativePanel_; }
  bool hasPendingTrim() const { return trim_ != nullptr && trim_->isActive(); }

 signals:
  // The window was closed and its content dropped.
  void closed();
  // A trim ran (off the main thread; emitted on the main thread afterwards).
  void trimmed();

 private:
  void create();
  void windowWillClose();
  void saveFrame();

  Services services_;
  QPointer<PanelMainWindow> window_;
  QPointer<NativePanel> nativePanel_;
  std::unique_ptr<platform::Timer> trim_;
  // Last: finishes a trim under way while the object is whole.
  std::unique_ptr<util::ThreadPool> utility_;
};

}  // namespace dwellbook::app
