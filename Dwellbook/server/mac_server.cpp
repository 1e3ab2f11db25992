#include "Dwellbook/server/mac_server.h"

#include <unistd.h>

#include <asio.hpp>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "Dwellbook/server/peer_owner.h"
#include "Dwellbook/server/request_head.h"
#include "util/utf8.h"

namespace server {
// Named, not anonymous: MacServer::Impl derives from Engine, and once the unity
// build includes this file into a larger one, g++ warns of a class other files
// could see deriving from one in an anonymous namespace (-Wsubobject-linkage).
namespace mac_server_engine {

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Each read asks for up to this many bytes.
constexpr std::size_t kReadSize = 65536;
// Each write hands the kernel up to this many (a year's export is 70 MB).
constexpr std::size_t kWriteSize = 1 << 20;
// How long a replied connection waits for its client to close before it is
// closed anyway (see Connection::linger).
constexpr std::chrono::milliseconds kLinger{2000};
// A failed accept (out of file descriptors, say) is tried again after this.
constexpr std::chrono::milliseconds kAcceptPause{100};

struct Listener {
  explicit Listener(asio::io_context& io) : acceptor(io) {}
  tcp::acceptor acceptor;
  std::shared_ptr<const Router> router;  // made for the bound port
  std::uint16_t port = 0;
  bool accepting = false;  // an accept is under way
  bool failed = false;     // could not listen; held until stopped
};

Endpoint endpoint_of(const tcp::endpoint& e) {
  const auto bytes = e.address().to_v4().to_bytes();
  Endpoint out;
  static_assert(sizeof out.address_be == sizeof bytes);
  std::memcpy(&out.address_be, bytes.data(), bytes.size());
  out.port = e.port();
  return out;
}

// The server's state, all of it touched on its own thread only (except
// `io`'s post and the thread's start and end).
struct Engine {
  Engine(Settings s, Hooks h) : settings(std::move(s)), hooks(std::move(h)) {
    thread = std::thread([this] { io.run(); });
  }
  ~Engine() {
    io.stop();
    thread.join();
  }

  void log(std::string_view reason) {
    const std::string line = "server: " + std::string(reason);
    if (hooks.log) {
      hooks.log(line);
    } else {
      std::fprintf(stderr, "%s\n", line.c_str());
    }
  }

  void start_listener();
  void stop_listener();
  void arm_accept();
  void accepted(const Listener& listener, tcp::socket socket);
  void connection_closed() {
    --open;
    arm_accept();
  }

  // Declared first so that it goes last: the handlers it still holds own the
  // connections, which must not outlive it.
  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
  const Settings settings;
  const Hooks hooks;
  const uid_t user = ::geteuid();
  std::shared_ptr<Listener> listener;
  std::size_t open = 0;  // accepted connections not yet closed
  asio::steady_timer accept_pause{io};
  std::thread thread;  // last: starts once everything above is built
};

// One accepted connection, from its first read to its close. Every step runs
// on the server's thread; pending operations hold it alive.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(Engine& server, tcp::socket socket, std::shared_ptr<const Router> router)
      : server_(server), socket_(std::move(socket)), router_(std::move(router)), idle_(server.io) {}

  void begin() {
    touch();
    watch();
    read();
  }

 private:
  enum class Stage { kReading, kWriting, kLingering };

  void touch() { deadline_ = Clock::now() + server_.settings.idle_timeout; }

  // The idle time-out: one timer per connection, pushed forward by `touch`
  // through its deadline instead of being cancelled on every read.
  void watch() {
    idle_.expires_at(deadline_);
    idle_.async_wait([self = shared_from_this()](const asio::error_code& ec) {
      if (ec || self->closed_) return;
      // Bytes waiting to be read mean a busy server, not an idle client.
      asio::error_code ignored;
      if (self->stage_ == Stage::kReading && self->socket_.available(ignored) > 0) self->touch();
      if (Clock::now() < self->deadline_) return self->watch();
      self->close();
    });
  }

  void read() {
    const std::size_t old = buffer_.size();
    buffer_.resize(old + kReadSize);
    socket_.async_read_some(asio::buffer(buffer_.data() + old, kReadSize),
                            [self = shared_from_this(), old](const asio::error_code& ec, std::size_t n) {
                              self->buffer_.resize(old + n);
                              self->on_read(ec, n, old);
                            });
  }

  void on_read(const asio::error_code& ec, std::size_t n, std::size_t old) {
    if (closed_) return;
    if (n > 0) touch();
    const bool complete = ec == asio::error::eof;  // the client has finished sending
    const bool failed = ec && !complete;
    if (!head_end_) {
      head_end_ = find_head_end(buffer_, old >= 3 ? old - 3 : 0);
      if (!head_end_) {
        if (!complete && !failed && buffer_.size() <= kMaxHeadBytes) return read();
        return close();  // nothing to answer: no reply
      }
      head_ = util::utf8_lossy(std::string_view(buffer_).substr(0, *head_end_));
      body_length_ = content_length(head_);
    }
    const std::size_t body_start = *head_end_ + 4;
    const std::size_t arrived = buffer_.size() - body_start;
    const bool whole = static_cast<std::uint64_t>(body_length_) <= arrived;
    if (!complete && !failed && !whole && body_length_ <= kMaxAwaitedBody) return read();
    // Bytes past the announced body, such as a second request, are ignored.
    const std::size_t take = whole ? static_cast<std::size_t>(body_length_) : arrived;
    respond(route(std::string_view(buffer_).substr(body_start, take)));
  }

