// Who is on the other end of a loopback connection. Any user of the machine
// can connect to 127.0.0.1; the web server answers only the user it runs for,
// so it looks up the user that owns the connecting socket.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace server {

// An IPv4 endpoint: the address as stored in a sockaddr_in (network byte
// order), the port in host order.
struct Endpoint {
  std::uint32_t address_be = 0;
  std::uint16_t port = 0;
};

// The user that owns the TCP socket whose own end is `peer` and whose other
// end is `local` (the accepted connection seen from its client), through the
// kernel's socket diagnostics, or /proc/net/tcp where those are not
// available. Nothing when no live socket matches (it has gone, or it sits in
// TIME_WAIT and no longer belongs to anyone), so a caller that refuses on
// nothing fails closed.
std::optional<uid_t> peer_owner(Endpoint peer, Endpoint local);

// The same lookup over the text of /proc/net/tcp.
std::optional<uid_t> owner_in_proc_table(std::string_view table, Endpoint peer, Endpoint local);

}  // namespace server
