// The kit's C-callable functions: thin wrappers that turn C texts into text,
// call one kit operation and hand back fresh allocations.
#include "dwbkit/include/dwbkit.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "dwbkit/c_text.h"
#include "dwbkit/collect.h"
#include "dwbkit/core_reply.h"
#include "dwbkit/kit_state.h"
#include "dwbkit/outbox.h"
#include "dwbkit/outbox_reset.h"
#include "dwbkit/request.h"
#include "dwbkit/restore.h"
#include "shared/native/native.h"
#include "util/json.h"

namespace {

// The bodies dwb_request has handed out, each the reply's own text moved here
// instead of copied (a year's export is 70 MB), found again by the address
// of its bytes when dwb_free_response gets it back.
class HandedOutBodies {
 public:
  std::uint8_t* keep(std::string body) {
    auto held = std::make_unique<std::string>(std::move(body));
    auto* bytes = reinterpret_cast<std::uint8_t*>(held->data());
    std::lock_guard lock(mutex_);
    bodies_.emplace(bytes, std::move(held));
    return bytes;
  }
  void release(const std::uint8_t* bytes) {
    std::unique_ptr<std::string> held;
    {
      std::lock_guard lock(mutex_);
      auto found = bodies_.find(bytes);
      if (found == bodies_.end()) return;
      held = std::move(found->second);
      bodies_.erase(found);
    }
    // Freed outside the lock: other threads' requests need not wait for it.
  }

 private:
  std::mutex mutex_;
  std::unordered_map<const std::uint8_t*, std::unique_ptr<std::string>> bodies_;
};

// Never destroyed: a caller may still free a response while the process exits.
HandedOutBodies& handed_out() {
  static auto* bodies = new HandedOutBodies;
  return *bodies;
}

}  // namespace

extern "C" {

void dwb_init(const char* data_dir, const char* country) {
  std::string_view country_text = dwbkit::from_c_str(country);
  if (country_text.empty()) country_text = "us";
  dwbkit::init(std::string(dwbkit::from_c_str(data_dir)), std::string(country_text));
}

char* dwb_collect(void) { return dwbkit::to_c_text(dwbkit::collect().to_json_text()); }

dwb_response dwb_request(const char* request) {
  dwbkit::Reply reply = dwbkit::request(dwbkit::from_c_str(request));
  dwb_response out{};
  out.status = reply.status;
  out.content_type = dwbkit::to_c_text(reply.content_type);
  if (!reply.body.empty()) {
    out.body_len = reply.body.size();
    out.body = handed_out().keep(std::move(reply.body));
  }
  return out;
}

void dwb_free_response(dwb_response response) {
  dwbkit::free_c_text(response.content_type);
  if (response.body != nullptr) handed_out().release(response.body);
}

void dwb_free_string(char* text) { dwbkit::free_c_text(text); }

char* dwb_outbox_pending(const char* params) {
  auto decoded = dwbkit::outbox::parse_params(dwbkit::from_c_str(params));
  if (!decoded) {
    util::json::Object reply{{"error", std::move(decoded.error())}, {"more", false}, {"records", util::json::Array{}}};
    return dwbkit::to_c_text(util::json::write(reply));
  }
  return dwbkit::to_c_text(util::json::write(dwbkit::outbox::pending(*decoded)));
}

bool dwb_outbox_sent(const char* sent) {
  auto decoded = dwbkit::outbox::parse_sent(dwbkit::from_c_str(sent));
  return decoded && dwbkit::outbox::mark_sent(*decoded).has_value();
}

char* dwb_restore_days(const char* request) {
  // Read leniently: a damaged byte in one downloaded field must not refuse
  // the whole request.
  auto decoded = dwbkit::restore::parse_params(dwbkit::from_c_str_lossy(request));
  if (!decoded) return dwbkit::to_c_text(util::json::write(util::json::Object{{"error", std::move(decoded.error())}}));
  return dwbkit::to_c_text(util::json::write(dwbkit::restore::restore(*decoded)));
}

bool dwb_outbox_reset(void) { return dwbkit::outbox::reset().has_value(); }

void dwb_trim(void) {
  auto held = dwbkit::try_store();
  if (held && *held) (*held)->shrink();
}

// The core functions never touch the kit state: they work before dwb_init.
char* dwb_core_update(const char* event_json) {
  return dwbkit::to_c_text(dwbkit::to_c_reply(shared::native::update(dwbkit::from_c_str(event_json))));
}

char* dwb_core_resolve(uint32_t id, const char* output_json) {
  return dwbkit::to_c_text(dwbkit::to_c_reply(shared::native::resolve(id, dwbkit::from_c_str(output_json))));
}

char* dwb_core_view(void) { return dwbkit::to_c_text(dwbkit::to_c_reply(shared::native::view())); }

}  // extern "C"
