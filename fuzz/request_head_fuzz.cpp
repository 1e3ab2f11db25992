// fuzz-sources: Dwellbook/server/request_head.cpp util/utf8.cpp
// Any program on this machine can send the local web server a request head:
// finding its end and reading the request line, headers and body length must
// take any bytes and stay inside them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Dwellbook/server/request_head.h"
#include "util/utf8.h"

namespace {

bool inside(std::string_view part, std::string_view whole) {
  return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // As the server reads: the head is the text before the blank line, made
  // UTF-8. The blank line is two LFs with at most a CR before each, and only
  // CR LF CR LF is strict; without one, no CR LF CR LF was passed over.
  const std::size_t from = size % 7;
  const auto end = server::find_head_end(bytes, from);
  if (end) {
    if (end->head >= end->body || end->body > size) __builtin_trap();
    const std::string_view blank = bytes.substr(end->head, end->body - end->head);
    if (blank != "\n\n" && blank != "\r\n\n" && blank != "\n\r\n" && blank != "\r\n\r\n") __builtin_trap();
    if (end->strict != (blank == "\r\n\r\n")) __builtin_trap();
  } else if (bytes.find("\r\n\r\n", from) != std::string_view::npos) {
    __builtin_trap();
  }
  const std::string head = util::utf8_lossy(end ? bytes.substr(0, end->head) : bytes);

  if (server::content_length(head) < 0) __builtin_trap();
  for (std::string_view name : {"host", "origin", "x-dwb", "content-length"}) {
    if (auto value = server::header(name, head); value && !inside(*value, head)) __builtin_trap();
  }
  // A head the server accepts has no lone CR or LF, and a Host without white
  // space or control bytes.
  if (server::well_formed_head(head)) {
    for (std::size_t i = 0; i < head.size(); ++i) {
      if (head[i] == '\r' && (i + 1 == head.size() || head[i + 1] != '\n')) __builtin_trap();
      if (head[i] == '\n' && (i == 0 || head[i - 1] != '\r')) __builtin_trap();
    }
    if (auto host = server::header("host", head); host && host->find_first_of(" \t\r\n\x7f") != std::string_view::npos) {
      __builtin_trap();
    }
  }
  if (auto line = server::request_line(head)) {
    if (line->method.empty() || line->target.empty() || !inside(line->method, head) || !inside(line->target, head)) {
      __builtin_trap();
    }
    const std::string_view path = server::target_path(line->target);
    if (path.empty() || path.find('?') != std::string_view::npos) __builtin_trap();
  }
  return 0;
}
