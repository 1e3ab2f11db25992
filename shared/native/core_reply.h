// The reply of the core functions a shell calls across a C boundary (the
// kit's dwb_core_update, dwb_core_resolve and dwb_core_view, and the same
// three of the browser build): the app core's success text wrapped
// unchanged as {"ok":<text>}, or its error text as {"err":"<text>"}.
#pragma once

#include <expected>
#include <string>

namespace shared::native {

// {"ok": followed by the success text exactly as given (already JSON: neither
// parsed nor escaped again) and "}"; or the compact JSON object
// {"err": error text}.
std::string to_c_reply(const std::expected<std::string, std::string>& result);

}  // namespace shared::native
