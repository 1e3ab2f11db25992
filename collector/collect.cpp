#include "collector/collect.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "collector/discover.h"
#include "collector/segb.h"

namespace collector::collect {
namespace {

namespace fs = std::filesystem;

std::error_code last_error() { return {errno, std::generic_category()}; }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The whole file into `buf`; nothing (and `gone` set) when it no longer exists.
std::expected<void, CollectError> read_whole(const fs::path& path, std::vector<std::uint8_t>& buf, bool& gone) {
  gone = false;
  buf.clear();
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) {
      gone = true;
      return {};
    }
    return std::unexpected(CollectError::io(path, last_error()));
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(CollectError::io(path, last_error()));
  // The size is a hint: a file that grows or shrinks while we read is read to
  // its end as it is then.
  buf.resize(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0);
  std::size_t used = 0;
  for (;;) {
    if (used == buf.size()) {
      // Full at the expected size: probe for more before growing the buffer.
      std::uint8_t probe[4096];
      ssize_t n = ::read(fd.get(), probe, sizeof probe);
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(CollectError::io(path, last_error()));
      }
      if (n == 0) break;
      buf.insert(buf.end(), probe, probe + n);
      used += static_cast<std::size_t>(n);
      continue;
    }
    ssize_t n = ::read(fd.get(), buf.data() + used, buf.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(CollectError::io(path, last_error()));
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  buf.resize(used);
  return {};
}

bool all_zero(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace

std::expected<std::vector<fs::path>, CollectError> files_to_read(const fs::path& folder) {
  auto files = discover::stream_files(folder);
  if (!files) return std::unexpected(std::move(files.error()));
  std::vector<fs::path> paths;
  paths.reserve(files->size());
  for (auto& f : *files) paths.push_back(std::move(f.path));
  return paths;
}

std::expected<std::vector<focus::FocusEvent>, CollectError> read(const std::vector<fs::path>& paths) {
  std::vector<focus::FocusEvent> events;
  std::vector<std::uint8_t> buf;  // reused from file to file
  for (const auto& path : paths) {
    bool gone = false;
    if (auto ok = read_whole(path, buf, gone); !ok) return std::unexpected(std::move(ok.error()));
    if (gone) continue;
    auto entries = segb::parse(buf);
    if (!entries) return std::unexpected(CollectError::Segb{path, entries.error()});
    for (const auto& entry : *entries) {
      // Deleted records are zeroed in place; they hold nothing to decode.
      if (all_zero(entry.payload)) continue;
      if (auto event = focus::decode(entry.payload)) events.push_back(std::move(*event));
    }
  }
  return events;
}

std::vector<fs::path> SeenFiles::to_read(std::span<const discover::StreamFile> listed) const {
  std::vector<fs::path> out;
  for (const auto& file : listed) {
    auto found = seen_.find(file.path.native());
    if (found == seen_.end() || !(found->second == file)) out.push_back(file.path);
  }
  return out;
}

void SeenFiles::stored(std::span<const discover::StreamFile> listed) {
  pending_.insert(pending_.end(), listed.begin(), listed.end());
}

void SeenFiles::keep() {
  seen_.clear();
  for (auto& file : pending_) {
    std::string key = file.path.native();
    seen_.insert_or_assign(std::move(key), std::move(file));
  }
  pending_.clear();
}

void SeenFiles::drop() { pending_.clear(); }

}  // namespace collector::collect
