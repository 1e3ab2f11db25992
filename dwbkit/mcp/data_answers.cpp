#include "dwbkit/mcp/data_answers.h"

#include <cmath>

#include "dwbkit/mcp/members.h"
#include "shared/app/written_events.h"
#include "dwbkit/query_string.h"
#include "util/saturating.h"

namespace dwbkit::mcp {
namespace {

using util::json::Array;
using util::json::Object;
using util::json::Value;
using util::json::Writer;

// Keys below are written in ascending byte order, as everywhere else.

void write_error(Writer& w, std::string_view message, ToolCall& call) {
  call.gave_error();
  w.begin_object().key("kind").value("error").key("message").value(message).end_object();
}

// A failed kit request, which the core shows as a load error.
void write_kit_error(Writer& w, const std::string& message, ToolCall& call) {
  call.kit_failed(message);
  write_error(w, message, call);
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

// The kit's reply to `request` under `key` of a `kind` result ("kind" sorts
// after "events" and before "meta" and "totals").
void write_kit_result(Writer& w, std::string_view kind, std::string_view key, const std::string& request,
                      ToolCall& call) {
  const auto& reply = call.reply(request);
  if (!reply) return write_kit_error(w, reply.error(), call);
  w.begin_object();
  if (key < "kind") w.key(key).value(*reply).key("kind").value(kind);
  else w.key("kind").value(kind).key(key).value(*reply);
  w.end_object();
}

// The events reply under "events". A body exactly as the writer writes it
// goes in as it stands, which is what writing its parse would give: a year
// of events is not parsed and written again here.
void write_events_result(Writer& w, const std::string& request, ToolCall& call) {
  const Reply& reply = call.kit_reply(request);
  if (reply.status != 200 ||
      (!call.core().events_in_writer_form && !shared::app::is_written_raw_events(reply.body))) {
    return write_kit_result(w, "events", "events", request, call);
  }
  // Three years of events are tens of megabytes: room for them made once.
  w.reserve(w.str().size() + reply.body.size() + 64);
  w.begin_object().key("events").raw(reply.body).key("kind").value("events").end_object();
}

void write_result(Writer& w, const Value& data, ToolCall& call) {
  const Value& kind_value = members::member(data, "kind");
  const std::string_view kind = kind_value.is_string() ? std::string_view(kind_value.as_string()) : "";
  if (kind == "meta") return write_kit_result(w, "meta", "meta", "/api/meta?ids=" + meta_ids(data), call);
  if (kind == "events") {
    return write_events_result(w,
                               "/api/events?device=" + form_value(data, "device") +
                                   "&start=" + form_value(data, "start") + "&end=" + form_value(data, "end"),
                               call);
  }
  if (kind == "hourTotals") {
    const std::string request =
        "/api/hour-totals?device=" + form_value(data, "device") + "&tz=" + form_value(data, "tz");
    if (call.reply(request)) call.gave_totals(members::text(data, "device"));
    return write_kit_result(w, "hourTotals", "totals", request, call);
  }
  if (kind == "status") {
    const auto& reply = call.reply("/api/status");
    if (!reply) return write_kit_error(w, reply.error(), call);
    w.begin_object().key("kind").value("status");
    w.key("latest_ios").value(members::member(*reply, "latest_ios"));
    w.key("latest_mac").value(members::member(*reply, "latest_mac"));
    w.end_object();
    return;
  }
  if (kind == "overrides" || kind == "saveOverrides") {
    // Only read: an assistant's question never changes the user's categories.
    const auto& reply = call.reply("/api/overrides");
    w.begin_object().key("editable").value(false);
    if (reply) w.key("groups").value(members::member(*reply, "groups"));
    w.key("kind").value("overrides").key("overrides");
    if (reply) w.value(members::member(*reply, "overrides"));
    else w.begin_object().end_object();
    w.end_object();
    return;
  }
  if (kind == "setup") {
    w.begin_object().key("facts").value(ready_setup_facts(call.now_ms())).key("kind").value("setup").end_object();
    return;
  }
  write_error(w, "unknown request", call);
}

}  // namespace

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

std::string data_answer(const Value& data, ToolCall& call) {
  Writer w;
  w.begin_object().key("now_ms");
  if (std::isfinite(call.now_ms())) w.value(call.now_ms());
  else w.null();
  w.key("result");
  write_result(w, data, call);
  w.end_object();
  return w.take();
}

}  // namespace dwbkit::mcp
