/*
 * Checks a headless run's view model against the tool call's arguments and returns why the view
 * cannot answer them, or none. It reads the first recorded day, today and the dashboard's period
 * key from the view. It asks the kit's status only when the device has no first day. It then
 * rebuilds the query the core would have shown and compares its period key with the one shown.
 */
#include "dwbkit/mcp/answerable.h"

#include <fmt/format.h>

#include "dwbkit/mcp/headless.h"
#include "dwbkit/mcp/members.h"
#include "dwbkit/mcp/tool_args.h"
#include "shared/app/navigation.h"
#include "shared/app/query.h"
#include "shared/app/vocab.h"
#include "shared/view/period_key.h"

namespace dwbkit::mcp {
namespace {

using util::json::Value;
using members::member;
using members::text;

// Whether the kit's status names no record of any device: an empty history.
bool history_empty(ToolCall& call) {
  const auto& status = call.reply("/api/status");
  // A failed status request does not count as empty, so the device's own "nothing recorded"
  // message is given instead.
  return status && member(*status, "latest_ios").is_null() && member(*status, "latest_mac").is_null();
}

// The words placed before the date in the "Nothing was recorded" message, so a week reads "in the
// week of <date>". "all" never reaches that message, so it shares the day's "on ".
std::string_view period_words(shared::app::Mode mode) {
  switch (mode) {
    case shared::app::Mode::kWeek:
      return "in the week of ";
    case shared::app::Mode::kMonth:
      return "in the month of ";
    case shared::app::Mode::kDay:
    case shared::app::Mode::kAll:
      break;
  }
  return "on ";
}

}  // namespace

std::optional<std::string> why_not_answered(const Value& arguments, const Value& view, ToolCall& call) {
  const std::string label = device_label(arguments);
  const auto first = shared::app::read_day(text(view, "firstDay"));
  if (!first) {
    if (core_device(arguments) == "all" || history_empty(call)) return std::string(kNoHistoryText);
    return fmt::format("No screen time recorded yet on the {}.", label);
  }

  const auto device = shared::app::from_name<shared::app::Device>(core_device(arguments));
  const auto mode = shared::app::from_name<shared::app::Mode>(core_period(arguments));
  const auto today = shared::app::read_day(text(view, "today"));
  if (!device || !mode || !today) return "The view names no day of today; ask again.";

  shared::time::Date anchor = *today;
  if (const auto date = date_argument(arguments)) {
    // The date was read before it went to the core.
    anchor = shared::app::read_day(*date).value_or(*today);
    if (anchor > *today) {
      return fmt::format("{} is after today ({}): nothing can be recorded for it yet.", *date, text(view, "today"));
    }
    const shared::app::Query asked{anchor, {}, *mode, *device};
    if (*mode != shared::app::Mode::kAll && asked.period().end <= *first) {
      return fmt::format("Nothing was recorded {}{}: the first recorded day ({}) is {}.", period_words(*mode), *date,
                         label, text(view, "firstDay"));
    }
  }

  // The core moves a day before the first record to that first day.
  const shared::app::Query asked{std::max(anchor, *first), {}, *mode, *device};
  const std::string& shown = text(member(view, "dash"), "period");
  const std::string wanted = shared::view::period_key(asked);
  // For "all", only the key up to and including its last '/' must match. A wanted "x/y/z" accepts
  // any shown key starting "x/y/". A key without '/' gives npos + 1 = 0, an empty prefix that
  // every shown key starts with.
  const bool same = *mode == shared::app::Mode::kAll ? shown.starts_with(wanted.substr(0, wanted.rfind('/') + 1))
                                                     : shown == wanted;
  if (!same) return fmt::format("Dwellbook showed another period ({}) than the one asked ({}); ask again.", shown, wanted);
  return std::nullopt;
}

}  // namespace dwbkit::mcp
