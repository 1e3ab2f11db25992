// A program started with pipes on its standard input, output and error and
// an environment of the caller's choosing, for tests and benchmarks that
// talk to dwb-mcp the way an MCP host does.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dwbkit::mcp::testing {

class ServerProcess {
 public:
  // Starts `program` without arguments and with exactly `environment`
  // ("KEY=value" entries). Throws std::runtime_error when it cannot start.
  ServerProcess(const std::filesystem::path& program, const std::vector<std::string>& environment);
  // Kills the program if it still runs and reaps it.
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Writes all of `bytes` to its standard input; false when the pipe is closed.
  bool write(std::string_view bytes);
  void close_input();
  // Closes our end of its standard output: its writes then fail.
  void close_output();

  // The next line of its standard output (without "\n"); none when the
  // output ends or `timeout` passes first.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout);
  // Everything left on its standard output until it closes.
  std::string read_rest();
  // Everything it wrote to standard error so far (read after it ended).
  std::string error_output();

  void signal(int number);
  // Waits for the program to end; its exit status, or 128 + the signal that
  // ended it. None when it is still running after `timeout`.
  std::optional<int> wait(std::chrono::milliseconds timeout);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string pending_;  // output read past the last line returned
  std::optional<int> status_;
};

}  // namespace dwbkit::mcp::testing
