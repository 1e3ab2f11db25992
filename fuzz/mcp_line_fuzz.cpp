// fuzz-sources: dwbkit/mcp/protocol.cpp dwbkit/mcp/text.cpp dwbkit/mcp/headless.cpp dwbkit/mcp/data_answers.cpp dwbkit/mcp/tool_call.cpp dwbkit/mcp/tool_args.cpp dwbkit/mcp/members.cpp dwbkit/mcp/screen_time_text.cpp dwbkit/mcp/app_usage_text.cpp dwbkit/mcp/answerable.cpp shared/view/period_key.cpp shared/view/bar_groups.cpp shared/view/range_label.cpp shared/i18n/locale.cpp dwbkit/query_string.cpp shared/app/written_events.cpp shared/app/navigation.cpp shared/app/period.cpp shared/time/clock.cpp shared/time/zone_name.cpp shared/categories/lower.cpp util/json.cpp util/json_read.cpp util/json_write.cpp util/number.cpp util/utf8.cpp
// fuzz-libs: -labsl_time -labsl_time_zone -licuuc -lfmt
//
// An MCP host's lines reach the server from outside: any bytes must give one
// reply line (compact JSON with "jsonrpc" "2.0") or none, never a crash. The
// core and kit behind it answer from a fixed script with a small dashboard:
// an iPhone week of a history that starts on its "today", so that calls for
// that week reach the report texts and other calls their refusals.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dwbkit/mcp/protocol.h"
#include "util/json.h"

namespace {

dwbkit::mcp::CoreAccess scripted_core() {
  dwbkit::mcp::CoreAccess core;
  core.update = [](std::string_view) {
    return std::expected<std::string, std::string>(R"([{"id":1,"effect":{"Data":{"kind":"status"}}}])");
  };
  core.resolve = [](std::uint32_t, std::string_view) { return std::expected<std::string, std::string>("[]"); };
  core.view = [] {
    return std::expected<std::string, std::string>(
        R"({"rangeLabel":"This Week","firstDay":"2024-06-01","today":"2024-06-01",)"
        R"("dash":{"period":"Ios/Week/2024-05-27","hero":{"label":"Screen Time","value":"2h","delta":"↑ 5%"},)"
        R"("list":{"rows":[{"name":"Safari","sub":"Reading","dur":"2h"},{"name":"İnstagram","dur":"1m"}]},)"
        R"("dist":{"rows":[{"label":"Safari","peak":"09:00"}]},"pickups":{"first":[{"name":"Safari","count":3}]}}})");
  };
  core.request = [](std::string_view) { return dwbkit::Reply{200, "application/json", R"({"latest_ios":null})"}; };
  core.now_ms = [] { return 1717200000000.0; };
  core.zone = [] { return std::string("UTC"); };
  return core;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const dwbkit::mcp::CoreAccess core = scripted_core();
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const auto reply = dwbkit::mcp::reply_line(line, core);
  if (!reply) return 0;
  auto parsed = util::json::parse(*reply);
  if (!parsed || !parsed->is_object() || parsed->find("jsonrpc") == nullptr || reply->find('\n') != std::string::npos) {
    __builtin_trap();
  }
  return 0;
}
