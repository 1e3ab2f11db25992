#include "Dwellbook/app/panel_window.h"

#include <malloc.h>

#include <QApplication>
#include <QCloseEvent>
#include <QMetaObject>
#include <QScreen>

#include "Dwellbook/app/panel_root.h"
#include "Dwellbook/platform/settings.h"
#include "Dwellbook/platform/settings_keys.h"
#include "Panel/core/panel_core.h"
#include "util/thread_pool.h"

namespace dwellbook::app {

namespace keys = platform::keys;

void PanelMainWindow::closeEvent(QCloseEvent* event) {
  emit closing();
  event->accept();
}

PanelWindow::PanelWindow(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), utility_(std::make_unique<util::ThreadPool>(1)) {}

PanelWindow::~PanelWindow() {
  if (window_) {
    saveFrame();
    delete window_.data();
  }
  utility_.reset();
}

bool PanelWindow::isVisible() const { return window_ && window_->isVisible(); }

void PanelWindow::create() {
  auto* window = new PanelMainWindow;
  window->setWindowTitle(QStringLiteral("Dwellbook"));
  window->setMinimumSize(kMinimumSize);
  if (services_.addMenus) services_.addMenus(*window);

  auto* native = new NativePanel(services_.panel, window);
  panel::PanelCore& core = services_.panel.core;
  // The core starts with the remembered choices before the root exists: the
  // root starts the core as it is built (a no-op after this), and a start of
  // its own would publish the core's defaults first, which the window would
  // show and keep as the user's choice.
  native->appear();
  QWidget* root = services_.makeRootView ? services_.makeRootView(core, window) : makePanelRootView(core, window);
  window->setCentralWidget(root);

  const QByteArray frame = services_.panel.settings.value(keys::kPanelFrame).toByteArray();
  if (frame.isEmpty() || !window->restoreGeometry(frame)) {
    window->resize(kContentSize);
    if (const QScreen* screen = window->screen()) {
      window->move(screen->availableGeometry().center() - window->rect().center());
    }
  }
  connect(window, &PanelMainWindow::closing, this, &PanelWindow::windowWillClose);
  window_ = window;
  nativePanel_ = native;
}

void PanelWindow::show() {
  const bool created = !window_;
  if (created) create();
  window_->show();
  window_->raise();
  window_->activateWindow();
  services_.panel.core.resume();
}

void PanelWindow::saveFrame() { services_.panel.settings.setValue(keys::kPanelFrame, window_->saveGeometry()); }

void PanelWindow::windowWillClose() {
  if (!window_) return;
  PanelMainWindow* window = window_;
  disconnect(window, &PanelMainWindow::closing, this, &PanelWindow::windowWillClose);
  saveFrame();
  // Queued before the content is dropped, so an update installs first.
  QMetaObject::invokeMethod(
      this, [this] { if (services_.runPendingInstall) services_.runPendingInstall(); }, Qt::QueuedConnection);
  services_.panel.core.release();
  QMetaObject::invokeMethod(
      this,
      [this, window = QPointer<PanelMainWindow>(window)] {
        if (!window) return;
        if (window->isVisible()) {
          // Shown again before its content went: it stays, and so does its
          // close path.
          connect(window, &PanelMainWindow::closing, this, &PanelWindow::windowWillClose);
          return;
        }
        if (window_ == window) {
          window_ = nullptr;
          nativePanel_ = nullptr;
        }
        window->deleteLater();  // its content goes with it
        if (services_.clearIcons) services_.clearIcons();
        emit closed();
      },
      Qt::QueuedConnection);

  if (trim_) trim_->cancel();
  trim_ = services_.clock.after(kTrimDelay, this, [this] {
    if (window_) return;  // opened again meanwhile
    utility_->post([this] {
      if (services_.trim) services_.trim();
      malloc_trim(0);
      QMetaObject::invokeMethod(this, [this] { emit trimmed(); }, Qt::QueuedConnection);
    });
  });
}

}  // namespace dwellbook::app
