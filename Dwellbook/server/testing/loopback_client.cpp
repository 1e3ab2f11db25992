/*
 * A blocking loopback TCP client for tests. The constructor connects at once and keeps the error
 * number instead of throwing. `send` and `read_all` move raw bytes, and `parse_reply` and
 * `status_line` split what came back. Every method works on the one descriptor `fd_`, which is -1
 * after `close` or a failed socket call. `exchange` wraps a single connect, send and read for
 * tests that need only the reply.
 */
#include "Dwellbook/server/testing/loopback_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace server::testing {

Client::Client(std::uint16_t port, bool ipv6) {
  fd_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    // `fd_` stays -1 and the error is kept for `connected` and `connect_error`.
    connect_error_ = errno;
    return;
  }
  int rc;
  if (ipv6) {
    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    to.sin6_port = htons(port);
    to.sin6_addr = in6addr_loopback;
    rc = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to);
  } else {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    rc = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  // A failed connect leaves `fd_` open; the destructor closes it.
  if (rc != 0) connect_error_ = errno;
}

Client::~Client() { close(); }

void Client::close() {
  // Resetting to -1 makes a second `close`, including the destructor's, do nothing.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::uint16_t Client::local_port() const {
  sockaddr_storage at{};
  socklen_t size = sizeof at;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size) != 0) return 0;
  // The family says which address layout `getsockname` filled in; the port is converted from
  // network byte order either way.
  if (at.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(at).sin6_port);
  return ntohs(reinterpret_cast<const sockaddr_in&>(at).sin_port);
}

void Client::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a write to a connection the server closed fail with an error instead of
    // raising SIGPIPE in the test process.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // Any other error, or a zero-byte send, stops sending silently; the test sees the effect in
    // what it reads back.
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The write side alone is shut, so the server sees the end of input while this end can still read
// the reply.
void Client::finish_sending() { ::shutdown(fd_, SHUT_WR); }

Client::Read Client::read_all(std::chrono::milliseconds wait) {
  Read out;
  const auto until = std::chrono::steady_clock::now() + wait;
  char buf[65536];
  for (;;) {
    // `wait` is one overall deadline, not a per-read wait: the time left is recomputed before each
    // poll and clamped to 0 once past.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    // A poll error other than EINTR is reported as a time-out too.
    if (ready <= 0) {
      out.end = End::kTimedOut;
      return out;
    }
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    // recv returning 0 is an orderly close; the bytes read so far stay in `out`.
    if (n == 0) {
      out.end = End::kClosed;
      return out;
    }
    if (n < 0) {
      out.end = End::kReset;
      return out;
    }
    out.bytes.append(buf, static_cast<std::size_t>(n));
  }
}

bool Client::quiet_for(std::chrono::milliseconds wait) {
  pollfd p{fd_, POLLIN, 0};
  // Data and the peer's close both make poll return 1, and a poll error returns -1, so only a
  // clean 0 counts as quiet.
  return ::poll(&p, 1, static_cast<int>(wait.count())) == 0;
}

std::string exchange(std::uint16_t port, std::string_view request) {
  Client client(port);
  client.send(request);
  return client.read_all().bytes;
}

std::string HttpReply::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return value;
  }
  return {};
}

std::optional<HttpReply> parse_reply(std::string_view bytes) {
  // Everything after the first blank line is the body, kept unchanged; bytes with no blank line
  // are not a reply.
  const std::size_t end = bytes.find("\r\n\r\n");
  if (end == std::string_view::npos) return std::nullopt;
  HttpReply reply;
  std::string_view head = bytes.substr(0, end);
  reply.body = std::string(bytes.substr(end + 4));
  std::size_t line_end = head.find("\r\n");
  reply.status_line = std::string(head.substr(0, line_end));
  while (line_end != std::string_view::npos) {
    head.remove_prefix(line_end + 2);
    line_end = head.find("\r\n");
    const std::string_view line = head.substr(0, line_end);
    // Only ": " with one space splits a header; any line without it makes the whole reply
    // unparseable.
    const std::size_t colon = line.find(": ");
    if (colon == std::string_view::npos) return std::nullopt;
    reply.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
  }
  return reply;
}

std::string status_line(std::string_view bytes) {
  auto parsed = parse_reply(bytes);
  // Example: 12 bytes without a blank line give "(no reply: 12 bytes)".
  return parsed ? parsed->status_line : "(no reply: " + std::to_string(bytes.size()) + " bytes)";
}

}  // namespace server::testing
