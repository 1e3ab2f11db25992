#include "dwbkit/mcp/data_answers.h"

#include <cmath>

#include "dwbkit/query_string.h"
#include "util/saturating.h"

namespace dwbkit::mcp {
namespace {

using util::json::Array;
using util::json::Object;
using util::json::Value;

Value error_result(std::string message) { return Object{{"kind", "error"}, {"message", std::move(message)}}; }

// Member `name` of `reply`, null when the reply lacks it (or is no object).
Value member_or_null(const Value& reply, std::string_view name) {
  const Value* v = reply.find(name);
  return v ? *v : Value();
}

// The "ids" member's texts joined with line breaks, then encoded as one value.
std::string meta_ids(const Value& data) {
  std::string joined;
  bool first = true;
  if (const Value* ids = data.find("ids"); ids && ids->is_array()) {
    for (const Value& id : ids->as_array()) {
      if (!id.is_string()) continue;
      if (!first) joined += '\n';
      joined += id.as_string();
      first = false;
    }
  }
  return percent_encode(joined);
}

// Runs `request` and files the reply under `key` of a `kind` result.
Value kit_result(std::string_view kind, std::string_view key, const std::string& request, const CoreAccess& core) {
  auto reply = get(request, core);
  if (!reply) return error_result(std::move(reply.error()));
  return Object{{"kind", std::string(kind)}, {std::string(key), std::move(*reply)}};
}

}  // namespace

std::expected<Value, std::string> get(std::string_view request, const CoreAccess& core) {
  const Reply reply = core.request(request);
  auto parsed = util::json::parse(reply.body, {.duplicate_keys = util::json::DuplicateKeys::kLastWins});
  Value body = parsed ? std::move(*parsed) : Value();
  if (reply.status == 200) return body;
  if (const Value* error = body.find("error"); error && error->is_string()) {
    return std::unexpected(error->as_string());
  }
  return std::unexpected("no data");
}

std::string form_value(const Value& data, std::string_view name) {
  const Value* v = data.find(name);
  return percent_encode(v && v->is_string() ? std::string_view(v->as_string()) : std::string_view());
}

Value ready_setup_facts(double now_ms) {
  const std::int64_t newest = util::saturating_i64(now_ms);
  const auto stream = [newest] { return Value(Object{{"files", 1}, {"newest_ms", newest}}); };
  return Object{{"disk_access", true},
                {"login_item", true},
                {"mac", stream()},
                {"phones", Array{Object{{"id", "iphone"}, {"stream", stream()}}}},
                {"sync", nullptr}};
}

Value data_result(const Value& data, double now_ms, const CoreAccess& core) {
  const Value* kind_value = data.find("kind");
  const std::string kind = kind_value && kind_value->is_string() ? kind_value->as_string() : std::string();
  if (kind == "meta") return kit_result("meta", "meta", "/api/meta?ids=" + meta_ids(data), core);
  if (kind == "events") {
    return kit_result("events", "events",
                      "/api/events?device=" + form_value(data, "device") + "&start=" + form_value(data, "start") +
                          "&end=" + form_value(data, "end"),
                      core);
  }
  if (kind == "hourTotals") {
    return kit_result("hourTotals", "totals",
                      "/api/hour-totals?device=" + form_value(data, "device") + "&tz=" + form_value(data, "tz"),
                      core);
  }
  if (kind == "status") {
    auto reply = get("/api/status", core);
    if (!reply) return error_result(std::move(reply.error()));
    return Object{{"kind", "status"},
                  {"latest_ios", member_or_null(*reply, "latest_ios")},
                  {"latest_mac", member_or_null(*reply, "latest_mac")}};
  }
  if (kind == "overrides" || kind == "saveOverrides") {
    // Only read: an assistant's question never changes the user's categories.
    auto reply = get("/api/overrides", core);
    if (!reply) return Object{{"kind", "overrides"}, {"editable", false}, {"overrides", Object{}}};
    return Object{{"kind", "overrides"},
                  {"editable", false},
                  {"overrides", member_or_null(*reply, "overrides")},
                  {"groups", member_or_null(*reply, "groups")}};
  }
  if (kind == "setup") return Object{{"kind", "setup"}, {"facts", ready_setup_facts(now_ms)}};
  return error_result("unknown request");
}

Value data_answer(const Value& data, double now_ms, const CoreAccess& core) {
  return Object{{"now_ms", std::isfinite(now_ms) ? Value(now_ms) : Value()},
                {"result", data_result(data, now_ms, core)}};
}

}  // namespace dwbkit::mcp
