// The app-core framework: keeps the model, runs the update function and the
// view builder, runs the tasks the update function starts, numbers every
// request for the shell and resumes the waiting task or request when the
// shell's answer arrives.
//
// `App` supplies the logic:
//   struct App {
//     using Event = ...;  using Model = ...;   // Model default-constructs to its start state
//     Command<Event> update(Event event, Model& model);
//     ViewModel view(const Model& model) const;
//   };
//
// All work of one handle() or resolve() call happens inside it, on the calling
// thread: the command's requests are issued in order, tasks run until they
// wait for an answer, and every event a task or an answered request sends
// back goes through update again before the call returns.
//
// Thread safety: handle() and resolve() may be called from several threads;
// they take turns (one runs tasks at a time). The model sits behind a
// reader-writer lock held for writing only while update runs, so view() never
// sees half an update. The pending requests have a mutex of their own.
#pragma once

#include <concepts>
#include <cstdint>
#include <deque>
#include <expected>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "shared/app/command.h"
#include "shared/app/effect.h"
#include "shared/app/effect_output.h"
#include "shared/app/pending_requests.h"
#include "shared/app/task.h"

namespace shared::app {

template <class App>
concept AppLogic = requires(App& app, const App& capp, typename App::Event event, typename App::Model& model,
                            const typename App::Model& cmodel) {
  { app.update(std::move(event), model) } -> std::same_as<Command<typename App::Event>>;
  capp.view(cmodel);
  requires std::default_initializable<typename App::Model>;
};

template <AppLogic App>
class Core final : private TaskHost {
 public:
  using Event = typename App::Event;
  using Model = typename App::Model;
  using ViewModel = decltype(std::declval<const App&>().view(std::declval<const Model&>()));

  // A core with the model's defaults, no tasks, no pending request, ids from 0.
  explicit Core(App app = App()) : app_(std::move(app)) {}
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  // Tasks still waiting for answers end with the core.
  ~Core() {
    for (void* address : tasks_) TaskHandle::from_address(address).destroy();
  }

  // Runs the update function with `event` and everything that follows from
  // it; returns the requests made, numbered, in the order made.
  std::vector<EffectRequest> handle(Event event) {
    std::lock_guard turn(run_mutex_);
    Collect collect(*this);
    events_.push_back(std::move(event));
    drain();
    return collect.take();
  }

  // Hands the shell's answer to request `id` to whoever waits for it and runs
  // what follows; returns the further requests. Fails when `id` is not
  // pending (nothing changes) or when `answer` does not read as the answer
  // record of the request's effect (the request is used up all the same).
  // `owner`, when given, holds `answer` and may give it up to the answer read.
  std::expected<std::vector<EffectRequest>, ResolveError> resolve(std::uint32_t id, std::string_view answer,
                                                                  std::string* owner = nullptr) {
    std::lock_guard turn(run_mutex_);
    auto entry = pending_.take(id);
    if (!entry) return std::unexpected(ResolveError{ResolveError::Kind::kNotFound, id, {}});
    auto output = read_effect_output(entry->kind, answer, owner);
    if (!output) return std::unexpected(ResolveError{ResolveError::Kind::kBadOutput, id, std::move(output).error()});
    Collect collect(*this);
    entry->deliver(std::move(*output));
    drain();
    return collect.take();
  }

  // The view model of the current model, built under the read lock.
  ViewModel view() const {
    std::shared_lock lock(model_mutex_);
    return app_.view(model_);
  }

  // Calls `read(model)` under the read lock (for shells' checks and tests).
  template <class Read>
  decltype(auto) inspect(Read&& read) const {
    std::shared_lock lock(model_mutex_);
    return std::forward<Read>(read)(model_);
  }

  // How many requests wait for an answer.
  std::size_t pending_count() const { return pending_.size(); }
  // How many tasks wait for answers.
  std::size_t waiting_tasks() const {
    std::lock_guard turn(run_mutex_);
    return tasks_.size();
  }

  // Moves the id counter, so tests can reach the wrap-around.
  void set_next_id_for_testing(std::uint32_t next) { pending_.set_next_id_for_testing(next); }

 private:
  using TaskHandle = typename Task<Event>::Handle;
  using Item = typename Command<Event>::Item;

  // Points issue() at the request list of the running call.
  class Collect {
   public:
    explicit Collect(Core& core) : core_(core) { core_.out_ = &requests_; }
    ~Collect() { core_.out_ = nullptr; }
    std::vector<EffectRequest> take() { return std::move(requests_); }

   private:
    Core& core_;
    std::vector<EffectRequest> requests_;
  };

  void issue(EffectFfi effect, Deliver deliver) override {
    EffectKind kind = kind_of(effect);
    std::uint32_t id = pending_.add(kind, std::move(deliver));
    out_->push_back(EffectRequest{id, std::move(effect)});
  }

  void wake(std::coroutine_handle<> task) override { ready_.push_back(task.address()); }

  // Runs ready tasks and queued events until nothing can go on.
  void drain() {
    for (;;) {
      if (!ready_.empty()) {
        void* address = ready_.front();
        ready_.pop_front();
        resume(TaskHandle::from_address(address));
        continue;
      }
      if (!events_.empty()) {
        Event event = std::move(events_.front());
        events_.pop_front();
        Command<Event> command;
        {
          std::unique_lock lock(model_mutex_);
          command = app_.update(std::move(event), model_);
        }
        start(std::move(command).take());
        continue;
      }
      return;
    }
  }

  // Issues the command's items in order; a task runs until it first waits.
  void start(std::vector<Item> items) {
    for (auto& item : items) {
      if (auto* request = std::get_if<typename Command<Event>::Request>(&item)) {
        Deliver deliver;
        if (request->to_event) {
          deliver = [this, to_event = std::move(request->to_event)](EffectOutput&& out) {
            events_.push_back(to_event(std::move(out)));
          };
        }
        issue(std::move(request->effect), std::move(deliver));
      } else {
        TaskHandle task = std::get<typename Command<Event>::Spawn>(item).task.release();
        task.promise().host = this;
        tasks_.insert(task.address());
        resume(task);
      }
    }
  }

  void resume(TaskHandle task) {
    task.resume();
    if (!task.done()) return;
    auto& promise = task.promise();
    std::exception_ptr error = promise.error;
    std::optional<Event> result = std::move(promise.result);
    tasks_.erase(task.address());
    task.destroy();
    if (error) std::rethrow_exception(error);
    if (result) events_.push_back(std::move(*result));
  }

  App app_;
  mutable std::shared_mutex model_mutex_;
  Model model_{};

  // The executor, guarded by run_mutex_: one call runs tasks at a time.
  mutable std::mutex run_mutex_;
  std::unordered_set<void*> tasks_;   // frames of tasks not yet ended
  std::deque<void*> ready_;           // tasks whose answers are all in
  std::deque<Event> events_;          // events waiting for the update function
  std::vector<EffectRequest>* out_ = nullptr;

  PendingRequests pending_;
};

}  // namespace shared::app
