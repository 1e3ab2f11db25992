// A plain blocking TCP client for the web server's tests: raw bytes out, raw
// bytes back, and how the server ended the connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server::testing {

using namespace std::chrono_literals;

class Client {
 public:
  // Connects to 127.0.0.1:`port` (or to ::1 when `ipv6`); see `connected`.
  explicit Client(std::uint16_t port, bool ipv6 = false);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Whether the connection was made, and the error number when it was not.
  bool connected() const { return connect_error_ == 0; }
  int connect_error() const { return connect_error_; }
  // The port of this end of the connection.
  std::uint16_t local_port() const;

  void send(std::string_view bytes);
  // Half-closes: the server sees the end of the request.
  void finish_sending();
  void close();

  enum class End {
    kClosed,    // the server closed in order
    kReset,     // the connection was reset
    kTimedOut,  // still open after the wait
  };
  struct Read {
    std::string bytes;
    End end = End::kTimedOut;
  };
  // Reads until the server ends the connection or `wait` passes.
  Read read_all(std::chrono::milliseconds wait = 5s);
  // Whether anything (bytes or the end) arrives within `wait`.
  bool quiet_for(std::chrono::milliseconds wait);

 private:
  int fd_ = -1;
  int connect_error_ = 0;
};

// Connects, sends `request`, reads until the server closes.
std::string exchange(std::uint16_t port, std::string_view request);

// A reply split into its parts; nothing when `bytes` is not one.
struct HttpReply {
  std::string status_line;  // "HTTP/1.1 200 OK"
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The first header of that name (exact case), or empty.
  std::string header(std::string_view name) const;
};
std::optional<HttpReply> parse_reply(std::string_view bytes);
// The reply's status line ("HTTP/1.1 200 OK"), or "(no reply: N bytes)".
std::string status_line(std::string_view bytes);

}  // namespace server::testing
