#include "dwbkit/mcp/headless.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "dwbkit/mcp/data_answers.h"
#include "dwbkit/mcp/tool_args.h"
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
  const Value start =
      Object{{"Start", Object{{"locale", "en"}, {"now_ms", call.now_ms()}, {"tz", core.zone()}}}};
  for (const Value& event :
       {start, Value(Object{{"SetDevice", core_device(arguments)}}), Value(Object{{"SetMode", core_period(arguments)}})}) {
    if (auto sent = send(event, call); !sent) return std::unexpected(std::move(sent.error()));
  }
  if (const auto date = date_argument(arguments)) {
    if (!shared::app::read_day(*date)) return std::unexpected("date must be YYYY-MM-DD, got " + *date);
    if (auto sent = send(Object{{"SetAnchor", *date}}, call); !sent) return std::unexpected(std::move(sent.error()));
  }
  auto view = fetch_view(core);
  if (!view) return view;
  if (list_offers_show_all(*view)) {
    if (auto sent = send(Value("ToggleShowAll"), call); !sent) return std::unexpected(std::move(sent.error()));
    view = fetch_view(core);
    if (!view) return view;
  }
  if (const Value* dash = view->find("dash"); dash && !dash->is_null()) return view;
  if (const Value* banner = view->find("banner"); banner && banner->is_string()) {
    return std::unexpected(banner->as_string());
  }
  return std::unexpected(std::string(kNoHistoryText));
}

}  // namespace dwbkit::mcp
