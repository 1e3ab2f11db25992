// The local web server: HTTP/1.1 on 127.0.0.1 (port 5617) for a browser on
// this machine. It serves the panel's browser build from a folder and passes
// the build's "/api/..." and "/icon/..." requests to the kit. One request per
// connection; the reply is written whole and the connection closed.
//
// Accepting, reading, routing and replying run on one thread of its own; the
// kit's work (the hooks) runs on two threads beside it, one for lookups of
// app metadata and one for everything else, so that a slow kit request never
// holds back the other connections (see Lane in router.h).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "Dwellbook/server/router.h"

namespace server {

struct Settings {
  // The folder served: the browser build ("dist").
  std::filesystem::path root = {};
  // The listening port on 127.0.0.1; 0 takes a free one (tests), whose
  // number then also makes the accepted Host and Origin texts.
  std::uint16_t port = 5617;
  // A new connection must send its first byte within `first_byte_timeout`
  // and its whole request head within `head_timeout` of being accepted;
  // bytes that trickle in push neither back. Past them it is closed without
  // a reply, so that clients that send nothing, or a byte now and then,
  // cannot hold the server's places.
  std::chrono::milliseconds first_byte_timeout{3'000};
  std::chrono::milliseconds head_timeout{10'000};
  // Once the head is in: a connection that moves no byte in either direction
  // for this long (while its body arrives, or while its reply is read) is
  // closed. The kit's own time does not count.
  std::chrono::milliseconds idle_timeout{30'000};
  // At most this many connections are open at once. A new one beyond them
  // closes the oldest that has not sent a whole request yet; when every open
  // one has, it waits in the listen queue until one closes.
  std::size_t max_connections = 64;
};

class MacServer {
 public:
  enum class State {
    kStopped,    // no listener held
    kListening,  // accepting connections
    kFailed,     // the port could not be bound; held until `stop`
  };
  struct Status {
    State state = State::kStopped;
    std::uint16_t port = 0;  // the bound port while listening
  };

  // Starts the server's thread; nothing listens until `start`.
  MacServer(Settings settings, Hooks hooks);
  // Ends the thread; connections still open are dropped unanswered.
  ~MacServer();
  MacServer(const MacServer&) = delete;
  MacServer& operator=(const MacServer&) = delete;

  // Schedules the listener's start and returns at once. Does nothing while a
  // listener is held, listening or failed. A failure is logged as
  // "server: <reason>".
  void start();
  // Schedules the listener's end and returns at once. Connections already
  // accepted are still read and answered.
  void stop();

  // Waits until everything scheduled before has run, then reports. Must not
  // be called from a hook (the server's own thread).
  Status status() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
