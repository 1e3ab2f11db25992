// Dashboard records for the report tests, filled in only where a report
// reads them, and the view model as the writer writes it, read back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shared/view/write.h"
#include "util/json.h"

namespace dwbkit::mcp::testing {

inline util::json::Value written(const shared::view::ViewModel& vm) {
  return util::json::parse(shared::view::write_view_model(vm)).value();
}

inline shared::view::Bar bar(std::string title, std::string total) {
  shared::view::Bar b;
  b.tip.title = std::move(title);
  b.tip.total = std::move(total);
  return b;
}

inline shared::view::ListRow list_row(std::string name, std::optional<std::string> sub, std::string dur) {
  shared::view::ListRow r;
  r.name = std::move(name);
  r.sub = std::move(sub);
  r.dur = std::move(dur);
  return r;
}

inline shared::view::DistRow hours_row(std::string label, std::string peak) {
  shared::view::DistRow r;
  r.label = std::move(label);
  r.peak = std::move(peak);
  return r;
}

inline shared::view::FirstRow first_app(std::string name, std::uint32_t count) {
  shared::view::FirstRow f;
  f.name = std::move(name);
  f.count = count;
  return f;
}

}  // namespace dwbkit::mcp::testing
