// Kit: the shell's one way into the history kit. It starts the kit with the
// data folder and the store country, runs the collect tick on a serial queue
// of its own (the first at once, then one a minute), tells the shell on the
// main thread when a tick stored new data, and answers local requests.
//
// Lives on the main thread; handle() and collectNow() may be called from any
// thread except the collect queue itself.
#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "Dwellbook/app/kit_calls.h"
#include "Dwellbook/platform/clock.h"
#include "dwbkit/reply.h"
#include "util/thread_pool.h"

namespace dwellbook::app {

// The tick's failure as the person reads it: in the panel's banner ("Could
// not load data: …") and, capitalised, in the options menu's status line.
std::string unsavedHistoryText(const std::string& tickError);

class Kit final : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::seconds kCollectInterval{60};

  // `calls` and `clock` must outlive the kit.
  Kit(KitCalls& calls, platform::Clock& clock, QObject* parent = nullptr);
  // Stops (below), then waits for the tick under way.
  ~Kit() override;

  // Once, from the launch: initialises the kit, runs the first collect tick
  // at once on the collect queue and one every 60 s after that.
  void start(const std::string& dataFolder, const std::string& country);

  // Run on the main thread after each tick whose report says "changed": true
  // (the boolean): first `onChange` (the panel's refresh), then `onNewData`
  // (a cloud round soon). Either may be empty; setting one replaces it.
  void setOnChange(std::function<void()> callback) { onChange_ = std::move(callback); }
  void setOnNewData(std::function<void()> callback) { onNewData_ = std::move(callback); }

  // Quitting: no tick starts any more. The minute's ticks stop, and the
  // ticks queued but not started are dropped, as is any asked for later (a
  // collectNow() then returns at once): each would wait out a history
  // another program holds before the application could end. What they
  // would have collected stays in the streams for the next launch.
  void stop();

  // Queues one collect tick behind any running one and waits for it, so that
  // what is read next reflects the streams as they are now. Never on the
  // collect queue (it would wait for itself).
  void collectNow();

  // The request interface: the kit's status unchanged, its content type
  // ("application/octet-stream" when it gave none), its body (empty when it
  // gave none). Runs on the caller's thread; the kit serialises its database.
  dwbkit::Reply handle(std::string_view pathAndQuery);

  // Lets the history database give memory back (any thread but main).
  void trim() { calls_.trim(); }

  // The failure the last tick reported (its "error": a history that cannot
  // be written, a stream that cannot be read); none after a tick without
  // one. Any thread.
  std::optional<std::string> tickError() const;

 signals:
  // tickError() changed; main thread, once per change.
  void tickErrorChanged();

 private:
  // One tick, on the collect queue.
  void collect();
  // Main thread.
  void didChange();
  // Keeps the tick's failure; true when it differs from the last one.
  bool keepTickError(std::optional<std::string> error);

  KitCalls& calls_;
  platform::Clock& clock_;
  std::function<void()> onChange_;
  std::function<void()> onNewData_;
  std::unique_ptr<platform::Timer> timer_;
  mutable std::mutex errorMutex_;
  std::optional<std::string> tickError_;
  // Last: joined first, while the rest of the object is whole.
  util::ThreadPool queue_{1};
};

}  // namespace dwellbook::app