  dwbkit::Reply route(std::string_view body) {
    try {
      return router_->route(head_, body);
    } catch (const std::exception&) {
      // A hook that throws must not leave the connection unanswered.
      return {500, "text/plain", "error"};
    }
  }

  void respond(dwbkit::Reply reply) {
    stage_ = Stage::kWriting;
    reply_ = std::move(reply);
    reply_head_ = reply_head(reply_);
    const std::array<asio::const_buffer, 2> message{asio::buffer(reply_head_), asio::buffer(reply_.body)};
    asio::async_write(
        socket_, message,
        [self = shared_from_this()](const asio::error_code& ec, std::size_t) -> std::size_t {
          self->touch();  // progress, however slow the client reads
          return ec ? 0 : kWriteSize;
        },
        [self = shared_from_this()](const asio::error_code&, std::size_t) { self->linger(); });
  }

  // The reply is out (or could not be sent). Closing at once while request
  // bytes are still unread makes the kernel reset the connection, and a
  // client can then lose the reply it has not read yet; so the sending side
  // is shut, and the rest the client sends is read and dropped until it
  // closes, for a short while at most.
  void linger() {
    if (closed_) return;
    stage_ = Stage::kLingering;
    asio::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    deadline_ = Clock::now() + std::min<std::chrono::milliseconds>(kLinger, server_.settings.idle_timeout);
    watch();  // the deadline moved closer: the timer must follow
    drain();
  }

  void drain() {
    buffer_.resize(4096);
    socket_.async_read_some(asio::buffer(buffer_), [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
      if (self->closed_) return;
      if (ec) return self->close();
      self->drain();
    });
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    asio::error_code ignored;
    socket_.close(ignored);
    idle_.cancel();
    server_.connection_closed();
  }

  Engine& server_;
  tcp::socket socket_;
  std::shared_ptr<const Router> router_;
  asio::steady_timer idle_;
  Clock::time_point deadline_;
  Stage stage_ = Stage::kReading;
  bool closed_ = false;
  std::string buffer_;
  std::optional<std::size_t> head_end_;  // where CR LF CR LF starts
  std::string head_;
  std::int64_t body_length_ = 0;
  dwbkit::Reply reply_;
  std::string reply_head_;
};

}  // namespace mac_server_engine

using mac_server_engine::Engine;

struct MacServer::Impl : Engine {
  using Engine::Engine;
};

void Engine::start_listener() {
  if (listener) return;
  auto made = std::make_shared<Listener>(io);
  const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), settings.port);
  asio::error_code ec;
  made->acceptor.open(endpoint.protocol(), ec);
  if (ec) return log(ec.message());  // nothing held: the next start tries again
  made->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) made->acceptor.bind(endpoint, ec);
  if (!ec) made->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (!ec) made->port = made->acceptor.local_endpoint(ec).port();
  listener = made;
  if (ec) {
    // Held as failed, so that only a stop and a new start try again.
    log(ec.message());
    made->failed = true;
    asio::error_code ignored;
    made->acceptor.close(ignored);
    return;
  }
  made->router = std::make_shared<Router>(settings.root, made->port, hooks);
  arm_accept();
}

void Engine::stop_listener() {
  if (!listener) return;
  asio::error_code ignored;
  listener->acceptor.close(ignored);
  listener.reset();
}

void Engine::arm_accept() {
  const std::shared_ptr<Listener> current = listener;
  if (!current || current->failed || current->accepting || open >= settings.max_connections) return;
  current->accepting = true;
  current->acceptor.async_accept([this, current](const asio::error_code& ec, tcp::socket socket) {
    current->accepting = false;
    if (current != listener) return;  // stopped meanwhile
    if (!ec) {
      accepted(*current, std::move(socket));
      return arm_accept();
    }
    if (ec == asio::error::connection_aborted) return arm_accept();
    accept_pause.expires_after(kAcceptPause);
    accept_pause.async_wait([this](const asio::error_code& wait) {
      if (!wait) arm_accept();
    });
  });
}

void Engine::accepted(const Listener& from, tcp::socket socket) {
  asio::error_code remote_ec, local_ec;
  const tcp::endpoint remote = socket.remote_endpoint(remote_ec);
  const tcp::endpoint local = socket.local_endpoint(local_ec);
  if (remote_ec || local_ec || !remote.address().is_v4()) return;
  // Any user of this machine can reach 127.0.0.1, and the history is this
  // user's alone: another user's connection is closed without a word.
  const std::optional<uid_t> owner = peer_owner(endpoint_of(remote), endpoint_of(local));
  if (!owner || *owner != user) return;
  ++open;
  std::make_shared<Connection>(*this, std::move(socket), from.router)->begin();
}

MacServer::MacServer(Settings settings, Hooks hooks) : impl_(std::make_unique<Impl>(std::move(settings), std::move(hooks))) {}

MacServer::~MacServer() = default;

void MacServer::start() {
  asio::post(impl_->io, [impl = impl_.get()] { impl->start_listener(); });
}

void MacServer::stop() {
  asio::post(impl_->io, [impl = impl_.get()] { impl->stop_listener(); });
}

MacServer::Status MacServer::status() const {
  auto report = [impl = impl_.get()] {
    Status s;
    if (impl->listener) {
      s.state = impl->listener->failed ? State::kFailed : State::kListening;
      s.port = impl->listener->port;
    }
    return s;
  };
  if (std::this_thread::get_id() == impl_->thread.get_id()) return report();
  std::packaged_task<Status()> task(report);
  std::future<Status> answer = task.get_future();
  // Wrapped: Asio would take a bare packaged_task as a completion token.
  asio::post(impl_->io, [task = std::move(task)]() mutable { task(); });
  return answer.get();
}

}  // namespace server
