/*
 * Runs a real `MacServer` over a temporary served folder, with hooks that record each call as a
 * line in `calls_`. The request hook answers with `answer_`, after first waiting while its target
 * matches `held_`. One mutex guards the call list, the answer and the held prefix, because the
 * hooks and the test both read and change them.
 */
#include "Dwellbook/server/testing/server_fixture.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "Dwellbook/server/testing/loopback_client.h"

namespace server::testing {
namespace {

void write(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace

ServerFixture::ServerFixture(const std::function<void(Settings&)>& adjust) : root_(tmp_.path() / "dist") {
  write(root_ / "index.html", kIndexHtml);
  write(root_ / "app.js", "console.log(1);");
  write(root_ / "sub" / "page.txt", "page");
  // The file lies outside `root_`, so a request that climbs out with ".." must not reach it.
  write(tmp_.path() / "secret.txt", "outside the served folder");

  Settings settings;
  settings.root = root_;
  // Port 0 lets the system choose a free port; the real one is read back from `status` once the
  // server listens.
  settings.port = 0;
  if (adjust) adjust(settings);
  Hooks hooks;
  hooks.request = [this](std::string_view target) {
    // The call is recorded before the wait, so a test can see a held request in `calls` while it
    // is still blocked.
    record("request " + std::string(target));
    std::unique_lock lock(mutex_);
    // The predicate is checked under the lock, so a `release` between recording and waiting is not
    // missed. `held_.empty()` comes first because every target starts with the empty prefix.
    released_.wait(lock, [&] { return held_.empty() || !target.starts_with(held_); });
    // `answer_` is copied under the lock, so a later `answer` does not change a reply already on
    // its way.
    return answer_;
  };
  hooks.collect_now = [this] { record("collect"); };
  hooks.restart_sync = [this] { record("restart"); };
  hooks.overrides_saved = [this] { record("saved"); };
  hooks.log = [this](std::string_view line) { record("log " + std::string(line)); };
  server_ = std::make_unique<MacServer>(std::move(settings), std::move(hooks));
  server_->start();
  const MacServer::Status status = server_->status();
  // Throwing fails the test at construction rather than leaving it to send requests to a port that
  // is not open.
  if (status.state != MacServer::State::kListening) throw std::runtime_error("test server is not listening");
  port_ = status.port;
}

ServerFixture::~ServerFixture() {
  // Releasing first means no request hook is left waiting on `released_` while the server ends.
  release();
  server_.reset();
}

void ServerFixture::hold(std::string prefix) {
  std::lock_guard lock(mutex_);
  held_ = std::move(prefix);
}

void ServerFixture::release() {
  {
    std::lock_guard lock(mutex_);
    held_.clear();
  }
  // Notifying after the lock is dropped lets the woken hooks take it at once.
  released_.notify_all();
}

std::string ServerFixture::host() const { return "localhost:" + std::to_string(port_); }

std::string ServerFixture::request(std::string_view method, std::string_view target, std::string_view extra,
                                   std::string_view body) const {
  std::string text = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: " + host() + "\r\n";
  text += extra;
  // An empty body sends no Content-Length unless `extra` carries one.
  if (!body.empty()) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  text += "\r\n";
  text += body;
  return text;
}

std::string ServerFixture::send(std::string_view request) const { return exchange(port_, request); }

void ServerFixture::answer(dwbkit::Reply reply) {
  std::lock_guard lock(mutex_);
  answer_ = std::move(reply);
}

std::vector<std::string> ServerFixture::calls() const {
  std::lock_guard lock(mutex_);
  // A copy is returned, so the caller's list stays fixed while hooks keep appending.
  return calls_;
}

void ServerFixture::clear_calls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

void ServerFixture::record(std::string call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}

}  // namespace server::testing
