#include "dwbkit/mcp/text.h"

#include <cstdint>

namespace dwbkit::mcp {
namespace {

// The code points of the Unicode White_Space property.
bool is_white_space(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Length in bytes of the UTF-8 sequence led by `lead`; 0 for a byte that
// cannot lead one.
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// The code point of the well-formed enough sequence at `at`, with its length;
// length 0 when none starts there.
struct Decoded {
  std::uint32_t code = 0;
  std::size_t length = 0;
};

Decoded decode_at(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t n = sequence_length(lead);
  if (n == 0 || at + n > text.size()) return {};
  std::uint32_t code = n == 1 ? lead : lead & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(text[at + i]);
    if ((b & 0xC0) != 0x80) return {};
    code = (code << 6) | (b & 0x3F);
  }
  return {code, n};
}

// Where the white-space sequence that ends just before `end` starts; `end`
// when none does. Continuation bytes are walked back to their lead.
std::size_t white_tail_start(std::string_view text, std::size_t end) {
  std::size_t lead = end;
  do {
    if (lead == 0) return end;
    --lead;
  } while ((static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80 && end - lead < 4);
  const Decoded d = decode_at(text, lead);
  if (d.length != end - lead || !is_white_space(d.code)) return end;
  return lead;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const Decoded d = decode_at(text, begin);
    if (d.length == 0 || !is_white_space(d.code)) break;
    begin += d.length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t start = white_tail_start(text, end);
    if (start == end || start < begin) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace dwbkit::mcp
