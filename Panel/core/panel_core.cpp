#include "Panel/core/panel_core.h"

#include <QPointer>
#include <QVariantMap>
#include <algorithm>

#include "Panel/core/data_adapter.h"
#include "Panel/core/event_json.h"
#include "Panel/core/main_thread.h"
#include "Panel/core/panel_log.h"
#include "Panel/theme/icon_cache.h"
#include "util/saturating.h"

namespace panel {

using util::json::Object;
using util::json::Value;

PanelCore::PanelCore(std::shared_ptr<CoreBridge> bridge, std::shared_ptr<PanelHost> host, Options options,
                     QObject* parent)
    : QObject(parent),
      bridge_(std::move(bridge)),
      host_(std::move(host)),
      clock_(options.clock ? *options.clock : systemClock()),
      icons_(options.icons ? *options.icons : IconCache::shared()),
      laneBytes_(options.laneBytes),
      dataWorkers_(std::max<std::size_t>(1, options.dataWorkers)) {}

PanelCore::~PanelCore() = default;

struct PanelCore::FetchedView {
  // The view written again with sorted keys, so that only a change of
  // content counts, not another key order; none when the reply held none.
  std::shared_ptr<const std::string> bytes;
  // None when the bytes equal those the fetch was told were shown.
  std::optional<std::expected<model::ViewModel, model::DecodeError>> decoded;
};

void PanelCore::start() {
  if (started_) return;
  started_ = true;
  sendEvent(QVariantMap{
      {"Start", QVariantMap{{"tz", clock_.timeZoneId()}, {"locale", "en"}, {"now_ms", clock_.nowMs()}}}});
}

void PanelCore::dispatch(const QVariant& event) { sendEvent(event); }

void PanelCore::setFocused(bool focused) {
  wantFocused_ = focused;
  syncFocus();
}

void PanelCore::syncFocus() {
  if (!vm_ || wantFocused_ == sentFocused_) return;
  sentFocused_ = wantFocused_;
  sendEvent(QVariantMap{{"SetFocused", sentFocused_}});
}

void PanelCore::historyChanged() {
  if (vm_) sendEvent(QString("HistoryChanged"));
}

void PanelCore::refresh() {
  if (!paused_ && vm_) sendEvent(QString("Refresh"));
}

void PanelCore::metaChanged() {
  icons_.resetMissing();  // queued on the cache's own thread; not waited for
  if (vm_) sendEvent(QString("MetaChanged"));
}

void PanelCore::recheck() {
  if (vm_) sendEvent(QVariantMap{{"SetupAction", "recheck"}});
}

void PanelCore::pause() { paused_ = true; }

void PanelCore::release() {
  paused_ = true;
  if (!vm_) return;
  released_ = true;
  sendEvent(QString("Release"));
  setViewModel(nullptr);
  lastViewData_ = nullptr;
}

void PanelCore::resume() {
  if (!paused_) return;
  paused_ = false;
  std::vector<std::uint32_t> fired;
  fired.swap(waitingTimers_);
  for (std::uint32_t id : fired) respond(id, Object{{"now_ms", clock_.nowMs()}});
  if (vm_ || released_) sendEvent(QString("Refresh"));
  released_ = false;
}

void PanelCore::sendEvent(const QVariant& event) {
  std::optional<std::string> text = writeEvent(event);
  if (!text) return;
  callBridge([this, text = std::move(*text)](CoreBridge& bridge) -> Done {
    return [this, reply = bridge.send(text)] { carryOut(reply); };
  });
}

void PanelCore::respond(std::uint32_t id, const Value& output) {
  callBridge([this, id, text = util::json::write(output)](CoreBridge& bridge) -> Done {
    return [this, reply = bridge.respond(id, text)] { carryOut(reply); };
  });
}

void PanelCore::carryOut(const std::optional<std::string>& reply) {
  if (std::optional<Value> effects = decodeReply(reply)) perform(*effects);
}

void PanelCore::callBridge(BridgeCall call, bool onLane) {
  if (laneBusy_ || !laneQueue_.empty()) {
    laneQueue_.push_back(std::move(call));
  } else if (onLane || largeEvents_) {
    runOnLane(std::move(call));
  } else {
    call(*bridge_)();
  }
}

void PanelCore::runOnLane(BridgeCall call) {
  laneBusy_ = true;
  QPointer<QObject> guard(this);
  lane_.post([this, guard, bridge = bridge_, call = std::move(call)]() mutable {
    auto done = std::make_shared<Done>(call(*bridge));
    runOnMainThread(guard, [this, done] {
      // Calls the reply makes go to the back of the queue: those waiting
      // were made before them.
      (*done)();
      laneBusy_ = false;
      if (!laneQueue_.empty()) {
        BridgeCall next = std::move(laneQueue_.front());
        laneQueue_.pop_front();
        runOnLane(std::move(next));
      }
      wakeSettled();
    });
  });
}

void PanelCore::perform(const Value& effects) {
  if (!effects.is_array()) return;
  const util::json::Array& items = effects.as_array();
  // One element that is not an object voids the whole list.
  if (!std::all_of(items.begin(), items.end(), [](const Value& item) { return item.is_object(); })) return;
  for (const Value& item : items) {
    const Value* id = item.find("id");
    const Value* effect = item.find("effect");
    if (id == nullptr || effect == nullptr || !effect->is_object()) continue;
    std::optional<std::uint64_t> number = id->is_integer() ? id->as_uint64() : std::nullopt;
    if (!number || *number > 0xFFFFFFFFu) continue;
    // Answers run depth first: the effects of an answer's reply are carried
    // out completely before the next item of this list.
    performItem(static_cast<std::uint32_t>(*number), *effect);
  }
}

void PanelCore::performItem(std::uint32_t id, const Value& effect) {
  if (effect.find("Render") != nullptr) {
    scheduleRender();  // never answered
    return;
  }
  if (const Value* data = effect.find("Data"); data && data->is_object()) {
    startData(id, util::json::write(*data));
    return;
  }
  if (const Value* timer = effect.find("Timer"); timer && timer->is_object()) {
    const Value* ms = timer->find("ms");
    const double delay = ms && ms->is_number() ? ms->as_double() : 0.0;
    // A negative delay fires at once; an absurd one as late as the clock goes.
    const auto ns = std::chrono::nanoseconds(std::max<std::int64_t>(0, util::saturating_i64(delay * 1e6)));
    clock_.after(ns, this, [this, id] { timerFired(id); });
    return;
  }
  if (const Value* system = effect.find("System"); system && system->is_object()) {
    const Value* kind = system->find("kind");
    const std::string name = kind && kind->is_string() ? kind->as_string() : std::string();
    if (name == "openSettings") {
      const Value* pane = system->find("pane");
      host_->system(OpenSettings{pane && pane->is_string() ? QString::fromStdString(pane->as_string()) : QString()});
    } else if (name == "relaunch") {
      host_->system(Relaunch{});
    } else if (name == "loginItem") {
      const Value* on = system->find("on");
      host_->system(LoginItem{on && on->is_bool() ? on->as_bool() : true});
    } else if (name == "restartSync") {
      host_->system(RestartSync{});
    }
    respond(id, Object{{"ok", true}});
    return;
  }
  if (const Value* clipboard = effect.find("Clipboard"); clipboard && clipboard->is_object()) {
    if (const Value* text = clipboard->find("text"); text && text->is_string()) {
      host_->copy(QString::fromStdString(text->as_string()));
    }
    respond(id, Object{{"ok", true}, {"error", nullptr}});
  }
}

void PanelCore::scheduleRender() {
  // Renders coalesce: a burst of Render effects costs one view fetch.
  if (renderPending_) return;
  renderPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        renderPending_ = false;
        render();
        wakeSettled();
      },
      Qt::QueuedConnection);
}

