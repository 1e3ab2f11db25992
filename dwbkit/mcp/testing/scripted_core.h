// A stand-in for the app core and the kit behind a tool call: it records
// every event, answer and kit request it is given and replies from a script,
// so tests see exactly what the headless run sends and in which order.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dwbkit/mcp/core_access.h"
#include "dwbkit/reply.h"
#include "shared/app/navigation.h"
#include "shared/app/vocab.h"
#include "shared/view/dashboard.h"
#include "util/json.h"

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
  // The view: `view_text` when set; otherwise one that shows what the events
  // asked for, as the core would: the device, mode and anchor of the last
  // SetDevice, SetMode and SetAnchor (the anchor only after the last Start;
  // the core keeps it within `first_day` and today, the UTC day of `now`),
  // with `dash` for the dashboard's other members.
  std::optional<CoreText> view_text;
  std::string dash = "{}";
  std::string first_day = "2024-01-01";  // empty: no record ("firstDay" null)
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
      follow(event);
      return on_update(event);
    };
    a.resolve = [this](std::uint32_t id, std::string_view answer) {
      answers.emplace_back(id, std::string(answer));
      return on_resolve(id, answer);
    };
    a.view = [this] {
      ++views;
      return view_text ? *view_text : CoreText(shown_view());
    };
    a.request = [this](std::string_view request) {
      requests.emplace_back(request);
      return on_request(request);
    };
    a.now_ms = [this] { return now; };
    a.zone = [this] { return zone; };
    return a;
  }

  // What the events so far asked the core to show (see view_text).
  std::string device = "ios";
  std::string mode = "day";
  std::optional<std::string> date;

  void follow(std::string_view event) {
    const auto e = util::json::parse(event);
    if (!e || !e->is_object()) return;
    if (e->find("Start")) date.reset();
    if (const auto* v = e->find("SetDevice"); v && v->is_string()) device = v->as_string();
    if (const auto* v = e->find("SetMode"); v && v->is_string()) mode = v->as_string();
    if (const auto* v = e->find("SetAnchor"); v && v->is_string()) date = v->as_string();
  }

  std::string shown_view() const {
    namespace app = shared::app;
    const shared::time::Date today = shared::time::Clock().local(now).date;
    const shared::time::Date first = app::read_day(first_day).value_or(today);
    const app::Mode m = app::from_name<app::Mode>(mode).value_or(app::Mode::kDay);
    shared::time::Date anchor = date ? app::read_day(*date).value_or(today) : today;
    anchor = m == app::Mode::kAll ? first : std::max(first, std::min(anchor, today));
    util::json::Value shown = util::json::parse(dash).value();
    shown.as_object()["period"] = shared::view::period_key(
        app::Query{anchor, shared::time::add_days(today, 1), m, app::from_name<app::Device>(device).value()});
    return util::json::write(util::json::Object{{"banner", nullptr},
                                                {"dash", std::move(shown)},
                                                {"firstDay", first_day.empty() ? util::json::Value()
                                                                               : util::json::Value(first_day)},
                                                {"rangeLabel", "Today"},
                                                {"today", shared::time::day_text(today)}});
  }
};

}  // namespace dwbkit::mcp::testing
