#include "Dwellbook/server/mac_server.h"

#include <unistd.h>

#include <asio.hpp>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <deque>
#include <future>
#include <list>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>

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

class Connection;

// The server's state, all of it touched on its own thread only (except
// `io`'s post, the kit lanes, and the thread's start and end).
struct Engine {
  Engine(Settings s, Hooks h) : settings(std::move(s)), hooks(std::move(h)) {
    thread = std::thread([this] { io.run(); });
  }
  ~Engine() {
    io.stop();
    thread.join();
    // A kit call under way finishes; those not started are dropped.
    kit_threads.stop();
    kit_threads.join();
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
  // Closes the oldest connection that has not sent a whole request; false
  // when there is none.
  bool evict_oldest_unsent();
  void begin(tcp::socket socket, std::shared_ptr<const Router> router);
  void connection_closed(std::list<Connection*>::iterator place);

  // Declared first so that it goes last: the handlers it still holds own the
  // connections, which must not outlive it.
  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
  // The kit's threads, one a lane (their calls hold connections too).
  asio::thread_pool kit_threads{3};
  asio::strand<asio::thread_pool::executor_type> kit_lane = asio::make_strand(kit_threads);
  asio::strand<asio::thread_pool::executor_type> lookups_lane = asio::make_strand(kit_threads);
  asio::strand<asio::thread_pool::executor_type> status_lane = asio::make_strand(kit_threads);
  const Settings settings;
  const Hooks hooks;
  const uid_t user = ::geteuid();
  std::shared_ptr<Listener> listener;
  std::list<Connection*> open;  // accepted connections not yet closed, oldest first
  // Accepted while every place was taken by a request being answered: each
  // starts once a place frees up, as if it were still in the listen queue.
  std::deque<std::pair<tcp::socket, std::shared_ptr<const Router>>> waiting;
  asio::steady_timer accept_pause{io};
  std::thread thread;  // last: starts once everything above is built
};

// The reply when routing or the kit fails: a connection is always answered.
template <typename Work>
dwbkit::Reply guarded(Work&& work) {
  try {
    return std::forward<Work>(work)();
  } catch (const std::exception&) {
    return {500, "text/plain", "error"};
  }
}

// One accepted connection, from its first read to its close. Every step runs
// on the server's thread, except the kit call it hands to a lane; pending
// operations hold it alive.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(Engine& server, tcp::socket socket, std::shared_ptr<const Router> router)
      : server_(server), socket_(std::move(socket)), router_(std::move(router)), timer_(server.io) {}

  void begin(std::list<Connection*>::iterator place) {
    place_ = place;
    deadline_ = head_deadline();
    watch();
    read();
  }

  // Not yet routed: its head or body is still arriving.
  bool sending_request() const { return !closed_ && (stage_ == Stage::kHead || stage_ == Stage::kBody); }

  void close() {
    if (closed_) return;
    closed_ = true;
    asio::error_code ignored;
    socket_.close(ignored);
    timer_.cancel();
    server_.connection_closed(place_);
  }

 private:
  enum class Stage { kHead, kBody, kKit, kWriting, kLingering };

  // The head's deadline counts from the accept and never moves with bytes.
  Clock::time_point head_deadline() const {
    return accepted_ + (any_byte_ ? server_.settings.head_timeout : server_.settings.first_byte_timeout);
  }
  void touch() { set_deadline(Clock::now() + server_.settings.idle_timeout); }
  void set_deadline(Clock::time_point at) {
    const bool sooner = at < deadline_;
    deadline_ = at;
    if (sooner) watch();  // the timer waits for the old one: it must follow
  }

  // One timer per connection, re-armed at the deadline instead of being
  // cancelled on every read.
  void watch() {
    timer_.expires_at(deadline_);
    timer_.async_wait([self = shared_from_this()](const asio::error_code& ec) {
      if (ec || self->closed_) return;
      self->on_timer();
    });
  }

