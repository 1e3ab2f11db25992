// A web server of a test's own: a small served folder, a fake kit that
// records every call in order, and a listener on a free loopback port.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Dwellbook/server/mac_server.h"
#include "util/testing/temp_dir.h"

namespace server::testing {

// The served folder's start page.
inline constexpr std::string_view kIndexHtml = "<!doctype html><title>Dwellbook</title>";

class ServerFixture {
 public:
  // Writes the served folder ("dist": index.html, app.js, a "sub" folder, a
  // file beside the folder) and starts listening. `adjust` may change the
  // settings (time-out, connection cap) before the server is made.
  explicit ServerFixture(const std::function<void(Settings&)>& adjust = {});
  // Lets held kit requests go before the server ends.
  ~ServerFixture();

  MacServer& server() { return *server_; }
  std::uint16_t port() const { return port_; }
  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& folder() const { return tmp_.path(); }
  // "localhost:<port>".
  std::string host() const;

  // A request with a Host of this server, `extra` header lines (each ending
  // in CR LF) and `body` with its Content-Length when not empty.
  std::string request(std::string_view method, std::string_view target, std::string_view extra = "",
                      std::string_view body = "") const;
  // Sends `request` on a new connection and returns the raw reply.
  std::string send(std::string_view request) const;

  // What the fake kit answers next (200 "application/json" "[]" at first).
  void answer(dwbkit::Reply reply);
  // What the application's side saw, in order: "collect", "request <target>",
  // "restart", "saved", "log <line>".
  std::vector<std::string> calls() const;
  void clear_calls();

  // Kit requests whose target starts with `prefix` wait, once recorded,
  // until `release` (a slow lookup on the network).
  void hold(std::string prefix);
  void release();

 private:
  void record(std::string call);

  util::testing::TempDir tmp_;
  std::filesystem::path root_;
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  dwbkit::Reply answer_{200, "application/json", "[]"};
  std::condition_variable released_;
  std::string held_;  // empty: nothing held
  std::unique_ptr<MacServer> server_;
  std::uint16_t port_ = 0;
};

}  // namespace server::testing
