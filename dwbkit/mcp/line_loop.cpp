#include "dwbkit/mcp/line_loop.h"

#include <unistd.h>

#include <cerrno>

#include "dwbkit/mcp/protocol.h"
#include "util/utf8.h"

namespace dwbkit::mcp {

std::optional<std::string> LineReader::next() {
  while (true) {
    const std::size_t newline = buffer_.find('\n', scanned_);
    const bool last = newline == std::string::npos && ended_;
    if (newline != std::string::npos || last) {
      if (last && start_ == buffer_.size()) return std::nullopt;
      const std::size_t end = last ? buffer_.size() : newline;
      std::string line = buffer_.substr(start_, end - start_);
      start_ = scanned_ = last ? buffer_.size() : newline + 1;
      if (line.ends_with('\r')) line.pop_back();
      return line;
    }
    // Drop the lines already handed out before reading more.
    buffer_.erase(0, start_);
    start_ = 0;
    scanned_ = buffer_.size();
    char chunk[64 * 1024];
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The end of input, or a read error, which ends it too; what was read
      // of a line before an error is dropped.
      if (n < 0) buffer_.clear();
      scanned_ = 0;
      ended_ = true;
      continue;
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

int serve(int in, int out, const CoreAccess& core) {
  LineReader reader(in);
  while (auto line = reader.next()) {
    if (!util::is_valid_utf8(*line)) break;  // not text: treated as the end of input
    if (auto reply = reply_line(*line, core)) {
      reply->push_back('\n');
      (void)write_all(out, *reply);  // a closed output loses the reply; the host may still be writing
    }
  }
  return 0;
}

}  // namespace dwbkit::mcp
