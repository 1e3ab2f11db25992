/*
 * Turns the body of a browser "Save" into the kit's save target. `save_texts` picks the texts to
 * send: either the body's "overrides" and "groups" rewritten compactly, or the whole body.
 * `encode_form_value` percent-encodes each text, and `overrides_save_request` joins them into one
 * query.
 */
#include "Dwellbook/server/save_request.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <optional>

#include "util/json.h"
#include "util/utf8.h"

namespace server {
namespace {

struct SaveTexts {
  std::string map;
  std::optional<std::string> groups;
};

SaveTexts save_texts(std::string_view body) {
  namespace json = util::json;
  // With repeated keys the last one counts, so a body with two "overrides" sends the second.
  auto parsed = json::parse(body, {.duplicate_keys = json::DuplicateKeys::kLastWins});
  if (parsed) {
    const json::Value* overrides = parsed->find("overrides");
    if (overrides && overrides->is_object()) {
      SaveTexts texts{json::write(*overrides), std::nullopt};
      const json::Value* groups = parsed->find("groups");
      // Groups of any other kind (a string, a number, null) are dropped rather than sent.
      if (groups && (groups->is_object() || groups->is_array())) texts.groups = json::write(*groups);
      return texts;
    }
  }
  return {util::utf8_lossy(body), std::nullopt};
}

bool keeps(UChar32 c) {
  // Below 0x80 only letters and digits stay, so "-", "_", "." and "~" are encoded even though
  // letters and marks above 0x7F are kept.
  if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

}  // namespace

std::string encode_form_value(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Three output bytes per input byte is the most any input takes, so the string is never regrown.
  out.reserve(utf8.size() * 3);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<std::int32_t>(utf8.size());
  std::int32_t at = 0;
  while (at < length) {
    const std::int32_t start = at;
    UChar32 c = 0;
    // U8_NEXT moves `at` past one code point, or past a malformed sequence with `c` negative;
    // either way the bytes from `start` to `at` are handled together.
    U8_NEXT(bytes, at, length, c);
    if (c >= 0 && keeps(c)) {
      out.append(utf8.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
      continue;
    }
    for (std::int32_t i = start; i < at; ++i) {
      out.push_back('%');
      // Example: a space (0x20) gives "%20", "{" (0x7B) gives "%7B", and "é" gives "%C3%A9" only
      // when it is not kept, which it is.
      out.push_back(kHex[bytes[i] >> 4]);
      out.push_back(kHex[bytes[i] & 15]);
    }
  }
  return out;
}

std::string overrides_save_request(std::string_view body) {
  const SaveTexts texts = save_texts(body);
  std::string request = "/api/overrides/save?map=" + encode_form_value(texts.map);
  if (texts.groups) request += "&groups=" + encode_form_value(*texts.groups);
  return request;
}

}  // namespace server
