// Splitting a line at spaces, as the request line and the kernel's socket
// table are split: runs of spaces count as one, and empty pieces are dropped.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace server {

// Fills `pieces` with the first pieces of `line` and returns how many there
// were (at most pieces.size()).
inline std::size_t first_words(std::string_view line, std::span<std::string_view> pieces) {
  std::size_t found = 0;
  while (found < pieces.size()) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    line.remove_prefix(start);
    const std::size_t end = line.find(' ');
    pieces[found++] = line.substr(0, end);
    line.remove_prefix(end == std::string_view::npos ? line.size() : end);
  }
  return found;
}

}  // namespace server
