// A history that another program holds, the way a person's `sqlite3` shell
// holds it in the middle of "BEGIN EXCLUSIVE": a real second process with the
// database's write lock, until it is let go.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace dwbkit::testing {

class HeldHistory {
 public:
  // Starts Debian's `sqlite3` shell on `database` and returns once it holds
  // the write lock; see `held` and `failure`.
  explicit HeldHistory(const std::filesystem::path& database);
  // Lets go when that was not done yet.
  ~HeldHistory();
  HeldHistory(const HeldHistory&) = delete;
  HeldHistory& operator=(const HeldHistory&) = delete;

  // Whether the shell said it holds the lock (within 30 s).
  bool held() const { return held_; }
  // Why it does not: the shell's output so far, or why it did not start.
  const std::string& failure() const { return failure_; }

  // Rolls the shell's transaction back and waits for the shell to end.
  void release();

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  bool held_ = false;
  std::string failure_;
};

}  // namespace dwbkit::testing
