/*
 * Builds the text key of a shown period by joining, with slashes, the query's device name, its
 * mode name and the text of the period's first day.
 */
#include "shared/view/period_key.h"

#include <cstddef>
#include <string_view>

#include <fmt/format.h>

#include "shared/time/clock.h"

namespace shared::view {

std::string period_key(const app::Query& shown) {
  // The enum values index these arrays directly, so their order has to match the enums' order.
  static constexpr std::string_view kDevices[] = {"Ios", "Mac", "All"};
  static constexpr std::string_view kModes[] = {"Week", "Day", "Month", "All"};
  return fmt::format("{}/{}/{}", kDevices[static_cast<std::size_t>(shown.device)],
                     kModes[static_cast<std::size_t>(shown.mode)], time::day_text(shown.period().first));
}

}  // namespace shared::view
