// The reply of the kit's three core functions (dwb_core_update,
// dwb_core_resolve, dwb_core_view); the browser build wraps its replies the
// same way, so the wrapper lives with the core's entry points.
#pragma once

#include "shared/native/core_reply.h"

namespace dwbkit {
using shared::native::to_c_reply;
}  // namespace dwbkit
