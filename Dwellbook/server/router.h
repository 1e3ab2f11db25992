// What the local web server answers to one request: the Host and Origin
// checks, the two state-changing POST routes, the kit's "/api/..." and
// "/icon/..." paths, and the browser build's files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "dwbkit/reply.h"

namespace server {

// What the server asks of the application. `request`, `collect_now`,
// `restart_sync` and `overrides_saved` run on the server's kit threads (see
// KitCall) and may block them, never the thread that reads and answers
// connections; `log` runs on that thread. Only `request` is required.
struct Hooks {
  // The kit's request interface: a path with its query, answered as the kit
  // answers it (status, content type, body).
  std::function<dwbkit::Reply(std::string_view target)> request = {};
  // One collection, waited for, before "/api/status" is answered, so that the
  // status reflects the streams as they are now.
  std::function<void()> collect_now = {};
  // Restarts the system's sync daemon and waits for it.
  std::function<void()> restart_sync = {};
  // A save of category overrides was answered 200: ask the cloud writer for a
  // round. Must not wait for it.
  std::function<void()> overrides_saved = {};
  // Receives the server's log lines ("server: <reason>"); stderr when unset.
  std::function<void(std::string_view line)> log = {};
};

// The most app keys one "/api/meta" request may name; a request naming more
// is refused (400), since each new key may cost a lookup on the network.
inline constexpr std::size_t kMaxMetaIds = 500;

// Work for the kit that the router hands back instead of doing it: it may
// block (a collection, a store read, lookups on the network), so the server
// runs it off the thread that answers other connections. Each lane runs its
// calls one at a time, in order; lookups of app metadata, which may wait on
// the network for long, have a lane of their own so that they never hold
// back the rest; so does "/api/status", whose collection first may wait (a
// second at most) for a history another program holds in a write, while the
// reads beside it need no wait.
enum class Lane { kKit, kLookups, kStatus };
struct KitCall {
  Lane lane = Lane::kKit;
  std::function<dwbkit::Reply()> run;
};
// A reply made at once (refusals, static files) or the kit's work to make it.
using Routed = std::variant<dwbkit::Reply, KitCall>;

// "OK", "Bad Request", "Forbidden", "Not Found", "Method Not Allowed",
// "Request Header Fields Too Large", and "Error" for any other status (the
// kit's 500 or 502).
std::string_view reason_phrase(std::int32_t status);

// The reply's status line and headers, up to and including the blank line:
// "HTTP/1.1 200 OK", Content-Type, Content-Length, "Cache-Control: no-store",
// "Connection: close".
std::string reply_head(const dwbkit::Reply& reply);

class Router {
 public:
  // Serves `root` for a listener on `port`, whose Host and Origin texts
  // ("localhost:<port>", "http://127.0.0.1:<port>", ...) are built from it.
  // `hooks` must outlive the router.
  Router(std::filesystem::path root, std::uint16_t port, const Hooks& hooks);

  // The reply to one request, or the kit's work that makes it: `head` is the
  // text before the blank line, `body` the bytes after it (at most
  // Content-Length of them). A KitCall holds copies of what it needs, and the
  // router and its hooks, which must outlive it.
  Routed route(std::string_view head, std::string_view body) const;

 private:
  KitCall kit_request(std::string_view target) const;
  dwbkit::Reply save_overrides(const std::string& body) const;

  std::filesystem::path root_;
  std::string hosts_[2];
  std::string origins_[2];
  const Hooks& hooks_;
};

}  // namespace server
