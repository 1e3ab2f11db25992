// A shell without a window for tests and benchmarks: it drives an app core of
// its own with JSON events and answers every request the core makes the way
// the panel does, data through the kit's request interface in process, until
// nothing is left to answer. Timers are noted and never fire (the view
// settles without them); the clipboard and system requests succeed.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "dwbkit/kit_state.h"
#include "shared/native/entry_points.h"

namespace dwbkit::testing {

class HeadlessShell {
 public:
  // A fresh core over `kit`; every answer carries the clock `now_ms`.
  HeadlessShell(KitState& kit, double now_ms);

  // The setup facts answered to Data "setup" (JSON text, or "null"). By
  // default this Mac and one iPhone, both set up, with records as new as now.
  void set_setup_facts(std::string facts_json) { facts_ = std::move(facts_json); }
  // Moves the clock of later answers (and of the events the test writes).
  void set_now(double now_ms) { now_ms_ = now_ms; }
  double now() const { return now_ms_; }

  // Sends one event and answers every request that follows from it, oldest
  // first, until none is left. Fails with the core's error text.
  std::expected<void, std::string> send(std::string_view event_json);

  // The view model's JSON text.
  std::string view() const;
  // The core itself (its model can be read through inspect).
  const shared::native::AppCore& core() const { return core_; }

  // What the core asked for so far.
  std::size_t renders() const { return renders_; }
  const std::vector<double>& timers() const { return timers_; }
  const std::vector<std::string>& clipboard() const { return clipboard_; }
  // The kit requests made, in order.
  const std::vector<std::string>& requests() const { return requests_; }

  // The answer record of one Data request (its "Data" object as JSON text),
  // made through the kit. Exposed for benchmarks.
  std::string answer_data(std::string_view data_request);

 private:
  std::expected<void, std::string> drain(std::string requests_json);

  KitState& kit_;
  double now_ms_;
  std::string facts_;
  shared::native::AppCore core_;
  std::size_t renders_ = 0;
  std::vector<double> timers_;
  std::vector<std::string> clipboard_;
  std::vector<std::string> requests_;
};

// The setup facts of a Mac with Full Disk Access, its own stream and one
// iPhone, each with a record at `now_ms`, login item on, no sync health.
std::string ready_facts(double now_ms);

}  // namespace dwbkit::testing
