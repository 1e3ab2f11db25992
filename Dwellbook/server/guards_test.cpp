// The listener's life (start, stop, a port in use) and the guards added to
// it: other users' connections, idle clients and the connection cap.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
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

// How long a connection stayed open without a reply, and how it ended.
struct Held {
  std::chrono::milliseconds open;
  std::string bytes;
  Client::End end;
};
Held held(Client& client, const std::function<void()>& meanwhile = {}) {
  const auto start = std::chrono::steady_clock::now();
  if (meanwhile) meanwhile();
  const Client::Read read = client.read_all(5s);
  return {std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start), read.bytes,
          read.end};
}

TEST(Guards, TheHeadHasDeadlinesThatBytesDoNotPushBack) {
  ServerFixture f([](Settings& s) {
    s.first_byte_timeout = 300ms;
    s.head_timeout = 900ms;
    s.idle_timeout = 600ms;
  });
  {
    Client silent(f.port());
    const Held h = held(silent);
    EXPECT_EQ(h.bytes, "");
    EXPECT_NE(h.end, Client::End::kTimedOut);
    EXPECT_GE(h.open, 250ms);
    EXPECT_LT(h.open, 800ms);
  }
  {
    // A byte every 100 ms: never idle, yet the head is not whole in time.
    Client trickle(f.port());
    const std::string request = f.request("GET", "/", "A: " + std::string(40, 'a') + "\r\n");
    const Held h = held(trickle, [&] {
      for (char c : request) {
        trickle.send(std::string_view(&c, 1));
        if (!trickle.quiet_for(100ms)) break;  // closed on it
      }
    });
    EXPECT_EQ(h.bytes, "");
    EXPECT_NE(h.end, Client::End::kTimedOut);
    EXPECT_GE(h.open, 800ms);
    EXPECT_LT(h.open, 2s);
  }
  {
    // Once the head is in, the body may take its time as long as bytes move.
    Client slow_body(f.port());
    slow_body.send(f.request("POST", "/api/overrides/save", "x-dwb: 1\r\nContent-Length: 6\r\n"));
    for (char c : std::string_view("abcdef")) {
      EXPECT_TRUE(slow_body.quiet_for(400ms));
      slow_body.send(std::string_view(&c, 1));
    }
    EXPECT_EQ(status_line(slow_body.read_all().bytes), "HTTP/1.1 200 OK");
  }
  // A request sent at once is answered as ever.
  EXPECT_EQ(status_line(f.send(f.request("GET", "/"))), "HTTP/1.1 200 OK");
}

TEST(Guards, WhenAllPlacesAreTakenTheOldestUnsentConnectionMakesRoom) {
  ServerFixture f([](Settings& s) { s.max_connections = 2; });
  // The kernel hands connections over in the order they were made.
  Client oldest(f.port());
  Client silent(f.port());
  Client half(f.port());
  half.send("GET / HTTP/1.1\r\n");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(status_line(f.send(f.request("GET", "/"))), "HTTP/1.1 200 OK");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  for (Client* gone : {&oldest, &silent}) {
    const Client::Read read = gone->read_all(2s);
    EXPECT_EQ(read.bytes, "");
    EXPECT_NE(read.end, Client::End::kTimedOut);
  }

  // Requests being answered are never dropped: a new connection waits for one
  // of them to end.
  f.clear_calls();
  f.hold("/api/");
  Client first(f.port());
  Client second(f.port());
  first.send(f.request("GET", "/api/meta?ids=a"));  // one on each lane, so that both reach the kit
  second.send(f.request("GET", "/api/events"));
  for (int i = 0; i < 200 && f.calls().size() < 2; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(f.calls().size(), 2u);
  Client third(f.port());
  third.send(f.request("GET", "/"));
  EXPECT_TRUE(third.quiet_for(300ms));
  f.release();
  for (Client* client : {&first, &second, &third}) EXPECT_EQ(status_line(client->read_all().bytes), "HTTP/1.1 200 OK");
}

TEST(Guards, SlowSendersOnEveryPlaceLockNoOneOut) {
  ServerFixture f;  // the application's places and deadlines
  std::vector<std::unique_ptr<Client>> slow;
  for (std::size_t i = 0; i < Settings{}.max_connections; ++i) {
    slow.push_back(std::make_unique<Client>(f.port()));
    slow.back()->send("GET / HTTP/1.1\r\n");
  }
  // A byte a client now and then: never idle, never a whole head.
  for (int round = 0; round < 3; ++round) {
    for (auto& client : slow) client->send("X");
    std::this_thread::sleep_for(200ms);
  }
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(status_line(f.send(f.request("GET", "/"))), "HTTP/1.1 200 OK");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST(Guards, SlowKitWorkHoldsBackNoOtherRequest) {
  ServerFixture f;
  f.hold("/api/meta");  // a lookup on the network that takes its time
  Client lookup(f.port());
  lookup.send(f.request("GET", "/api/meta?ids=a"));
  Client second_lookup(f.port());
  second_lookup.send(f.request("GET", "/api/meta?ids=b"));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(status_line(f.send(f.request("GET", "/api/status"))), "HTTP/1.1 200 OK");
  EXPECT_EQ(status_line(f.send(f.request("GET", "/"))), "HTTP/1.1 200 OK");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_TRUE(second_lookup.quiet_for(100ms));  // lookups wait for each other, in order
  f.release();
  EXPECT_EQ(status_line(lookup.read_all().bytes), "HTTP/1.1 200 OK");
  EXPECT_EQ(status_line(second_lookup.read_all().bytes), "HTTP/1.1 200 OK");
  // The lanes run side by side: only each lane's own order is fixed.
  const std::vector<std::string> calls = f.calls();
  EXPECT_THAT(calls, ::testing::UnorderedElementsAre("request /api/meta?ids=a", "collect", "request /api/status",
                                                     "request /api/meta?ids=b"));
  EXPECT_LT(std::ranges::find(calls, "request /api/meta?ids=a"), std::ranges::find(calls, "request /api/meta?ids=b"));
  EXPECT_LT(std::ranges::find(calls, "collect"), std::ranges::find(calls, "request /api/status"));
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
