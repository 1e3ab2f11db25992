// Carries out one data request of the app core: turns it into one call of the
// shell's host (a local request path with its query, or the setup facts) and
// shapes the reply into the data result the core accepts. It never fails:
// every problem becomes a result, most of them {"kind":"error","message":…}.
// Stateless; runs on whatever worker PanelCore starts for the request.
#pragma once

#include <expected>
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

  // The result object for the request text, e.g. {"kind":"events",
  // "device":"mac","start":…,"end":…} → {"kind":"events","events":[…]}.
  static util::json::Value run(std::string_view request, PanelHost& host);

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
