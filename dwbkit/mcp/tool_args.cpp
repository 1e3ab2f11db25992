#include "dwbkit/mcp/tool_args.h"

namespace dwbkit::mcp {

std::string text_argument(const util::json::Value& arguments, std::string_view name) {
  const util::json::Value* v = arguments.find(name);
  return v && v->is_string() ? v->as_string() : std::string();
}

std::string core_device(const util::json::Value& arguments) {
  const std::string device = text_argument(arguments, "device");
  return device == "mac" || device == "all" ? device : "ios";
}

std::string core_period(const util::json::Value& arguments) {
  const std::string period = text_argument(arguments, "period");
  return period == "week" || period == "month" || period == "all" ? period : "day";
}

std::optional<std::string> date_argument(const util::json::Value& arguments) {
  std::string date = text_argument(arguments, "date");
  if (date.empty()) return std::nullopt;
  return date;
}

std::string device_label(const util::json::Value& arguments) {
  const std::string device = text_argument(arguments, "device");
  if (device == "mac") return "Mac";
  if (device == "all") return "All Devices";
  return "iPhone";
}

}  // namespace dwbkit::mcp
