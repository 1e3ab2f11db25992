/*
 * Builds the CoreAccess the program runs with. Each member forwards to the process-wide native
 * core, the kit's request function, the system clock or the environment's zone. Events replies are
 * marked as already in writer form.
 */
#include "dwbkit/mcp/core_access.h"

#include "dwbkit/mcp/environment.h"
#include "dwbkit/request.h"
#include "shared/native/native.h"

namespace dwbkit::mcp {

CoreAccess process_core() {
  CoreAccess access;
  access.update = [](std::string_view event) { return shared::native::update(event); };
  access.resolve = [](std::uint32_t id, std::string output) {
    return shared::native::resolve_taking(id, std::move(output));
  };
  access.view = [] { return shared::native::view(); };
  access.request = [](std::string_view text) { return dwbkit::request(text); };
  access.events_in_writer_form = true;
  access.now_ms = [] { return now_ms(); };
  access.zone = [] { return zone_from_environment(); };
  return access;
}

}  // namespace dwbkit::mcp
