/*
 * Runs a child program behind three pipes. Each pipe's child end is duplicated onto descriptors 0
 * to 2, and the parent keeps the other end. read_line buffers output in pending_ and splits it on
 * newlines within a deadline. wait polls waitpid every 2 ms and remembers the first status it
 * sees. The destructor closes input, kills and reaps the child when no status is known, and then
 * closes the read ends.
 */
#include "dwbkit/mcp/testing/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

#include "dwbkit/mcp/line_loop.h"

namespace dwbkit::mcp::testing {
namespace {

// O_CLOEXEC keeps the pipe ends out of the child except for the copies duplicated onto descriptors
// 0 to 2.
void make_pipe(int fds[2]) {
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

// Safe to call again: a closed descriptor is left at -1.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

ServerProcess::ServerProcess(const std::filesystem::path& program, const std::vector<std::string>& environment) {
  int in[2], out[2], err[2];
  make_pipe(in);
  make_pipe(out);
  make_pipe(err);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<char*> env;
  // The pointers borrow from `environment`'s strings, which outlive the spawn call.
  for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
  env.push_back(nullptr);
  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};
  const int failed = ::posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // The parent keeps the write end of input and the read ends of output and error.
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  // The child end copies are already closed, so closing the parent ends releases every pipe before
  // the throw.
  if (failed != 0) {
    close_fd(in_);
    close_fd(out_);
    close_fd(err_);
    throw std::runtime_error("cannot start " + path);
  }
}

ServerProcess::~ServerProcess() {
  close_fd(in_);
  // Kills only when wait has recorded no status, then reaps for up to 10 s.
  if (!status_) {
    ::kill(pid_, SIGKILL);
    (void)wait(std::chrono::seconds(10));
  }
  close_fd(out_);
  close_fd(err_);
}

// Returns false once close_input has run.
bool ServerProcess::write(std::string_view bytes) { return in_ >= 0 && write_all(in_, bytes); }

void ServerProcess::close_input() { close_fd(in_); }

void ServerProcess::close_output() { close_fd(out_); }

std::optional<std::string> ServerProcess::read_line(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // Lines left over from an earlier read are returned without touching the pipe.
    if (const std::size_t newline = pending_.find('\n'); newline != std::string::npos) {
      std::string line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      return line;
    }
    if (out_ < 0) return std::nullopt;
    // The time left is recomputed on every pass, so all polls together stay within `timeout`.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{out_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char buf[65536];
    const ssize_t n = ::read(out_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // On end of output or a read error, any partial line stays in pending_.
    if (n <= 0) return std::nullopt;
    pending_.append(buf, static_cast<std::size_t>(n));
  }
}

// Blocks until the output closes, starting with whatever is already buffered.
std::string ServerProcess::read_rest() {
  std::string out = std::move(pending_);
  pending_.clear();
  char buf[65536];
  while (out_ >= 0) {
    const ssize_t n = ::read(out_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

std::string ServerProcess::error_output() {
  std::string out;
  char buf[65536];
  pollfd p{err_, POLLIN, 0};
  // A zero poll timeout reads only what is available now and never waits for more.
  while (err_ >= 0 && ::poll(&p, 1, 0) > 0) {
    const ssize_t n = ::read(err_, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

void ServerProcess::signal(int number) {
  if (!status_) ::kill(pid_, number);
}

std::optional<int> ServerProcess::wait(std::chrono::milliseconds timeout) {
  if (status_) return status_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    int raw = 0;
    const pid_t done = ::waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      // For example, a child ended by signal 9 reports 137.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      return status_;
    }
    // Any waitpid error other than an interrupt gives none; an interrupt retries.
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace dwbkit::mcp::testing
