// A stand-in for the app core and the kit behind a tool call: it records
// every event, answer and kit request it is given and replies from a script,
// so tests see exactly what the headless run sends and in which order.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dwbkit/mcp/core_access.h"
#include "dwbkit/reply.h"

namespace dwbkit::mcp::testing {

using CoreText = std::expected<std::string, std::string>;

struct ScriptedCore {
  // What came in, in order.
  std::vector<std::string> events;                           // update() texts
  std::vector<std::pair<std::uint32_t, std::string>> answers;  // resolve() id and text
  std::vector<std::string> requests;                         // kit requests
  int views = 0;                                             // view() calls

  // The script. By default every event and answer brings no request, the
  // view is `view_text`, and the kit knows no path.
  std::function<CoreText(std::string_view event)> on_update = [](std::string_view) { return CoreText("[]"); };
  std::function<CoreText(std::uint32_t id, std::string_view answer)> on_resolve = [](std::uint32_t,
                                                                                     std::string_view) {
    return CoreText("[]");
  };
  CoreText view_text = CoreText(R"({"banner":null,"dash":{},"rangeLabel":"Today"})");
  std::function<Reply(std::string_view request)> on_request = [](std::string_view) {
    return Reply{404, "application/json", R"({"error":"not found"})"};
  };
  double now = 1717200000000.0;  // 2024-06-01T00:00:00Z
  std::string zone = "Europe/Berlin";

  // Access bound to this object; it must outlive the access.
  CoreAccess access() {
    CoreAccess a;
    a.update = [this](std::string_view event) {
      events.emplace_back(event);
      return on_update(event);
    };
    a.resolve = [this](std::uint32_t id, std::string_view answer) {
      answers.emplace_back(id, std::string(answer));
      return on_resolve(id, answer);
    };
    a.view = [this] {
      ++views;
      return view_text;
    };
    a.request = [this](std::string_view request) {
      requests.emplace_back(request);
      return on_request(request);
    };
    a.now_ms = [this] { return now; };
    a.zone = [this] { return zone; };
    return a;
  }
};

}  // namespace dwbkit::mcp::testing