void PanelCore::render() {
  if (released_) return;
  // The bytes shown when the fetch is asked for; a view equal to them is not
  // decoded (publish() looks again at what is shown by then).
  std::shared_ptr<const std::string> shown = vm_ ? lastViewData_ : nullptr;
  callBridge([this, shown = std::move(shown)](CoreBridge& bridge) -> Done {
    FetchedView view;
    std::optional<Value> result = decodeReply(bridge.view());
    if (result && (result->is_object() || result->is_array())) {
      auto bytes = std::make_shared<const std::string>(util::json::write(*result));
      if (!shown || *shown != *bytes) view.decoded = model::decodeViewModel(*result);
      view.bytes = std::move(bytes);
    }
    return [this, view = std::move(view)]() mutable { publish(std::move(view)); };
  });
}

void PanelCore::publish(FetchedView view) {
  // Released meanwhile: nothing is shown until the next render after resume.
  if (released_ || !view.bytes) return;
  if (vm_ && lastViewData_ && *lastViewData_ == *view.bytes) return;
  if (!view.decoded) view.decoded = model::decodeViewModel(*util::json::parse(*view.bytes));
  if (!*view.decoded) {
    // The old model stays; lastViewData_ is left alone, so the next render
    // tries the same text again.
    qCCritical(panelLog, "view model: %s", qUtf8Printable(view.decoded->error().message));
    return;
  }
  setViewModel(std::make_shared<const model::ViewModel>(std::move(**view.decoded)));
  lastViewData_ = std::move(view.bytes);
  if (wantFocused_ != sentFocused_) QMetaObject::invokeMethod(this, [this] { syncFocus(); }, Qt::QueuedConnection);
}

