// The server's line loop over two file descriptors: one message per line in,
// one reply per line out, strictly one at a time (a reply is written whole
// before the next line is read).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dwbkit/mcp/core_access.h"

namespace dwbkit::mcp {

// Splits the bytes of a descriptor into lines: at each "\n", which is
// removed together with one "\r" before it. A last line without "\n" still
// counts. Interrupted reads are retried.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}

  // The next line; none at the end of input or on a read error.
  std::optional<std::string> next();

 private:
  int fd_;
  std::string buffer_;
  std::size_t start_ = 0;    // where the next line begins in buffer_
  std::size_t scanned_ = 0;  // buffer_ holds no "\n" from start_ up to here
  bool ended_ = false;
};

// Writes all of `bytes` to `fd`, retrying interrupted and partial writes.
// False when the descriptor refuses them (a closed pipe): the rest is lost.
bool write_all(int fd, std::string_view bytes);

// Answers the lines of `in` on `out` (reply_line() of each, followed by
// "\n") until the input ends, a read fails or a line is not UTF-8. A reply
// that cannot be written is lost and reading goes on. Returns the exit
// status, 0.
int serve(int in, int out, const CoreAccess& core);

}  // namespace dwbkit::mcp
