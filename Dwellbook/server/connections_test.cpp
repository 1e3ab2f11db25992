// How the server reads and ends connections: split and short requests, the
// limits on heads and bodies, the listener's life, and the guards that keep
// other users and idle clients out.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "Dwellbook/server/peer_owner.h"
#include "Dwellbook/server/request_head.h"
#include "Dwellbook/server/testing/loopback_client.h"
#include "Dwellbook/server/testing/server_fixture.h"

namespace server {
namespace {

using namespace std::chrono_literals;
using testing::Client;
using testing::parse_reply;
using testing::status_line;
using testing::ServerFixture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::string_view kSave = R"({"overrides":{"a":"b"}})";
const std::string kSavedMap = "request /api/overrides/save?map=%7B%22a%22%3A%22b%22%7D";

TEST(Connections, RequestInSeveralReadsIsAnsweredOnceWhole) {
  ServerFixture f;
  const std::string request = f.request("POST", "/api/overrides/save", "x-dwb: 1\r\n", kSave);
  const std::size_t head = request.find("\r\n\r\n") + 4;
  Client client(f.port());
  for (std::string_view piece : {std::string_view(request).substr(0, 10), std::string_view(request).substr(10, head - 12),
                                 std::string_view(request).substr(head - 2, 2 + 5)}) {
    client.send(piece);
    EXPECT_TRUE(client.quiet_for(150ms)) << "answered before the body was whole";
  }
  client.send(std::string_view(request).substr(head + 5));
  EXPECT_EQ(status_line(client.read_all().bytes), "HTTP/1.1 200 OK");
  EXPECT_THAT(f.calls(), ElementsAre(kSavedMap, "saved"));
}

TEST(Connections, PeerThatFinishesEarlyGetsAnAnswerForTheShorterBody) {
  ServerFixture f;
  Client client(f.port());
  client.send(f.request("POST", "/api/overrides/save", "x-dwb: 1\r\nContent-Length: 500\r\n") + "abc");
  EXPECT_TRUE(client.quiet_for(150ms));
  client.finish_sending();
  const Client::Read read = client.read_all();
  EXPECT_EQ(status_line(read.bytes), "HTTP/1.1 200 OK");
  EXPECT_EQ(read.end, Client::End::kClosed);
  EXPECT_THAT(f.calls(), ElementsAre("request /api/overrides/save?map=abc", "saved"));
}

TEST(Connections, UnfinishedHeadGetsNoReply) {
  ServerFixture f;
  Client client(f.port());
  client.send("GET / HTTP/1.1\r\nHost: " + f.host() + "\r\n");
  client.finish_sending();
  const Client::Read read = client.read_all();
  EXPECT_EQ(read.bytes, "");
  EXPECT_NE(read.end, Client::End::kTimedOut);
}

TEST(Connections, HeadEndedByLoneLineFeedsIsRefusedAtOnce) {
  ServerFixture f;  // the application's deadlines: 10 s for the head
  const std::string line = "GET / HTTP/1.1";
  const std::string host = "Host: " + f.host();
  // A blank line as readers that take a lone LF as a line end see it: the
  // server, which waits for CR LF CR LF, once kept these open unanswered
  // until the head's deadline.
  for (const std::string& request : {line + "\n" + host + "\n\n", line + "\r\n" + host + "\r\n\n",
                                     line + "\r\n" + host + "\n\r\n", line + "\n" + host + "\r\n\r\n"}) {
    Client client(f.port());
    const auto start = std::chrono::steady_clock::now();
    client.send(request);
    const Client::Read read = client.read_all(8s);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << request;
    EXPECT_EQ(status_line(read.bytes), "HTTP/1.1 400 Bad Request") << request;
    EXPECT_EQ(read.end, Client::End::kClosed) << request;
  }
  // A head not yet ended is waited for, cut after a lone LF or between a CR
  // and its LF alike.
  struct Cut {
    std::string first, rest, status;
  };
  const Cut cuts[] = {{line + "\n" + host + "\n", "\n", "HTTP/1.1 400 Bad Request"},
                      {line + "\r\n" + host + "\r\n\r", "\n", "HTTP/1.1 200 OK"},
                      {line + "\r\n" + host + "\r\n", "\r\n", "HTTP/1.1 200 OK"}};
  for (const Cut& cut : cuts) {
    Client client(f.port());
    client.send(cut.first);
    EXPECT_TRUE(client.quiet_for(300ms)) << cut.first;
    client.send(cut.rest);
    EXPECT_EQ(status_line(client.read_all().bytes), cut.status) << cut.first;
  }
  EXPECT_THAT(f.calls(), IsEmpty());
}

TEST(Connections, HeadOverTheLimitIsAnswered431) {
  ServerFixture f;
  const std::string too_large = "HTTP/1.1 431 Request Header Fields Too Large";
  // A head of exactly the limit, its blank line included, and one byte more
  // (which once slipped through when it came in one piece).
  const std::string at_limit = f.request("GET", "/", "X: " + std::string(kMaxHeadBytes - f.request("GET", "/", "X: \r\n").size(), 'a') + "\r\n");
  ASSERT_EQ(at_limit.size(), kMaxHeadBytes);
  const std::string over = f.request("GET", "/", "X: " + std::string(kMaxHeadBytes + 1 - f.request("GET", "/", "X: \r\n").size(), 'a') + "\r\n");
  const std::pair<std::string, std::string> cases[] = {
      {at_limit, "HTTP/1.1 200 OK"},
      {over, too_large},
      // 70,000 bytes without a blank line: no server waits for more.
      {"GET / HTTP/1.1\r\nX: " + std::string(70'000, 'a'), too_large},
  };
  for (const auto& [request, status] : cases) {
    Client client(f.port());
    client.send(request);
    const Client::Read read = client.read_all();
    EXPECT_EQ(status_line(read.bytes), status) << request.size();
    EXPECT_EQ(read.end, Client::End::kClosed) << request.size();  // the reply is never lost to a reset
  }
  EXPECT_THAT(f.calls(), IsEmpty());
}

TEST(Connections, ContentLengthThatCannotBeWaitedFor) {
  ServerFixture f;
  struct Case {
    const char* length;
    const char* kit_request;
  };
  // Too large: answered at once with what came along. Not a length, or a
  // negative one: no body at all.
  const Case cases[] = {
      {"2000000", "request /api/overrides/save?map=abc"},
      {"1048577", "request /api/overrides/save?map=abc"},
      {"abc", "request /api/overrides/save?map="},
      {"-5", "request /api/overrides/save?map="},
      {"-9999999999999999999999", "request /api/overrides/save?map="},
  };
  for (const Case& c : cases) {
    f.clear_calls();
    Client client(f.port());
    client.send("POST /api/overrides/save HTTP/1.1\r\nHost: " + f.host() + "\r\nx-dwb: 1\r\nContent-Length: " +
                c.length + "\r\n\r\nabc");
    EXPECT_EQ(status_line(client.read_all(3s).bytes), "HTTP/1.1 200 OK") << c.length;
    EXPECT_THAT(f.calls(), ElementsAre(c.kit_request, "saved")) << c.length;
  }
}

TEST(Connections, SecondRequestOnTheConnectionIsIgnored) {
  ServerFixture f;
  Client client(f.port());
  client.send(f.request("GET", "/") + f.request("GET", "/api/events"));
  const Client::Read read = client.read_all();
  EXPECT_EQ(status_line(read.bytes), "HTTP/1.1 200 OK");
  EXPECT_EQ(parse_reply(read.bytes)->body, testing::kIndexHtml);
  // Closed in order, so the reply is never lost to a reset.
  EXPECT_EQ(read.end, Client::End::kClosed);
  EXPECT_THAT(f.calls(), IsEmpty());
}

TEST(Connections, ListensOnIpv4LoopbackOnly) {
  ServerFixture f;
  Client v6(f.port(), /*ipv6=*/true);
  EXPECT_FALSE(v6.connected());
  EXPECT_THAT(v6.connect_error(), ::testing::AnyOf(ECONNREFUSED, EADDRNOTAVAIL, EAFNOSUPPORT));
}

TEST(Connections, PeerOwnerIsTheUserBehindTheSocket) {
  ServerFixture f;
  Client client(f.port());
  ASSERT_TRUE(client.connected());
  const std::uint32_t loopback = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(peer_owner({loopback, client.local_port()}, {loopback, f.port()}), ::geteuid());
  EXPECT_EQ(peer_owner({loopback, f.port()}, {loopback, client.local_port()}), ::geteuid());  // the server's end
  EXPECT_EQ(peer_owner({loopback, client.local_port()}, {loopback, static_cast<std::uint16_t>(f.port() + 1)}),
            std::nullopt);

  // The same lookup in the kernel's text table, for kernels without socket diagnostics.
  const std::string table =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0100007F:1F91 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 1 1 0\n"
      "   1: 0100007F:D431 0100007F:1F91 06 00000000:00000000 03:00000000 00000000     0        0 0 3 0\n"
      "   2: 0100007F:D432 0100007F:1F91 01 00000000:00000000 00:00000000 00000000  1000        0 2 1 0\n"
      "   3: 0200007F:D433 0100007F:1F91 01 00000000:00000000 00:00000000 00000000  1001        0 3 1 0\n";
  const Endpoint at_8081{loopback, 8081};
  EXPECT_EQ(owner_in_proc_table(table, {loopback, 0xD432}, at_8081), 1000u);
  EXPECT_EQ(owner_in_proc_table(table, {htonl(0x7F000002), 0xD433}, at_8081), 1001u);
  EXPECT_EQ(owner_in_proc_table(table, {loopback, 0xD431}, at_8081), std::nullopt);  // TIME_WAIT: nobody's
  EXPECT_EQ(owner_in_proc_table(table, {loopback, 0xD434}, at_8081), std::nullopt);
  EXPECT_EQ(owner_in_proc_table(table, {loopback, 0xD432}, {loopback, 8082}), std::nullopt);
  EXPECT_EQ(owner_in_proc_table("heading\n0: zz:1 y\n\n", {1, 2}, at_8081), std::nullopt);
}

}  // namespace
}  // namespace server