void PanelCore::setViewModel(std::shared_ptr<const model::ViewModel> vm) {
  vm_ = std::move(vm);
  emit vmChanged();
}

void PanelCore::startData(std::uint32_t id, std::string request) {
  ++loading_;
  QPointer<QObject> guard(this);
  dataWorkers_.post([this, guard, host = host_, id, request = std::move(request)]() mutable {
    auto answer = std::make_shared<DataAdapter::Answer>(DataAdapter::answer(request, *host));
    runOnMainThread(guard, [this, id, answer] { finishData(id, std::move(*answer)); });
  });
}

void PanelCore::finishData(std::uint32_t id, DataAdapter::Answer answer) {
  if (answer.events) {
    const bool large = answer.events->size() >= laneBytes_;
    // The core's every step over them is slow too (a view of all time on
    // years of history takes tens of milliseconds to build).
    largeEvents_ = large;
    callBridge(
        [this, id, nowMs = clock_.nowMs(), events = std::move(*answer.events)](CoreBridge& bridge) mutable -> Done {
          return [this, reply = bridge.respondEvents(id, nowMs, std::move(events))] { carryOut(reply); };
        },
        large);
  } else {
    Object output;
    output.emplace("now_ms", clock_.nowMs());
    output.emplace("result", std::move(answer.result));
    respond(id, output);
  }
  --loading_;
  wakeSettled();
}

void PanelCore::timerFired(std::uint32_t id) {
  if (paused_) {
    waitingTimers_.push_back(id);
    return;
  }
  respond(id, Object{{"now_ms", clock_.nowMs()}});
}

void PanelCore::settled(std::chrono::nanoseconds limit, std::function<void()> done) {
  const auto now = clock_.sinceBoot();
  // A limit past the end of the clock waits as long as the clock goes.
  const auto deadline = limit > std::chrono::nanoseconds::max() - now ? std::chrono::nanoseconds::max() : now + limit;
  auto waiter = std::make_shared<Waiter>(Waiter{deadline, std::move(done)});
  armWakeUp(waiter->deadline);
  checkWaiter(std::move(waiter));
}

void PanelCore::armWakeUp(std::chrono::nanoseconds deadline) {
  clock_.after(deadline - clock_.sinceBoot(), this, [this, deadline] {
    // A timer may round its delay; never wake before the deadline.
    if (clock_.sinceBoot() < deadline) {
      armWakeUp(deadline);
      return;
    }
    // Resumes every waiter, also those of other calls: each looks at its own
    // deadline again and waits on when that has not passed.
    std::vector<std::shared_ptr<Waiter>> waiters;
    waiters.swap(settledWaiters_);
    for (auto& w : waiters) checkWaiter(std::move(w));
  });
}

void PanelCore::checkWaiter(std::shared_ptr<Waiter> waiter) {
  if (clock_.sinceBoot() >= waiter->deadline) {
    waiter->done();
    return;
  }
  // One turn of the main queue first, so that a render or a data answer
  // already queued runs before quiet is judged.
  QMetaObject::invokeMethod(
      this,
      [this, waiter = std::move(waiter)]() mutable {
        // The deadline may have passed during the turn, and with it this
        // call's own wake-up, which found the waiter out of the list: a
        // waiter put back now would wait until quiet, past its limit.
        if (quiet() || clock_.sinceBoot() >= waiter->deadline) waiter->done();
        else settledWaiters_.push_back(std::move(waiter));
      },
      Qt::QueuedConnection);
}

void PanelCore::wakeSettled() {
  if (!quiet()) return;
  std::vector<std::shared_ptr<Waiter>> waiters;
  waiters.swap(settledWaiters_);
  for (auto& w : waiters) checkWaiter(std::move(w));
}

}  // namespace panel