  void on_timer() {
    // Bytes waiting to be read mean a busy server, not a slow client.
    asio::error_code ignored;
    const bool unread = socket_.available(ignored) > 0;
    if (stage_ == Stage::kHead && unread && !any_byte_) {
      any_byte_ = true;
      deadline_ = head_deadline();
    } else if ((stage_ == Stage::kBody && unread) || stage_ == Stage::kKit) {
      touch();  // the kit's time is not the client's
    }
    if (Clock::now() < deadline_) return watch();
    close();  // no reply: there is nothing to answer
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
    const bool complete = ec == asio::error::eof;  // the client has finished sending
    const bool failed = ec && !complete;
    if (stage_ == Stage::kHead) {
      if (n > 0 && !any_byte_) {
        any_byte_ = true;
        deadline_ = head_deadline();  // later: the timer re-arms when it fires
      }
      head_end_ = find_head_end(buffer_, old >= 3 ? old - 3 : 0);
      if (head_end_ ? head_end_->body > kMaxHeadBytes : buffer_.size() >= kMaxHeadBytes) {
        return respond({431, "text/plain", "request head too large"});
      }
      if (!head_end_) {
        if (!complete && !failed) return read();
        return close();  // the client gave up mid-head: no reply
      }
      // A blank line of lone LFs ends the head for readers that take LF as a
      // line end; this server reads CR LF only and refuses such a head (see
      // well_formed_head) now, rather than waiting for a CR LF CR LF that
      // may never come.
      if (!head_end_->strict) return respond({400, "text/plain", "bad request"});
      head_ = util::utf8_lossy(std::string_view(buffer_).substr(0, head_end_->head));
      body_length_ = content_length(head_);
      stage_ = Stage::kBody;
      touch();
    } else if (n > 0) {
      touch();
    }
    const std::size_t body_start = head_end_->body;
    const std::size_t arrived = buffer_.size() - body_start;
    const bool whole = static_cast<std::uint64_t>(body_length_) <= arrived;
    if (!complete && !failed && !whole && body_length_ <= kMaxAwaitedBody) return read();
    // Bytes past the announced body, such as a second request, are ignored.
    const std::size_t take = whole ? static_cast<std::size_t>(body_length_) : arrived;
    Routed routed;
    try {
      routed = router_->route(head_, std::string_view(buffer_).substr(body_start, take));
    } catch (const std::exception&) {
      routed = dwbkit::Reply{500, "text/plain", "error"};
    }
    if (auto* reply = std::get_if<dwbkit::Reply>(&routed)) return respond(std::move(*reply));
    call_kit(std::move(std::get<KitCall>(routed)));
  }

  // The kit's work runs on its lane; the reply comes back to this thread.
  void call_kit(KitCall call) {
    stage_ = Stage::kKit;
    buffer_.clear();
    buffer_.shrink_to_fit();
    auto& lane = call.lane == Lane::kLookups  ? server_.lookups_lane
                 : call.lane == Lane::kStatus ? server_.status_lane
                                              : server_.kit_lane;
    asio::post(lane, [self = shared_from_this(), run = std::move(call.run)]() mutable {
      dwbkit::Reply reply = guarded(run);
      // The connection goes back whole, so that it ends on the server's thread.
      asio::io_context& io = self->server_.io;
      asio::post(io, [self = std::move(self), reply = std::move(reply)]() mutable {
        if (!self->closed_) self->respond(std::move(reply));
      });
    });
  }

  void respond(dwbkit::Reply reply) {
    stage_ = Stage::kWriting;
    touch();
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
    set_deadline(Clock::now() + std::min<std::chrono::milliseconds>(kLinger, server_.settings.idle_timeout));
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

  Engine& server_;
  tcp::socket socket_;
  std::shared_ptr<const Router> router_;
  asio::steady_timer timer_;
  const Clock::time_point accepted_ = Clock::now();
  Clock::time_point deadline_;
  std::list<Connection*>::iterator place_;
  Stage stage_ = Stage::kHead;
  bool any_byte_ = false;
  bool closed_ = false;
  std::string buffer_;
  std::optional<HeadEnd> head_end_;  // the blank line after the head
  std::string head_;
  std::int64_t body_length_ = 0;
  dwbkit::Reply reply_;
  std::string reply_head_;
};

bool Engine::evict_oldest_unsent() {
  for (Connection* connection : open) {
    if (connection->sending_request()) {
      connection->close();  // leaves `open`: stop here
      return true;
    }
  }
  return false;
}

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
  if (!current || current->failed || current->accepting || !waiting.empty()) return;
  // All places taken by requests being answered: the listen queue waits.
  if (open.size() >= settings.max_connections &&
      std::none_of(open.begin(), open.end(), [](const Connection* c) { return c->sending_request(); })) {
    return;
  }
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
  // All places taken: a connection that has not sent its request makes room
  // (a page can open sockets that send nothing faster than they time out).
  if (open.size() >= settings.max_connections && !evict_oldest_unsent()) {
    waiting.emplace_back(std::move(socket), from.router);
    return;
  }
  begin(std::move(socket), from.router);
}

void Engine::begin(tcp::socket socket, std::shared_ptr<const Router> router) {
  auto connection = std::make_shared<Connection>(*this, std::move(socket), std::move(router));
  connection->begin(open.insert(open.end(), connection.get()));
}

void Engine::connection_closed(std::list<Connection*>::iterator place) {
  open.erase(place);
  if (!waiting.empty() && open.size() < settings.max_connections) {
    auto [socket, router] = std::move(waiting.front());
    waiting.pop_front();
    return begin(std::move(socket), std::move(router));
  }
  arm_accept();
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
