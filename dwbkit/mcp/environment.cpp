/*
 * Supplies the wall clock in milliseconds and the time-zone name from `TZ` or the "/etc/localtime"
 * link. zone_from_environment gathers both inputs, and the pure zone_name picks between them.
 */
#include "dwbkit/mcp/environment.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "util/utf8.h"

namespace dwbkit::mcp {

double now_ms() {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  // duration_cast truncates to whole milliseconds, and a clock set before 1970 is clamped to 0
  // rather than going negative.
  return ms < 0 ? 0.0 : static_cast<double>(ms);
}

std::string zone_name(std::optional<std::string_view> tz, std::optional<std::string_view> localtime_target) {
  // A non-empty, valid UTF-8 `TZ` wins over the link even when the link names a zone; an invalid
  // one falls through to the link.
  if (tz && !tz->empty() && util::is_valid_utf8(*tz)) {
    std::string_view name = *tz;
    if (name.starts_with(':')) name.remove_prefix(1);
    return std::string(name);
  }
  if (localtime_target && util::is_valid_utf8(*localtime_target)) {
    constexpr std::string_view kMarker = "zoneinfo/";
    const std::size_t first = localtime_target->find(kMarker);
    if (first != std::string_view::npos) {
      const std::string_view rest = localtime_target->substr(first + kMarker.size());
      // Only the text between the first and second markers is kept: "/a/zoneinfo/b/zoneinfo/c"
      // gives "b/".
      return std::string(rest.substr(0, rest.find(kMarker)));
    }
  }
  return "UTC";
}

std::string zone_from_environment() {
  std::error_code ec;
  // The error_code overload reports a missing file or non-link through `ec` instead of throwing,
  // which leaves `link` empty.
  const std::filesystem::path target = std::filesystem::read_symlink("/etc/localtime", ec);
  std::optional<std::string_view> link;
  if (!ec) link = target.native();
  const char* tz = std::getenv("TZ");
  return zone_name(tz ? std::optional<std::string_view>(tz) : std::nullopt, link);
}

}  // namespace dwbkit::mcp
