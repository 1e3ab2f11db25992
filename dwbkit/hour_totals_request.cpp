#include "dwbkit/hour_totals_request.h"

#include <chrono>
#include <string>

#include "dwbkit/history_requests.h"
#include "shared/app/event_times.h"
#include "shared/app/raw_event.h"
#include "shared/summary/hour_totals.h"
#include "shared/time/clock.h"

namespace dwbkit {
namespace {

constexpr double kDayMs = 86'400'000.0;

double now_ms() {
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return since.count() < 0 ? 0.0 : static_cast<double>(since.count());
}

}  // namespace

Reply hour_totals_at(const Query& query, double now, KitRef kit) {
  const std::string_view device = query_param(query, "device").value_or("ios");
  const std::string_view tz = query_param(query, "tz").value_or("UTC");

  // The events request as text. The device value is encoded again: put in
  // as decoded, a value such as "ios&start=…" would add parameters and move
  // the window. Any value but "mac" and "all" then reads as the iPhones.
  std::string inner = "/api/events?device=";
  inner.append(percent_encode(device));
  inner.append("&start=2000-01-01T00%3A00%3A00Z&end=");
  inner.append(percent_encode(shared::app::iso(now + kDayMs)));
  Reply answer = events(parse_query(std::string_view(inner).substr(inner.find('?') + 1)), kit);
  if (answer.status != 200) return answer;

  auto raw = shared::app::parse_raw_events(answer.body);
  if (!raw) return error_response(500, "events");
  const auto uses = shared::app::to_events(*raw);
  const shared::time::Clock clock(tz);
  return json_response(200, shared::summary::to_json(shared::summary::hour_totals(uses, clock, now)));
}

Reply hour_totals(const Query& query, KitRef kit) { return hour_totals_at(query, now_ms(), kit); }

}  // namespace dwbkit
