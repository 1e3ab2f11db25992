/*
 * Turns JSON request text into GET calls on a PanelHost and shapes each reply as a JSON object
 * tagged with "kind". answer parses the request and dispatches on "kind": events keep the reply
 * body as raw text in Answer.events, and every other kind builds its result Value through
 * otherResult. run parses events text into a result only at the end. A failed request becomes
 * {"kind": "error", "message": …}, except the overrides kinds, which fall back to a read-only
 * empty result.
 */
#include "Panel/core/data_adapter.h"

#include <cmath>
#include <optional>

namespace panel {

namespace {

using util::json::Array;
using util::json::Object;
using util::json::Value;

// The string under `key`, or `fallback` when it is missing or not a string.
std::string stringOr(const Value& request, std::string_view key, std::string_view fallback) {
  const Value* v = request.find(key);
  return v && v->is_string() ? v->as_string() : std::string(fallback);
}

// {"kind": kind, key: value}, the value moved in (a list of initial members
// would copy it).
Value kindAnd(std::string_view kind, std::string_view key, Value value) {
  Object result;
  result.emplace("kind", std::string(kind));
  result.emplace(std::string(key), std::move(value));
  return result;
}

// The error result's message is the failure's text, e.g. "HTTP 404" or the body's "error" string.
Value errorResult(std::string message) { return Object{{"kind", "error"}, {"message", std::move(message)}}; }

// A member of the body taken unchanged; null when missing or when the body
// is not an object.
Value memberOrNull(const Value& body, std::string_view key) {
  const Value* v = body.find(key);
  return v ? *v : Value();
}

// A whole-number member, else 0.
long long wholeOrZero(const Value& body, std::string_view key) {
  const Value* v = body.find(key);
  if (v == nullptr || !v->is_number()) return 0;
  // A value stored as a whole number is used directly.
  if (auto i = v->as_int64()) return *i;
  const double d = v->as_double();
  // A double counts only when it has no fraction and lies below 2^63 in size: 3.0 gives 3, while
  // 2.5 or 1e19 give 0.
  if (v->is_double() && d == std::trunc(d) && std::fabs(d) < 9223372036854775808.0) return static_cast<long long>(d);
  return 0;
}

Value overridesResult(const std::expected<Value, DataAdapter::Failure>& reply) {
  // A failed read gives a result that is not editable, with no overrides and no groups member.
  if (!reply) return Object{{"kind", "overrides"}, {"editable", false}, {"overrides", Object{}}};
  const Value& body = *reply;
  const Value* editable = body.find("editable");
  const Value* overrides = body.find("overrides");
  const Value* groups = body.find("groups");
  // editable is true only for a literal true; missing overrides or groups default to empty
  // objects.
  return Object{{"kind", "overrides"},
                {"editable", editable && editable->is_bool() && editable->as_bool()},
                {"overrides", overrides ? *overrides : Value(Object{})},
                {"groups", groups ? *groups : Value(Object{})}};
}

// "/api/overrides/save?map=…[&groups=…]", or the plain read when there is
// nothing to save.
std::string savePath(const Value& request) {
  const Value* overrides = request.find("overrides");
  // Without overrides nothing is saved, and the request turns into the plain read.
  if (overrides == nullptr) return "/api/overrides";
  // Both values go in as written JSON, which query percent-encodes.
  std::vector<std::pair<std::string, std::string>> items{{"map", util::json::write(*overrides)}};
  if (const Value* groups = request.find("groups")) items.emplace_back("groups", util::json::write(*groups));
  return "/api/overrides/save?" + DataAdapter::query(items);
}

std::string idsText(const Value& request) {
  const Value* ids = request.find("ids");
  // The ids joined by newlines; a missing or non-array ids gives an empty string, and meta is then
  // asked with an empty ids.
  if (ids == nullptr || !ids->is_array()) return {};
  std::string joined;
  for (std::size_t i = 0; i < ids->as_array().size(); ++i) {
    const Value& id = ids->as_array()[i];
    if (!id.is_string()) return {};  // one stray element voids the list
    if (i > 0) joined += '\n';
    joined += id.as_string();
  }
  return joined;
}

// The failure a reply other than 200 stands for: its body's "error" text, or
// "HTTP <status>".
DataAdapter::Failure failure(const HostReply& reply) {
  // The body's string "error" when the body is JSON and has one; otherwise the status, as in "HTTP
  // 500".
  auto parsed = util::json::parse(reply.body);
  if (const Value* error = parsed ? parsed->find("error") : nullptr; error && error->is_string()) {
    return {error->as_string()};
  }
  return {"HTTP " + std::to_string(reply.status)};
}

}  // namespace

std::expected<Value, DataAdapter::Failure> DataAdapter::get(std::string_view path, PanelHost& host) {
  const HostReply reply = host.get(path);
  // Any status other than 200 is a failure, even another 2xx.
  if (reply.status != 200) return std::unexpected(failure(reply));
  auto parsed = util::json::parse(reply.body);
  // A body that is not JSON reads as null. (Two returns: a conditional
  // expression's temporary makes GCC 12 warn falsely, -Wmaybe-uninitialized,
  // GCC bug 80635.)
  if (!parsed) return Value();
  return std::move(*parsed);
}

std::string DataAdapter::query(const std::vector<std::pair<std::string, std::string>>& items) {
  // Percent-encodes every byte outside letters, digits and "-._~", two upper-case hex digits each:
  // a space (0x20) becomes "%20", and each byte of a multi-byte UTF-8 character is encoded on its
  // own.
  static constexpr char kHex[] = "0123456789ABCDEF";
  auto encode = [](std::string& out, std::string_view text) {
    for (unsigned char c : text) {
      const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                         c == '.' || c == '_' || c == '~';
      if (plain) {
        out += static_cast<char>(c);
      } else {
        out += '%';
        // The high four bits, then the low four.
        out += kHex[c >> 4];
        out += kHex[c & 15];
      }
    }
  };
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Pairs keep their order and are joined by "&".
    if (i > 0) out += '&';
    encode(out, items[i].first);
    out += '=';
    encode(out, items[i].second);
  }
  return out;
}

