// The panel's only connections to the app core and to the shell. The panel
// calls a CoreBridge from one thread at a time, never twice at once (a call
// may come while the reply of an earlier one is still being carried out):
// the main thread, or, for a large data answer and the calls waiting behind
// it, a worker of its own; a PanelHost's get and setup may be called from
// any thread, concurrently.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace panel {

// The app core's three entry points, JSON text in and out. Each reply is a
// CoreReply text ({"ok": ...} or {"err": message}); none means no reply.
class CoreBridge {
 public:
  virtual ~CoreBridge() = default;
  // One event ("\"Refresh\"", {"SetMode":"week"}) in; the effect list out.
  virtual std::optional<std::string> send(std::string_view eventJson) = 0;
  // The shell's output for pending effect `id` in; further effects out.
  virtual std::optional<std::string> respond(std::uint32_t id, std::string_view outputJson) = 0;
  // The current view model.
  virtual std::optional<std::string> view() = 0;
  // The answer to Data request `id` with the events result the host's text
  // `eventsJson` (a JSON array of raw events, as "/api/events" gives it)
  // stands for: {"now_ms": nowMs, "result": {"kind": "events", "events":
  // …}}. The text is the bridge's to keep or free: all time on a few years
  // is tens of megabytes. This one reads it into a tree (null when it does
  // not parse) and hands respond() the answer written out.
  virtual std::optional<std::string> respondEvents(std::uint32_t id, double nowMs, std::string eventsJson);
};

// The system actions the core may ask for.
struct OpenSettings {  // open that pane of the system's settings
  QString pane;
  friend bool operator==(const OpenSettings&, const OpenSettings&) = default;
};
struct LoginItem {  // register (true) or unregister the application as a login item
  bool on = true;
  friend bool operator==(const LoginItem&, const LoginItem&) = default;
};
struct Relaunch {  // start a new instance of the application and end this one
  friend bool operator==(const Relaunch&, const Relaunch&) = default;
};
struct RestartSync {  // restart the system's usage sync
  friend bool operator==(const RestartSync&, const RestartSync&) = default;
};
using SystemRequest = std::variant<OpenSettings, LoginItem, Relaunch, RestartSync>;

// A reply of the local request interface: 200 is success; any other status a
// failure whose body is, as a rule, {"error": text}.
struct HostReply {
  int status = 0;
  std::string body;  // bytes
  friend bool operator==(const HostReply&, const HostReply&) = default;
};

// The shell's services.
class PanelHost {
 public:
  virtual ~PanelHost() = default;
  // A local request ("/api/events?device=ios&start=...", "/icon/<key>").
  // Any thread; must not throw.
  virtual HostReply get(std::string_view pathAndQuery) = 0;
  // The shell's setup facts as JSON bytes, or none. Any thread.
  virtual std::optional<std::string> setup() = 0;
  // Carries out a system action. Main thread.
  virtual void system(const SystemRequest& request) = 0;
  // Hands a text (the dashboard's JSON) to the user. Main thread.
  virtual void copy(const QString& text) = 0;
};

}  // namespace panel
