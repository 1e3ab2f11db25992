// The plain texts of the events answers, found eight bytes at a time: what
// the plain events reader and the check of a written events answer share.
#pragma once

#include <cstdint>
#include <cstring>

namespace shared::app::plain_text {

// An ASCII digit, whatever the locale says.
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The end of the text that starts at `p` (just after its opening quote): its
// closing quote, or null when an escape or a control character comes first,
// or the input ends. `high` tells whether a byte above ASCII was passed.
inline const char* text_end(const char* p, const char* end, bool& high) {
  // Eight bytes at a time while none of them is a quote, a backslash or a
  // control character.
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  while (end - p >= 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, p, 8);
    const std::uint64_t quote = chunk ^ (kOnes * '"');
    const std::uint64_t backslash = chunk ^ (kOnes * '\\');
    const std::uint64_t stop =
        ((chunk - kOnes * 0x20) & ~chunk) | ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash);
    if ((stop & kHighs) != 0) break;
    high |= (chunk & kHighs) != 0;
    p += 8;
  }
  for (; p != end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"') return p;
    if (c == '\\' || c < 0x20) return nullptr;
    high |= c >= 0x80;
  }
  return nullptr;
}

}  // namespace shared::app::plain_text
