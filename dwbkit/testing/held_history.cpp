#include "dwbkit/testing/held_history.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string_view>

extern char** environ;

namespace dwbkit::testing {
namespace {

// What the shell is told: it answers "held" once "BEGIN EXCLUSIVE" has
// succeeded (with "-bail", a BEGIN that fails ends the shell instead).
constexpr std::string_view kHolding = "BEGIN EXCLUSIVE;\nSELECT 'held';\n";

// The texts are far below PIPE_BUF: a pipe takes each in one write.
void send(int fd, std::string_view bytes) { (void)!::write(fd, bytes.data(), bytes.size()); }

}  // namespace

HeldHistory::HeldHistory(const std::filesystem::path& database) {
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
    failure_ = "no pipe";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  std::string program = "sqlite3", bail = "-bail", batch = "-batch", path = database.string();
  char* argv[] = {program.data(), bail.data(), batch.data(), path.data(), nullptr};
  const int failed = ::posix_spawnp(&pid_, "sqlite3", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  in_ = in[1];
  out_ = out[0];
  if (failed != 0) {
    pid_ = -1;
    failure_ = "cannot start sqlite3 (scripts/install-deps.sh installs it)";
    return;
  }
  send(in_, kHolding);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::string said;
  while (said.find("held\n") == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd p{out_, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buf[4096];
    const ssize_t n = ::read(out_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    said.append(buf, static_cast<std::size_t>(n));
  }
  held_ = said.find("held\n") != std::string::npos;
  if (!held_) failure_ = "sqlite3 said: " + said;
}

HeldHistory::~HeldHistory() { release(); }

void HeldHistory::release() {
  if (in_ >= 0) {
    // A shell that ended already must not be written to (the write would
    // end this process with SIGPIPE).
    if (held_) send(in_, "ROLLBACK;\n");
    ::close(in_);  // the shell ends at the end of its input
    in_ = -1;
  }
  if (pid_ > 0) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  if (out_ >= 0) ::close(out_);
  out_ = -1;
  held_ = false;
}

}  // namespace dwbkit::testing
