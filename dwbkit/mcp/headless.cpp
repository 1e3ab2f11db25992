#include "dwbkit/mcp/headless.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "dwbkit/mcp/answerable.h"
#include "dwbkit/mcp/data_answers.h"
#include "dwbkit/mcp/tool_args.h"
#include "shared/app/fetch.h"
#include "shared/app/navigation.h"

namespace dwbkit::mcp {
namespace {

using util::json::Object;
using util::json::Value;

constexpr util::json::ParseOptions kLenient{.duplicate_keys = util::json::DuplicateKeys::kLastWins};

std::expected<Value, std::string> parse_core_text(const std::string& text) {
  auto parsed = util::json::parse(text, kLenient);
  if (!parsed) return std::unexpected(parsed.error().message());
  return std::move(*parsed);
}

// The id of a request the core can be answered for: a non-negative integer
// that fits the core's 32-bit ids.
std::optional<std::uint32_t> answerable_id(const Value& request) {
  const Value* id = request.find("id");
  if (!id || !id->is_integer()) return std::nullopt;
  const auto n = id->as_uint64();
  if (!n || *n > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(*n);
}

std::expected<Value, std::string> fetch_view(const CoreAccess& core) {
  auto text = core.view();
  if (!text) return std::unexpected(std::move(text.error()));
  return parse_core_text(*text);
}

// True when the dashboard's app list still hides rows behind "Show all".
bool list_offers_show_all(const Value& view) {
  const Value* dash = view.find("dash");
  const Value* list = dash ? dash->find("list") : nullptr;
  const Value* more = list ? list->find("more") : nullptr;
  return more && more->is_string() && more->as_string().starts_with("Show all");
}

// Whether SetDevice can be left out: the core shows `device` and `period`
// already, and holds hour totals of the device that are fresh at `now_ms`.
// Its fetch would then ask for the very window, status and setup that
// SetMode's fetch asks for next, without hour totals, and the core would
// read the same answers twice (all time: tens of megabytes) to the same
// model.
bool shows_already(const DriveMemory& memory, const std::string& device, const std::string& period, double now_ms) {
  if (memory.shown != std::pair(device, period)) return false;
  const auto totals = memory.totals_ms.find(device);
  return totals != memory.totals_ms.end() && now_ms - totals->second <= shared::app::kHourTotalsFreshMs;
}

}  // namespace

std::expected<void, std::string> answer_effect(const Value& requests, ToolCall& call) {
  std::vector<Value> pending;
  if (requests.is_array()) pending = requests.as_array();
  while (!pending.empty()) {
    const Value request = std::move(pending.back());
    pending.pop_back();
    const auto id = answerable_id(request);
    const Value* effect = request.find("effect");
    const Value* data = effect ? effect->find("Data") : nullptr;
    if (!id || !data) continue;
    auto further = call.core().resolve(*id, data_answer(*data, call));
    if (!further) return std::unexpected(std::move(further.error()));
    auto parsed = parse_core_text(*further);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    if (parsed->is_array()) {
      for (Value& next : parsed->as_array()) pending.push_back(std::move(next));
    }
  }
  return {};
}

std::expected<void, std::string> send(const Value& event, ToolCall& call) {
  auto requests = call.core().update(util::json::write(event));
  if (!requests) return std::unexpected(std::move(requests.error()));
  auto parsed = parse_core_text(*requests);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  return answer_effect(*parsed, call);
}

std::expected<Value, std::string> query(const Value& arguments, const CoreAccess& core) {
  ToolCall call(core, core.now_ms());
  DriveMemory& memory = *core.memory;
  const std::string device = core_device(arguments);
  const std::string period = core_period(arguments);
  const bool skip_device = shows_already(memory, device, period, call.now_ms());
  // Until the events have gone through, what the core shows is not known.
  memory.shown.reset();
  const Value start =
      Object{{"Start", Object{{"locale", "en"}, {"now_ms", call.now_ms()}, {"tz", core.zone()}}}};
  for (const Value& event : {start, Value(Object{{"SetDevice", device}}), Value(Object{{"SetMode", period}})}) {
    if (skip_device && event.find("SetDevice")) continue;
    if (auto sent = send(event, call); !sent) return std::unexpected(std::move(sent.error()));
  }
  memory.shown.emplace(device, period);
  // Every hour totals answer of a call without error answers was taken: each
  // fetch is answered whole before the next event.
  const auto remember_totals = [&] {
    if (call.gave_error_result()) return;
    for (const auto& [totals_device, at] : call.totals_given()) memory.totals_ms[totals_device] = at;
  };
  if (const auto date = date_argument(arguments)) {
    if (!shared::app::read_day(*date)) {
      remember_totals();
      return std::unexpected("date must be YYYY-MM-DD, got " + *date);
    }
    if (auto sent = send(Object{{"SetAnchor", *date}}, call); !sent) return std::unexpected(std::move(sent.error()));
  }
  remember_totals();
  auto view = fetch_view(core);
  if (!view) return view;
  if (list_offers_show_all(*view)) {
    if (auto sent = send(Value("ToggleShowAll"), call); !sent) return std::unexpected(std::move(sent.error()));
    view = fetch_view(core);
    if (!view) return view;
  }
  const auto refuse = [&](std::string why) {
    // What the core shows after a refused call is not known.
    memory.shown.reset();
    return std::unexpected(std::move(why));
  };
  if (call.kit_failure()) return refuse(*call.kit_failure());
  if (const Value* dash = view->find("dash"); !dash || dash->is_null()) {
    if (const Value* banner = view->find("banner"); banner && banner->is_string()) return refuse(banner->as_string());
    return refuse(std::string(kNoHistoryText));
  }
  if (auto why = why_not_answered(arguments, *view, call)) return refuse(std::move(*why));
  return view;
}

}  // namespace dwbkit::mcp
