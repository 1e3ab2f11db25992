// PanelCore: the one object through which the panel talks to the app core.
// The screens hand it events; it writes them as JSON for the core, carries
// out the effects the core answers with (render, data, timer, system,
// clipboard), answers each, fetches and decodes the view model when the core
// asks for a render, and publishes it as `vm` with a change signal.
//
// One exists per process. The data requests run the data adapter on workers
// and come back to the main thread before the core is answered. The bridge's
// calls take turns on one lane: on the main thread while the lane is free,
// except a data answer of Options::laneBytes or more (all time on a few
// years of history), which the core reads and answers on the lane's worker
// while the main thread goes on turning its event loop; the calls made
// meanwhile (events, answers, view fetches) wait in order and then run on
// that worker too, each reply carried out on the main thread before the next
// call starts, and a view fetched there is decoded there as well. The bridge
// is therefore never called from two threads at once, and the core sees the
// calls in the order they were made. Its owner drives the lifecycle: release() when the
// panel is hidden, resume() when shown again, refresh() after a collection
// found new data, historyChanged() after a restore, recheck() when the setup
// facts may have changed.
#pragma once

#include <QObject>
#include <QVariant>
#include <chrono>
#include <deque>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Panel/core/clock.h"
#include "Panel/core/data_adapter.h"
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
    // Data answers this large (the host's bytes) or larger are read by the
    // core on the lane's worker instead of the main thread.
    std::size_t laneBytes = std::size_t{1} << 20;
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

  // One call of the bridge: runs wherever the lane runs it and returns what
  // the main thread then does with the reply.
  using Done = std::move_only_function<void()>;
  using BridgeCall = std::move_only_function<Done(CoreBridge&)>;
  // A view fetched and read, decoded unless it equals the last one.
  struct FetchedView;

  void sendEvent(const QVariant& event);
  // Runs `call` now on the main thread when the lane is free and `onLane` is
  // not asked for; else queues it behind the calls waiting for the lane.
  void callBridge(BridgeCall call, bool onLane = false);
  void runOnLane(BridgeCall call);
  void carryOut(const std::optional<std::string>& reply);
  void perform(const util::json::Value& effects);
  void performItem(std::uint32_t id, const util::json::Value& effect);
  void respond(std::uint32_t id, const util::json::Value& output);
  void scheduleRender();
  void render();
  void publish(FetchedView view);
  void startData(std::uint32_t id, std::string request);
  void finishData(std::uint32_t id, DataAdapter::Answer answer);
  void timerFired(std::uint32_t id);
  void setViewModel(std::shared_ptr<const model::ViewModel> vm);

  bool quiet() const { return loading_ == 0 && !renderPending_ && !laneBusy_ && laneQueue_.empty(); }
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
  std::shared_ptr<const std::string> lastViewData_;
  std::size_t laneBytes_;
  // The events last handed to the core were laneBytes or more: every call
  // runs on the lane's worker until smaller ones come.
  bool largeEvents_ = false;
  // A call runs on the lane's worker, or its reply waits to be carried out.
  bool laneBusy_ = false;
  std::deque<BridgeCall> laneQueue_;

  // Last members: destroyed first, so they finish running requests and
  // calls while the object is still whole.
  util::ThreadPool dataWorkers_;
  util::ThreadPool lane_{1};
};

}  // namespace panel
