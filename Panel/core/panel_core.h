// PanelCore: the one object through which the panel talks to the app core.
// The screens hand it events; it writes them as JSON for the core, carries
// out the effects the core answers with (render, data, timer, system,
// clipboard), answers each, fetches and decodes the view model when the core
// asks for a render, and publishes it as `vm` with a change signal.
//
// One exists per process. Everything runs on the main thread except the data
// requests, each of which runs the data adapter on a worker and comes back to
// the main thread before the core is answered; the bridge is therefore never
// called from two threads. Its owner drives the lifecycle: release() when the
// panel is hidden, resume() when shown again, refresh() after a collection
// found new data, historyChanged() after a restore, recheck() when the setup
// facts may have changed.
#pragma once

#include <QObject>
#include <QVariant>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Panel/core/clock.h"
#include "Panel/core/protocols.h"
#include "Panel/model/view_model.h"
#include "util/json.h"
#include "util/thread_pool.h"

namespace panel {

class IconCache;

class PanelCore : public QObject {
  Q_OBJECT
  // Whether a view model is held; the screens read vm() when it changes.
  Q_PROPERTY(bool hasViewModel READ hasViewModel NOTIFY vmChanged)

 public:
  struct Options {
    Clock* clock = nullptr;        // none: the system clock
    IconCache* icons = nullptr;    // none: IconCache::shared()
    std::size_t dataWorkers = 4;   // data requests that may run at the same time
  };

  // Stores both protocols; nothing is sent until start().
  PanelCore(std::shared_ptr<CoreBridge> bridge, std::shared_ptr<PanelHost> host, Options options,
            QObject* parent = nullptr);
  PanelCore(std::shared_ptr<CoreBridge> bridge, std::shared_ptr<PanelHost> host, QObject* parent = nullptr)
      : PanelCore(std::move(bridge), std::move(host), Options{}, parent) {}
  // Waits for data requests still running; their answers are dropped.
  ~PanelCore() override;

  // The current view model, or none; every assignment emits vmChanged().
  std::shared_ptr<const model::ViewModel> vm() const { return vm_; }
  bool hasViewModel() const { return vm_ != nullptr; }
  // The shell's services, handed to the views for icons.
  const std::shared_ptr<PanelHost>& host() const { return host_; }
  bool wantFocused() const { return wantFocused_; }

  // Sends {"Start": {"tz", "locale": "en", "now_ms"}} on the first call only.
  void start();
  // Sends one event from a screen or the application: a text ("Prev") or a
  // one-entry map {name: payload}. No guard: it sends in every state. An
  // event JSON cannot carry is dropped.
  Q_INVOKABLE void dispatch(const QVariant& event);
  // Sets whether the panel counts as focused, then reports it to the core
  // once a view model is held ({"SetFocused": bool}).
  Q_INVOKABLE void setFocused(bool focused);
  // Reports a changed focus; before the first view model nothing is sent and
  // the latest value follows right after the first successful render.
  void syncFocus();

  void historyChanged();  // "HistoryChanged" while a view model is held
  void refresh();         // "Refresh" while not paused and a view model is held
  // Lets icons known to be missing be asked for again, then "MetaChanged"
  // while a view model is held.
  void metaChanged();
  void recheck();  // {"SetupAction": "recheck"} while a view model is held

  // Holds timer answers back and stops refresh().
  void pause();
  // Pauses; when a view model is held, sends "Release" and drops the view
  // model and the last view text, so renders do nothing until resume().
  void release();
  // When paused: answers the timers that fired meanwhile, in firing order,
  // then sends "Refresh" when a view model is held or it was released.
  void resume();

  // Calls `done` on the main thread once every data request the core asked
  // for is answered and no render is queued, or about when `limit` has passed,
  // whichever comes first. A limit of zero or less calls it at once.
  void settled(std::chrono::nanoseconds limit, std::function<void()> done);

 signals:
  void vmChanged();

 private:
  struct Waiter {
    std::chrono::nanoseconds deadline;
    std::function<void()> done;
  };

  void sendEvent(const QVariant& event);
  void perform(const util::json::Value& effects);
  void performItem(std::uint32_t id, const util::json::Value& effect);
  void respond(std::uint32_t id, const util::json::Value& output);
  void scheduleRender();
  void render();
  void startData(std::uint32_t id, std::string request);
  void finishData(std::uint32_t id, util::json::Value result);
  void timerFired(std::uint32_t id);
  void setViewModel(std::shared_ptr<const model::ViewModel> vm);

  bool quiet() const { return loading_ == 0 && !renderPending_; }
  void wakeSettled();
  void checkWaiter(std::shared_ptr<Waiter> waiter);
  void armWakeUp(std::chrono::nanoseconds deadline);

  std::shared_ptr<CoreBridge> bridge_;
  std::shared_ptr<PanelHost> host_;
  Clock& clock_;
  IconCache& icons_;

  std::shared_ptr<const model::ViewModel> vm_;
  bool started_ = false;
  bool wantFocused_ = false;
  bool sentFocused_ = false;
  bool released_ = false;
  bool paused_ = false;
  std::vector<std::uint32_t> waitingTimers_;
  int loading_ = 0;
  std::vector<std::shared_ptr<Waiter>> settledWaiters_;
  bool renderPending_ = false;
  std::optional<std::string> lastViewData_;

  // Last member: destroyed first, so it finishes running requests while the
  // object is still whole.
  util::ThreadPool dataWorkers_;
};

}  // namespace panel
