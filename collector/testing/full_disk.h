// A disk that fills up when a test says so: while a `FullDisk` lives it is
// SQLite's default file system, passing everything to the system's own, except
// that once `fill()` is called every write fails with SQLITE_FULL ("database
// or disk is full"). Connections opened while it lives use it; open the store
// first, then fill the disk.
#pragma once

#include <sqlite3.h>

#include <atomic>

namespace collector::testing {

class FullDisk {
 public:
  FullDisk();   // becomes the default file system
  ~FullDisk();  // gives the system's back; close the connections first
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  void fill() { full_ = true; }
  void free_up() { full_ = false; }
  bool full() const { return full_; }

  // The system's own file system, which this one passes everything to.
  sqlite3_vfs* real() const { return real_; }

 private:
  sqlite3_vfs vfs_{};
  sqlite3_vfs* real_ = nullptr;
  std::atomic<bool> full_{false};
};

}  // namespace collector::testing
