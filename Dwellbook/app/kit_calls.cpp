#include "Dwellbook/app/kit_calls.h"

#include "dwbkit/include/dwbkit.h"
#include "dwbkit/request.h"

namespace dwellbook::app {

void DwbKitCalls::init(const std::string& dataFolder, const std::string& country) {
  dwb_init(dataFolder.c_str(), country.c_str());
}

std::optional<std::string> DwbKitCalls::collect() {
  char* report = dwb_collect();
  if (report == nullptr) return std::nullopt;
  std::string text(report);
  dwb_free_string(report);
  return text;
}

// The kit's own call rather than its C function, whose body is a copy: an
// all-time answer is tens of megabytes, moved from the kit to the core whole.
KitResponse DwbKitCalls::request(const std::string& pathAndQuery) {
  dwbkit::Reply reply = dwbkit::request(pathAndQuery);
  KitResponse out;
  out.status = reply.status;
  out.contentType = std::move(reply.content_type);
  if (!reply.body.empty()) out.body = std::move(reply.body);
  return out;
}

void DwbKitCalls::trim() { dwb_trim(); }

}  // namespace dwellbook::app
