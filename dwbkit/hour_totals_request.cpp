#include "dwbkit/hour_totals_request.h"

#include <chrono>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dwbkit/history_requests.h"
#include "shared/app/event_times.h"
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

// The window's uses as the core's event list: what the core makes of the
// events answer (each start read back from its text to the millisecond, the
// end its length later, sorted by start with ties in answer order), without
// writing the answer and reading it back.
std::vector<shared::stats::Use> core_uses(const WindowUses& window) {
  // One shared key per distinct text, as the core keeps them: an iPhone's
  // "mac:x" and a Mac's x are the same key.
  std::unordered_map<std::string_view, shared::stats::AppKey> by_text;
  std::vector<shared::stats::AppKey> keys;
  keys.reserve(window.keys.size());
  for (const auto& text : window.keys) {
    auto [it, fresh] = by_text.try_emplace(text);
    if (fresh) it->second = shared::stats::AppKey(text);
    keys.push_back(it->second);
  }
  std::vector<shared::stats::Use> uses;
  uses.reserve(window.uses.size());
  for (const auto& use : window.uses) {
    const double start = static_cast<double>(use.from_us / 1000);
    uses.push_back(shared::stats::Use{keys[use.key], start, start + use.seconds() * 1000.0});
  }
  shared::app::sort_by_start(uses);
  return uses;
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
  auto window = window_uses(parse_query(std::string_view(inner).substr(inner.find('?') + 1)), kit);
  if (!window) return std::move(window.error());
  const shared::time::Clock clock(tz);
  return json_response(200, shared::summary::to_json(shared::summary::hour_totals(core_uses(*window), clock, now)));
}

Reply hour_totals(const Query& query, KitRef kit) { return hour_totals_at(query, now_ms(), kit); }

}  // namespace dwbkit
