// Carries out one data request of the app core: turns it into one call of the
// shell's host (a local request path with its query, or the setup facts) and
// shapes the reply into the data result the core accepts. It never fails:
// every problem becomes a result, most of them {"kind":"error","message":…}.
// Stateless; runs on whatever worker PanelCore starts for the request.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Panel/core/protocols.h"
#include "util/json.h"

namespace panel {

struct DataAdapter {
  // A failed host request.
  struct Failure {
    std::string message;
  };

  // What answers one request: a result object, or, for an events request the
  // host answered with 200, the host's body as it came (its events array),
  // for the core to read without a parse tree in between (all time on a
  // few years of history is tens of megabytes).
  struct Answer {
    util::json::Value result;           // meaningful when `events` is none
    std::optional<std::string> events;  // the events array's text
  };

  // The answer to the request text, e.g. {"kind":"events","device":"mac",
  // "start":…,"end":…} → the events text, {"kind":"status"} → the result.
  static Answer answer(std::string_view request, PanelHost& host);
  // The result object for the request text: answer() with the events read
  // into {"kind":"events","events":[…]} (null when they do not parse).
  static util::json::Value run(std::string_view request, PanelHost& host);
  // The result object {"kind":"events","events": <the text parsed, or null>}.
  static util::json::Value eventsResult(std::string_view events);

  // The reply body parsed as JSON (any top-level value; an unparsable body is
  // null) when the host answers 200; else a failure whose message is the
  // body's "error" text, or "HTTP <status>".
  static std::expected<util::json::Value, Failure> get(std::string_view path, PanelHost& host);

  // The query text (without "?") of the pairs in their order: names and
  // values percent-encoded as UTF-8, only letters, digits and "-._~" left as
  // they are, so "&", "=", "+", "%", "#", spaces, newlines and non-ASCII text
  // all travel encoded. No pairs: the empty text.
  static std::string query(const std::vector<std::pair<std::string, std::string>>& items);
};

}  // namespace panel
