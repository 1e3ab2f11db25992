// The browser build's C functions: the app core's three entry points with the
// kit's reply wrapper ({"ok": ...} or {"err": message}), for the JavaScript
// shell. Texts go in and out as NUL-terminated UTF-8 in the module's memory;
// each returned text belongs to the caller until it hands it back to
// dwb_free_string.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "shared/native/core_reply.h"
#include "shared/native/native.h"

namespace {

char* to_c_text(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out == nullptr) return nullptr;
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return out;
}

std::string_view from_c_text(const char* text) { return text == nullptr ? std::string_view() : text; }

}  // namespace

extern "C" {

char* dwb_core_update(const char* event_json) {
  return to_c_text(shared::native::to_c_reply(shared::native::update(from_c_text(event_json))));
}

char* dwb_core_resolve(std::uint32_t id, const char* output_json) {
  return to_c_text(shared::native::to_c_reply(shared::native::resolve(id, from_c_text(output_json))));
}

char* dwb_core_view() { return to_c_text(shared::native::to_c_reply(shared::native::view())); }

void dwb_free_string(char* text) { std::free(text); }

}  // extern "C"
