#include "Dwellbook/app/kit_calls.h"

#include "dwbkit/include/dwbkit.h"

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

KitResponse DwbKitCalls::request(const std::string& pathAndQuery) {
  dwb_response response = dwb_request(pathAndQuery.c_str());
  KitResponse out;
  out.status = response.status;
  if (response.content_type != nullptr) out.contentType = std::string(response.content_type);
  if (response.body != nullptr) out.body = std::string(reinterpret_cast<const char*>(response.body), response.body_len);
  dwb_free_response(response);
  return out;
}

void DwbKitCalls::trim() { dwb_trim(); }

}  // namespace dwellbook::app
