#include "dwbkit/mcp/app_usage_text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "dwbkit/mcp/text.h"
#include "dwbkit/mcp/tool_args.h"
#include "dwbkit/mcp/members.h"
#include "shared/categories/lower.h"

namespace dwbkit::mcp {
namespace {

using util::json::Array;
using util::json::Value;
using members::json_text;
using members::list;
using members::member;
using members::text;

constexpr std::size_t kMatchesReported = 5;
constexpr std::size_t kNamesListed = 20;

// Names compare as whole JSON values: a text equals only the same text, and
// two rows without a name are alike.
bool same_name(const Value* a, const Value* b) { return a && b ? *a == *b : a == b; }

// The first entry of `entries` whose member `key` is `name`, or null.
const Value* first_named(const Array& entries, std::string_view key, const Value* name) {
  for (const Value& entry : entries) {
    if (same_name(entry.find(key), name)) return &entry;
  }
  return nullptr;
}

// Whole minutes of a duration as the list writes it ("5h 1m", "2h", "40m");
// none for any other text.
std::optional<std::int64_t> duration_minutes(std::string_view dur) {
  std::int64_t minutes = 0;
  bool any = false;
  while (!dur.empty()) {
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(dur.data(), dur.data() + dur.size(), n);
    if (error != std::errc() || end == dur.data() + dur.size()) return std::nullopt;
    dur.remove_prefix(static_cast<std::size_t>(end - dur.data()));
    if (dur.front() == 'h') minutes += n * 60;
    else if (dur.front() == 'm') minutes += n;
    else return std::nullopt;
    any = true;
    dur.remove_prefix(1);
    if (dur.starts_with(' ')) dur.remove_prefix(1);
  }
  if (!any) return std::nullopt;
  return minutes;
}

// The period's total in minutes: the sum of the whole list's rows, which
// hold every app the total counts. None when a row's time cannot be read.
std::optional<std::int64_t> total_minutes(const Array& rows) {
  std::int64_t total = 0;
  for (const Value& row : rows) {
    const auto minutes = duration_minutes(text(row, "dur"));
    if (!minutes) return std::nullopt;
    total += *minutes;
  }
  return total;
}

// ", 45% of the total"; "under 1%" for a share that rounds to none (a row
// of the list always has some use).
std::string share_piece(const Value& row, std::optional<std::int64_t> total) {
  const auto minutes = duration_minutes(text(row, "dur"));
  if (!minutes || !total || *total <= 0) return "";
  const std::int64_t percent = (*minutes * 200 + *total) / (*total * 2);  // rounded half up
  if (percent == 0) return ", under 1% of the total";
  return fmt::format(", {}% of the total", percent);
}

std::string match_line(const Value& row, const Array& rows, const Value& dash, std::optional<std::int64_t> total) {
  const Value* name = row.find("name");
  const auto first_same = std::find_if(rows.begin(), rows.end(),
                                       [&](const Value& other) { return same_name(other.find("name"), name); });
  const std::size_t rank = static_cast<std::size_t>(first_same - rows.begin()) + 1;
  std::string line = fmt::format("{}: {} (rank {} of {}){}", text(row, "name"), text(row, "dur"), rank, rows.size(),
                                 share_piece(row, total));
  if (const Value& sub = member(row, "sub"); sub.is_string()) line += fmt::format(", category {}", sub.as_string());
  if (const Value* hours = first_named(list(member(dash, "dist"), "rows"), "label", name)) {
    line += fmt::format(", most used around {}", text(*hours, "peak"));
  }
  if (const Value* first = first_named(list(member(dash, "pickups"), "first"), "name", name)) {
    line += fmt::format(", first app after a pickup {} times", json_text(*first, "count"));
  }
  return line;
}

}  // namespace

std::string search_text(std::string_view app) { return shared::categories::lower_name(trim_white_space(app)); }

std::vector<const Value*> find_apps(const Array& rows, std::string_view search) {
  std::vector<const Value*> found;
  for (const Value& row : rows) {
    if (shared::categories::lower_name(text(row, "name")).find(search) != std::string::npos) found.push_back(&row);
  }
  return found;
}

std::string app_usage_text(const Value& arguments, const Value& view) {
  const std::string header = fmt::format("{} · {}", device_label(arguments), text(view, "rangeLabel"));
  const Value& dash = member(view, "dash");
  const Array& rows = list(member(dash, "list"), "rows");
  const std::string app = members::text(arguments, "app");
  const auto matches = find_apps(rows, search_text(app));

  if (matches.empty()) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < std::min(rows.size(), kNamesListed); ++i) names.push_back(text(rows[i], "name"));
    return fmt::format("No app matching \"{}\" was used ({}). Apps used: {}.", app, header, fmt::join(names, ", "));
  }

  std::vector<std::string> lines{header};
  const auto total = total_minutes(rows);
  for (std::size_t i = 0; i < std::min(matches.size(), kMatchesReported); ++i) {
    lines.push_back(match_line(*matches[i], rows, dash, total));
  }
  const Value& hero = member(dash, "hero");
  if (const std::string& delta = text(hero, "delta"); !delta.empty()) {
    lines.push_back(fmt::format("All apps: {} {} ({})", shared::categories::lower_name(text(hero, "label")),
                                text(hero, "value"), delta));
  }
  return fmt::format("{}", fmt::join(lines, "\n"));
}

}  // namespace dwbkit::mcp
