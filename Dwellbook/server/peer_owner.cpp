#include "Dwellbook/server/peer_owner.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

#include "Dwellbook/server/words.h"
#include "util/atomic_file.h"

namespace server {
namespace {

constexpr std::uint8_t kTimeWait = 6;  // the kernel's TCP_TIME_WAIT

// One exact lookup (no dump) through NETLINK_SOCK_DIAG; nothing when the
// kernel cannot answer it or knows no such socket.
std::optional<uid_t> ask_sock_diag(Endpoint peer, Endpoint local) {
  const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return std::nullopt;
  // The kernel answers at once; the time-out only guards against a kernel
  // that never does.
  timeval wait{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);

  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message{};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST;
  message.header.nlmsg_seq = 1;
  message.request.sdiag_family = AF_INET;
  message.request.sdiag_protocol = IPPROTO_TCP;
  message.request.idiag_states = ~0u;
  // The socket's own end is the source, the end it is connected to the
  // destination.
  message.request.id.idiag_sport = htons(peer.port);
  message.request.id.idiag_dport = htons(local.port);
  message.request.id.idiag_src[0] = peer.address_be;
  message.request.id.idiag_dst[0] = local.address_be;
  message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  std::optional<uid_t> owner;
  if (::sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) ==
      static_cast<ssize_t>(sizeof message)) {
    alignas(nlmsghdr) char reply[4096];
    ssize_t n;
    do {
      n = ::recv(fd, reply, sizeof reply, 0);
    } while (n < 0 && errno == EINTR);
    auto* h = reinterpret_cast<nlmsghdr*>(reply);
    int left = static_cast<int>(n);
    if (n > 0 && NLMSG_OK(h, left) && h->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
        h->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
      const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
      if (found->idiag_state != kTimeWait) owner = found->idiag_uid;
    }
  }
  ::close(fd);
  return owner;
}

template <class T>
bool read_hex(std::string_view text, T& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
  return ec == std::errc() && end == text.data() + text.size();
}

// "0100007F:1F91" as the kernel prints an IPv4 endpoint: the address's four
// bytes as one native-order word, the port in host order.
bool same_endpoint(std::string_view text, Endpoint e) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  return read_hex(text.substr(0, colon), address) && read_hex(text.substr(colon + 1), port) &&
         address == e.address_be && port == e.port;
}

}  // namespace

std::optional<uid_t> owner_in_proc_table(std::string_view table, Endpoint peer, Endpoint local) {
  bool heading = true;
  while (!table.empty()) {
    const std::size_t end = table.find('\n');
    std::string_view line = table.substr(0, end);
    table.remove_prefix(end == std::string_view::npos ? table.size() : end + 1);
    if (std::exchange(heading, false)) continue;
    // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
    std::string_view fields[8];
    if (first_words(line, fields) < 8 || !same_endpoint(fields[1], peer) || !same_endpoint(fields[2], local)) continue;
    std::uint8_t state = 0;
    uid_t uid = 0;
    const auto [uid_end, ec] = std::from_chars(fields[7].data(), fields[7].data() + fields[7].size(), uid);
    if (!read_hex(fields[3], state) || ec != std::errc() || uid_end != fields[7].data() + fields[7].size()) continue;
    if (state == kTimeWait) continue;
    return uid;
  }
  return std::nullopt;
}

std::optional<uid_t> peer_owner(Endpoint peer, Endpoint local) {
  if (auto owner = ask_sock_diag(peer, local)) return owner;
  // Kernels without the TCP diagnostics module still list every socket here.
  auto table = util::read_file("/proc/net/tcp");
  if (!table) return std::nullopt;
  return owner_in_proc_table(*table, peer, local);
}

}  // namespace server
