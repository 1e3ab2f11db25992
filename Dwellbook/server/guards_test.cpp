// The listener's life (start, stop, a port in use) and the guards added to
// it: other users' connections, idle clients and the connection cap.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Dwellbook/server/testing/loopback_client.h"
#include "Dwellbook/server/testing/server_fixture.h"
#include "collector/testing/unprivileged.h"

namespace server {
namespace {

using namespace std::chrono_literals;
using testing::Client;
using testing::status_line;
using testing::ServerFixture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A listening socket of its own on 127.0.0.1 that holds a port.
struct PortHolder {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  std::uint16_t port = 0;
  PortHolder() {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && ::listen(fd, 4) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) == 0) {
      port = ntohs(at.sin_port);
    }
  }
  ~PortHolder() { release(); }
  void release() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

// What a client in a child process gets for a start-page request: the status
// line and how the connection ended.
std::string child_asks(std::uint16_t port, collector::testing::Privileges privileges) {
  auto result = collector::testing::run_in_child(
      [port] {
        Client client(port);
        if (!client.connected()) return std::string("no connection");
        client.send("GET / HTTP/1.1\r\nHost: localhost:" + std::to_string(port) + "\r\n\r\n");
        const Client::Read read = client.read_all(3s);
        const char* end = read.end == Client::End::kClosed ? "closed" : read.end == Client::End::kReset ? "reset" : "open";
        return status_line(read.bytes) + ", " + end;
      },
      privileges);
  return result ? *result : "child failed: " + result.error();
}

TEST(Guards, OtherUsersGetNothing) {
  if (!collector::testing::refusals_testable()) GTEST_SKIP() << "cannot run a client as another user here";
  ServerFixture f;
  const std::string refused = child_asks(f.port(), collector::testing::Privileges::kDrop);
  EXPECT_THAT(refused, ::testing::StartsWith("(no reply: 0 bytes)"));
  EXPECT_THAT(refused, ::testing::Not(::testing::EndsWith("open")));
  // The same child as this user is served: it is the owner that counts.
  EXPECT_EQ(child_asks(f.port(), collector::testing::Privileges::kKeep), "HTTP/1.1 200 OK, closed");
  // A refused connection holds no place: the server still answers.
  EXPECT_EQ(status_line(f.send(f.request("GET", "/"))), "HTTP/1.1 200 OK");
}

TEST(Guards, IdleConnectionsAreClosedWithoutReply) {
  ServerFixture f([](Settings& s) { s.idle_timeout = 500ms; });
  const auto start = std::chrono::steady_clock::now();
  Client silent(f.port());
  Client halfway(f.port());
  halfway.send("GET / HTTP/1.1\r\nHost: " + f.host() + "\r\n");
  for (Client* client : {&silent, &halfway}) {
    const Client::Read read = client->read_all(5s);
    EXPECT_EQ(read.bytes, "");
    EXPECT_NE(read.end, Client::End::kTimedOut);
  }
  EXPECT_GE(std::chrono::steady_clock::now() - start, 450ms);
  // A client that keeps sending is not idle, however long its head takes.
  Client slow(f.port());
  // Eight lines 150 ms apart: more than twice the time-out in all.
  const std::string request = f.request("GET", "/", "A: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\nE: 5\r\n");
  for (char c : request) {
    slow.send(std::string_view(&c, 1));
    if (c == '\n') std::this_thread::sleep_for(150ms);
  }
  EXPECT_EQ(status_line(slow.read_all().bytes), "HTTP/1.1 200 OK");
}

TEST(Guards, ConnectionsBeyondTheCapWaitForAFreePlace) {
  ServerFixture f([](Settings& s) { s.max_connections = 2; });
  // The kernel hands connections over in the order they were made, so the
  // first two take the places, whenever the server gets to them.
  auto first = std::make_unique<Client>(f.port());
  Client second(f.port());
  Client third(f.port());
  ASSERT_TRUE(third.connected());  // the kernel's listen queue takes it
  third.send(f.request("GET", "/"));
  EXPECT_TRUE(third.quiet_for(300ms));
  first.reset();  // one place frees up
  EXPECT_EQ(status_line(third.read_all().bytes), "HTTP/1.1 200 OK");
  third.close();  // its place is given back once it has closed
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(status_line(f.send(f.request("GET", "/"))), "HTTP/1.1 200 OK");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST(Guards, StartAndStopTakeEffectInOrder) {
  ServerFixture f;
  const std::uint16_t port = f.port();
  f.server().start();  // already listening: nothing changes
  EXPECT_EQ(f.server().status().port, port);

  // A connection taken before the stop is still answered.
  Client before(port);
  before.send("GET / HTTP/1.1\r\n");
  // Accepted in order: once a later connection is answered, `before` is in.
  EXPECT_EQ(status_line(f.send(f.request("GET", "/"))), "HTTP/1.1 200 OK");
  f.server().stop();
  EXPECT_EQ(f.server().status().state, MacServer::State::kStopped);
  before.send("Host: " + f.host() + "\r\n\r\n");
  EXPECT_EQ(status_line(before.read_all().bytes), "HTTP/1.1 200 OK");
  Client after(port);
  EXPECT_EQ(after.connect_error(), ECONNREFUSED);
  f.server().stop();  // stopping twice is harmless

  f.server().start();
  EXPECT_EQ(f.server().status().state, MacServer::State::kListening);
}

TEST(Guards, PortInUseIsLoggedAndHeldUntilStopped) {
  PortHolder holder;
  ASSERT_NE(holder.port, 0);
  std::vector<std::string> lines;
  std::mutex mutex;
  util::testing::TempDir dist;
  MacServer server(Settings{.root = dist.path(), .port = holder.port},
                   Hooks{.request = [](std::string_view) { return dwbkit::Reply{}; },
                         .log = [&](std::string_view line) {
                           std::lock_guard lock(mutex);
                           lines.emplace_back(line);
                         }});
  EXPECT_EQ(server.status().state, MacServer::State::kStopped);
  server.start();
  EXPECT_EQ(server.status().state, MacServer::State::kFailed);
  holder.release();
  server.start();  // a failed listener is still held: no new attempt
  EXPECT_EQ(server.status().state, MacServer::State::kFailed);
  {
    std::lock_guard lock(mutex);
    EXPECT_THAT(lines, ElementsAre("server: Address already in use"));
  }
  server.stop();
  server.start();
  const MacServer::Status status = server.status();
  EXPECT_EQ(status.state, MacServer::State::kListening);
  EXPECT_EQ(status.port, holder.port);
}

}  // namespace
}  // namespace server
