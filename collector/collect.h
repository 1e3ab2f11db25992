// Reading a device's stream files into focus events.
#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <unordered_map>
#include <vector>

#include "collector/collect_error.h"
#include "collector/discover.h"
#include "collector/focus.h"

namespace collector::collect {

// The stream files of `folder`, oldest first (see discover::stream_files);
// empty when the folder does not exist, else the listing's error.
std::expected<std::vector<std::filesystem::path>, CollectError> files_to_read(const std::filesystem::path& folder);

// Every focus event of every file, file by file and entry by entry. A file that
// has vanished is skipped; all-zero and undecodable payloads are dropped. The
// first unreadable file ends the call (CollectError::io on its path, Denied
// when refused), as does a malformed container (Segb with the path).
std::expected<std::vector<focus::FocusEvent>, CollectError> read(const std::vector<std::filesystem::path>& paths);

// The stream files a process has read whole and stored, each as it was listed
// before the read. A file that is listed again with the same size,
// modification time (nanoseconds) and identity on disk holds nothing that was
// not stored then, so it need not be read again. Kept in memory only: a new
// process reads everything once.
class SeenFiles {
 public:
  // The listed files that are new or changed since they were stored, in
  // listing order.
  std::vector<std::filesystem::path> to_read(std::span<const discover::StreamFile> listed) const;

  // Files listed in a tick whose events all went into the history, kept
  // until `keep` makes them the memory.
  void stored(std::span<const discover::StreamFile> listed);
  // The files noted by `stored` since the last `keep` or `drop` become the
  // whole memory (so files gone from their folders are forgotten). Call once
  // the tick's writes are committed.
  void keep();
  // Forgets the files noted since the last `keep`: their events were not kept.
  void drop();

  std::size_t size() const { return seen_.size(); }

 private:
  std::unordered_map<std::string, discover::StreamFile> seen_;
  std::vector<discover::StreamFile> pending_;
};

}  // namespace collector::collect
