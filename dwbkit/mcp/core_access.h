// What a tool call drives: the app core's three entry points, the kit's
// request interface, the clock and the time zone. The program uses the
// process's own (process_core()); tests put a scripted core or a kit of
// their own in its place.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dwbkit/reply.h"

namespace dwbkit::mcp {

// What the query server knows of the core it alone drives, carried from one
// tool call to the next (see query() in headless.h).
struct DriveMemory {
  // The device and period ("all", "week", ...) the last call left the core
  // showing; none while that is not known.
  std::optional<std::pair<std::string, std::string>> shown;
  // Per device: the time given with the last hour totals the core took.
  std::map<std::string, double> totals_ms;
};

struct CoreAccess {
  // The core's entry points: an event in, the effect requests out (JSON
  // texts); an answer to pending request `id` in, further requests out; the
  // view model's JSON. Each fails with the core's error text.
  std::function<std::expected<std::string, std::string>(std::string_view event_json)> update;
  std::function<std::expected<std::string, std::string>(std::uint32_t id, std::string output_json)> resolve;
  std::function<std::expected<std::string, std::string>()> view;
  // The kit's request interface ("/api/events?device=ios&start=...").
  std::function<Reply(std::string_view request)> request;
  // Whether an "/api/events" reply of status 200 is known to be in the JSON
  // writer's own form, so that it may go into the core's answer as it
  // stands without being checked first. The kit's own handler writes its
  // records through the writer's rules (its tests compare it byte for byte
  // with the record writer); a scripted kit leaves this false.
  bool events_in_writer_form = false;
  // Milliseconds since 1970, read once per tool call.
  std::function<double()> now_ms;
  // The zone name the core gets in Start, read once per tool call.
  std::function<std::string()> zone;
  // Shared by the copies of one access, as they drive one core.
  std::shared_ptr<DriveMemory> memory = std::make_shared<DriveMemory>();
};

// The process-wide app core and kit (dwbkit::init must have run before the
// first tool call), the system clock and the zone from the environment.
CoreAccess process_core();

}  // namespace dwbkit::mcp
