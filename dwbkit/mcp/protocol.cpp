/*
 * Turns one input line into at most one JSON-RPC reply line. reply_line trims and parses the line,
 * handle picks the method by exact string match, and the builders here assemble the "result" or
 * "error" objects that util::json::write turns back into text. A "tools/call" goes through
 * call_tool: the arguments are checked, query runs the core, and screen_time_text or
 * app_usage_text writes the answer, which is wrapped as one text item. Nothing is kept between
 * lines, so every reply depends only on its own line and the core. The tests expect object keys in
 * sorted order in every written reply.
 */
#include "dwbkit/mcp/protocol.h"

#include "dwbkit/mcp/app_usage_text.h"
#include "dwbkit/mcp/headless.h"
#include "dwbkit/mcp/members.h"
#include "dwbkit/mcp/screen_time_text.h"
#include "dwbkit/mcp/text.h"
#include "dwbkit/mcp/tool_args.h"

namespace dwbkit::mcp {
namespace {

using util::json::Array;
using util::json::Object;
using util::json::Value;

// The JSON-RPC 2.0 codes for a line that is not JSON (-32700) and for a method that is not served
// (-32601). No other error codes are used, since tool failures are results, not errors.
constexpr int kParseError = -32700;
constexpr int kMethodNotFound = -32601;

// Sent as "instructions" in every "initialize" result.
// ReplyLineTest.InitializeEchoesTheHostsVersion repeats this text byte for byte, so a change here
// must be made there too.
constexpr std::string_view kInstructions =
    "Screen time from Dwellbook on this Mac: the iPhone's and the Mac's app use, kept beyond Apple's four weeks. "
    "Times are as the app shows them. Website time on the iPhone isn't included.";

Value string_property(std::string_view description) {
  return Object{{"description", description}, {"type", "string"}};
}

Value enum_property(Array values, std::string_view description) {
  return Object{{"description", description}, {"enum", std::move(values)}, {"type", "string"}};
}

// The "annotations" shared by both tools: read only, and "openWorldHint" false.
Value read_only() { return Object{{"openWorldHint", false}, {"readOnlyHint", true}}; }

Value screen_time_definition() {
  return Object{
      {"annotations", read_only()},
      {"description",
       "Screen time for a day, week, month or everything recorded: the total and daily average with the change from "
       "the period before, time per category, the most used apps, time per day (or per hour for a day), the parts "
       "of the day, and on the iPhone pickups. Call it again with other dates or periods to compare."},
      {"inputSchema", Object{{"properties", period_properties()}, {"type", "object"}}},
      {"name", "get_screen_time"},
      {"title", "Screen time for a period"}};
}

Value app_usage_definition() {
  // period_properties builds a new object on each call, so adding "app" here leaves
  // get_screen_time's schema without it.
  Value properties = period_properties();
  properties.as_object().emplace("app", string_property("The app's name, or part of it (e.g. \"Instagram\")."));
  return Object{
      {"annotations", read_only()},
      {"description",
       "How long one app was used in a day, week, month or everything recorded, its share of the total, its "
       "category, when in the day it's used most, and how often it was the first app opened after a pickup."},
      {"inputSchema", Object{{"properties", std::move(properties)}, {"required", Array{"app"}}, {"type", "object"}}},
      {"name", "get_app_usage"},
      {"title", "One app's screen time"}};
}

// Every "tools/call" outcome takes this shape: one text item, and "isError" true only for
// failures. A missing app name is still written with is_error false.
Value tool_result(std::string text, bool is_error) {
  return Object{{"content", Array{Object{{"text", std::move(text)}, {"type", "text"}}}}, {"isError", is_error}};
}

// The id is echoed as given, of any JSON kind: number, string, null or object.
Value result_reply(const Value& id, Value result) {
  return Object{{"id", id}, {"jsonrpc", "2.0"}, {"result", std::move(result)}};
}

// For a parse error the caller passes a null Value, so the reply's "id" is null.
Value error_reply(const Value& id, int code, std::string message) {
  return Object{{"error", Object{{"code", code}, {"message", std::move(message)}}}, {"id", id}, {"jsonrpc", "2.0"}};
}

}  // namespace

Value period_properties() {
  return Object{
      {"date", string_property("A day in the period, YYYY-MM-DD. Default: today.")},
      {"device", enum_property(Array{"iphone", "mac", "all"},
                               "Whose screen time: the iPhone, this Mac, or both together. Default: iphone.")},
      {"period", enum_property(Array{"day", "week", "month", "all"},
                               "A day, a week (Monday to Sunday), a calendar month, or everything recorded. "
                               "Default: day.")}};
}

Value tool_list() { return Object{{"tools", Array{screen_time_definition(), app_usage_definition()}}}; }

Value initialize_result(const Value& params) {
  // "params" may be absent or may not be an object, and "protocolVersion" may be a number. In each
  // case the reply falls back to kDefaultProtocolVersion, as the test with 20250618 shows.
  const Value& version = members::member(params, "protocolVersion");
  return Object{{"capabilities", Object{{"tools", Object{}}}},
                {"instructions", kInstructions},
                {"protocolVersion", version.is_string() ? version : Value(kDefaultProtocolVersion)},
                {"serverInfo", Object{{"name", "dwellbook"}, {"title", "Dwellbook"}, {"version", "0.1.0"}}}};
}

Value call_tool(const Value& params, const CoreAccess& core) {
  const Value& given = members::member(params, "arguments");
  // Arguments that are not an object, such as the string "Safari", become an empty object, so the
  // tool sees no members at all.
  const Value arguments = given.is_object() ? given : Value(Object{});
  // The match is exact and case-sensitive: "Get_Screen_Time", a missing "params" and an array name
  // all give "unknown tool".
  const std::string& tool = members::text(params, "name");
  // This check comes before query, so a call to an unknown tool never starts the core.
  if (tool != "get_screen_time" && tool != "get_app_usage") return tool_result("unknown tool", true);

  // The query runs before the app name is checked. A failing query, such as a bad date or a core
  // error, is therefore reported even when "app" is blank.
  auto view = query(arguments, core);
  if (!view) return tool_result(std::move(view.error()), true);
  if (tool == "get_screen_time") return tool_result(screen_time_text(arguments, *view), false);
  // A blank or missing app name, after search_text, is answered as a normal result asking for a
  // name, not as an error.
  if (search_text(members::text(arguments, "app")).empty()) return tool_result("Give an app's name.", false);
  return tool_result(app_usage_text(arguments, *view), false);
}

std::optional<Value> handle(const Value& request, const CoreAccess& core) {
  // Only the presence of "id" matters: {"id":null} is answered. Arrays, numbers and strings have
  // no "id", so they get nothing.
  const Value* id = request.find("id");
  if (!id) return std::nullopt;  // a notification (or no object at all): nothing to answer
  // A missing "method", or one that is not a string, reads as empty text and falls through to
  // "unknown method " with nothing after it.
  const std::string& method = members::text(request, "method");
  const Value& params = members::member(request, "params");
  if (method == "ping") return result_reply(*id, Object{});
  if (method == "initialize") return result_reply(*id, initialize_result(params));
  if (method == "tools/list") return result_reply(*id, tool_list());
  if (method == "tools/call") return result_reply(*id, call_tool(params, core));
  // The method goes into the message unescaped. The writer escapes it, so quotes and line breaks
  // come out as \" and \n.
  return error_reply(*id, kMethodNotFound, "unknown method " + method);
}

std::optional<std::string> reply_line(std::string_view line, const CoreAccess& core) {
  // The test lines of U+00A0 and U+3000 alone give no reply, so trimming covers those as well as
  // ASCII white space.
  if (trim_white_space(line).empty()) return std::nullopt;
  // A key given twice keeps its last value, as JSON readers commonly do.
  auto message = util::json::parse(line, {.duplicate_keys = util::json::DuplicateKeys::kLastWins});
  // The request's id is unknown when parsing fails, so the error carries id null. The message is
  // the reader's own text with line and column.
  if (!message) return util::json::write(error_reply(Value(), kParseError, message.error().message()));
  auto reply = handle(*message, core);
  // handle answers nothing for notifications and for values that are not objects, so nothing is
  // written.
  if (!reply) return std::nullopt;
  return util::json::write(*reply);
}

}  // namespace dwbkit::mcp