Value DataAdapter::eventsResult(std::string_view events) {
  auto parsed = util::json::parse(events);
  // Events text that is not JSON gives events null.
  return kindAnd("events", "events", parsed ? std::move(*parsed) : Value());
}

Value DataAdapter::run(std::string_view request, PanelHost& host) {
  Answer a = answer(request, host);
  // Events text is parsed only here, so a caller of answer can pass the raw body on without
  // parsing it.
  return a.events ? eventsResult(*a.events) : std::move(a.result);
}

namespace {

// The result of a request of any kind but events.
Value otherResult(std::string_view kind, const Value& request, PanelHost& host) {
  if (kind == "status") {
    auto body = DataAdapter::get("/api/status", host);
    if (!body) return errorResult(body.error().message);
    // Both versions are copied as they are, or null when the body lacks them.
    Object status{{"kind", "status"},
                  {"latest_ios", memberOrNull(*body, "latest_ios")},
                  {"latest_mac", memberOrNull(*body, "latest_mac")}};
    // The shell's note of a collect tick that could not save, when it has one.
    if (const Value* tickError = body->find("tick_error"); tickError && tickError->is_string()) {
      status.emplace("tick_error", *tickError);
    }
    return status;
  }
  if (kind == "meta") {
    // An empty ids list still asks, with "ids=".
    auto body = DataAdapter::get("/api/meta?" + DataAdapter::query({{"ids", idsText(request)}}), host);
    if (!body) return errorResult(body.error().message);
    return kindAnd("meta", "meta", std::move(*body));
  }
  if (kind == "hourTotals") {
    // The device defaults to "ios" and the time zone to "UTC".
    auto body = DataAdapter::get("/api/hour-totals?" + DataAdapter::query({{"device", stringOr(request, "device", "ios")},
                                                                           {"tz", stringOr(request, "tz", "UTC")}}),
                                 host);
    if (!body) return errorResult(body.error().message);
    return kindAnd("hourTotals", "totals", std::move(*body));
  }
  // Reading and saving share one result shape, so a save answers with the state after it.
  if (kind == "overrides") return overridesResult(DataAdapter::get("/api/overrides", host));
  if (kind == "saveOverrides") return overridesResult(DataAdapter::get(savePath(request), host));
  if (kind == "progress") {
    auto body = DataAdapter::get("/api/progress", host);
    if (!body) return errorResult(body.error().message);
    // Counts that are missing, fractional or out of range read as 0.
    return Object{{"kind", "progress"}, {"done", wholeOrZero(*body, "done")}, {"total", wholeOrZero(*body, "total")}};
  }
  if (kind == "setup") {
    Value facts;
    // Setup facts come from the host directly, not over HTTP; anything other than a JSON object or
    // array leaves facts null.
    if (std::optional<std::string> bytes = host.setup()) {
      auto read = util::json::parse(*bytes);
      if (read && (read->is_object() || read->is_array())) facts = std::move(*read);
    }
    return Object{{"kind", "setup"}, {"facts", std::move(facts)}};
  }
  return errorResult("unknown request");
}

}  // namespace

DataAdapter::Answer DataAdapter::answer(std::string_view requestText, PanelHost& host) {
  auto parsed = util::json::parse(requestText);
  // A request that is not a JSON object reads as an empty object, so its kind is "" and it ends as
  // "unknown request".
  const Value request = parsed && parsed->is_object() ? std::move(*parsed) : Value(Object{});
  const Value* kindValue = request.find("kind");
  const std::string kind = kindValue && kindValue->is_string() ? kindValue->as_string() : std::string();

  if (kind == "events") {
    // Start and end default to empty strings; the device defaults to "ios".
    HostReply reply = host.get("/api/events?" + query({{"device", stringOr(request, "device", "ios")},
                                                       {"start", stringOr(request, "start", "")},
                                                       {"end", stringOr(request, "end", "")}}));
    // The body is kept as text; run parses it only when a Value is wanted.
    if (reply.status == 200) return Answer{Value(), std::move(reply.body)};
    return {errorResult(failure(reply).message), std::nullopt};
  }
  return {otherResult(kind, request, host), std::nullopt};
}

}  // namespace panel
