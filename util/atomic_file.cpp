/*
 * Implements the header's atomic writes and bounded reads. A write creates an exclusive temporary
 * sibling with a random hex suffix, sets its permission bits, writes, fsyncs, closes and renames
 * it over the target, unlinking the temporary on any failure after it is created. Reads open the
 * file (the regular-file variant also checks type and size through fstat) and hand the descriptor
 * to read_and_close, which enforces the byte limit and closes it on every path. temporary_target
 * recognises exactly the names temporary_suffix produces.
 */
#include "util/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <random>

namespace util {
namespace {

constexpr char kTemporaryExtension[] = ".tmp";
constexpr std::size_t kRandomHexDigits = 16;
// One dot, 16 hex digits and ".tmp" (sizeof counts the terminating NUL, hence the minus one): 1 +
// 16 + 4 = 21, keeping the header's constant in step with the name built here.
static_assert(kTemporarySuffixBytes == 1 + kRandomHexDigits + sizeof kTemporaryExtension - 1);

std::string describe(const std::filesystem::path& path, int err) {
  return path.string() + ": " + std::strerror(err);
}

// Short writes are continued from where they stopped and EINTR is retried; any other error returns
// false with errno left for the caller to report.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string too_large(const std::filesystem::path& path, std::size_t max_bytes) {
  return path.string() + ": larger than " + std::to_string(max_bytes) + " bytes";
}

// Reads `fd` to its end, or until it holds more than `max_bytes`, and closes it.
std::expected<std::string, std::string> read_and_close(int fd, const std::filesystem::path& path,
                                                       std::size_t max_bytes) {
  std::string out;
  char buf[65536];
  for (;;) {
    // One byte past the limit tells a file that is too large from one that fits.
    const std::size_t left = max_bytes - out.size();  // out.size() <= max_bytes here
    // For max_bytes 10 and nothing read yet, left is 10, so up to 11 bytes are asked for; 11
    // arriving makes out.size() 11 > 10 and the file is refused. With kNoLimit, left is never
    // below sizeof buf, so left + 1 cannot overflow.
    const std::size_t want = left >= sizeof buf ? sizeof buf : left + 1;
    ssize_t n = ::read(fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return std::unexpected(describe(path, err));
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (out.size() > max_bytes) {
      ::close(fd);
      return std::unexpected(too_large(path, max_bytes));
    }
  }
  ::close(fd);
  return out;
}

// What makes a name no other writer chose: ".", 64 random bits in hex and
// ".tmp". (Appended piece by piece: GCC 12 warns falsely, -Wrestrict, GCC bug
// 105651, on "." + a std::string temporary.)
std::string temporary_suffix() {
  // Seeded once per thread from two random_device draws joined into 64 bits.
  static thread_local std::mt19937_64 bits{(static_cast<std::uint64_t>(std::random_device{}()) << 32) ^
                                           std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  std::uint64_t v = bits();
  std::string out;
  out.reserve(kTemporarySuffixBytes);
  out += '.';
  // Emits the low nibble first, consuming all 64 bits over the 16 digits.
  for (std::size_t i = 0; i < kRandomHexDigits; ++i, v >>= 4) out += kHex[v & 15];
  out += kTemporaryExtension;
  return out;
}

// Creates a fresh temporary file beside `path`: exclusively, so a file or
// link already under the name is never opened.
int create_temporary(int dir, const std::filesystem::path& path, std::filesystem::path& tmp) {
  // Only a name collision (EEXIST) leads to another attempt; any other open error returns -1 at
  // once with errno set.
  for (int attempt = 0; attempt < 16; ++attempt) {
    tmp = path;
    tmp += temporary_suffix();
    int fd = ::openat(dir, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  // After 16 collisions the caller still finds a meaningful errno to describe.
  errno = EEXIST;
  return -1;
}

}  // namespace

std::optional<std::string_view> temporary_target(std::string_view file_name) {
  // The name must be longer than the suffix, so a bare suffix with no name yields none. For
  // "a.json.0123456789abcdef.tmp" (27 bytes), dot is 6 and the hex is bytes 7 to 22.
  if (file_name.size() <= kTemporarySuffixBytes || !file_name.ends_with(kTemporaryExtension)) return std::nullopt;
  const std::size_t dot = file_name.size() - kTemporarySuffixBytes;
  if (file_name[dot] != '.') return std::nullopt;
  const std::string_view hex = file_name.substr(dot + 1, kRandomHexDigits);
  if (!std::all_of(hex.begin(), hex.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); })) {
    return std::nullopt;
  }
  return file_name.substr(0, dot);
}

std::expected<void, std::string> write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  return write_file_atomically_at(AT_FDCWD, path, bytes);
}

std::expected<void, std::string> write_file_atomically_at(int dir, const std::filesystem::path& path,
                                                          std::string_view bytes) {
  std::filesystem::path tmp;
  int fd = create_temporary(dir, path, tmp);
  // tmp holds the last name tried, which the error reports.
  if (fd < 0) return std::unexpected(describe(tmp, errno));
  struct stat old {};
  // The bits of a regular file only: a link's target is not this file.
  const bool replacing = ::fstatat(dir, path.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
  // 07777 keeps the setuid, setgid and sticky bits with the rwx bits and drops the file-type bits.
  const mode_t bits = replacing ? (old.st_mode & 07777) : 0600;
  // fsync before the rename, so the contents are on disk before the name can point at them.
  if (::fchmod(fd, bits) != 0 || !write_all(fd, bytes) || ::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    ::unlinkat(dir, tmp.c_str(), 0);
    return std::unexpected(describe(tmp, err));
  }
  if (::close(fd) != 0) {
    int err = errno;
    ::unlinkat(dir, tmp.c_str(), 0);
    return std::unexpected(describe(tmp, err));
  }
  // On failure the old file at path is as it was; only the temporary is removed.
  if (::renameat(dir, tmp.c_str(), dir, path.c_str()) != 0) {
    int err = errno;
    ::unlinkat(dir, tmp.c_str(), 0);
    return std::unexpected(describe(path, err));
  }
  return {};
}

std::expected<std::string, std::string> read_file(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(describe(path, errno));
  return read_and_close(fd, path, kNoLimit);
}

std::expected<std::string, std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes,
                                                          Links links) {
  return read_regular_file_at(AT_FDCWD, path, max_bytes, links);
}

std::expected<std::string, std::string> read_regular_file_at(int dir, const std::filesystem::path& path,
                                                             std::size_t max_bytes, Links links) {
  // O_NONBLOCK lets a FIFO open return at once, so the type check below can refuse it.
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == Links::kRefuse ? O_NOFOLLOW : 0);
  int fd = ::openat(dir, path.c_str(), flags);
  if (fd < 0) {
    // With O_NOFOLLOW a symbolic link as the last component fails with ELOOP, reported as a link
    // rather than a system message.
    if (errno == ELOOP && links == Links::kRefuse) return std::unexpected(path.string() + ": a symbolic link");
    return std::unexpected(describe(path, errno));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return std::unexpected(describe(path, err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::unexpected(path.string() + ": not a regular file");
  }
  // The stat size only allows an early refusal; read_and_close still counts the bytes actually
  // read against max_bytes, which catches a file that grows or reports size 0.
  if (st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
    ::close(fd);
    return std::unexpected(too_large(path, max_bytes));
  }
  return read_and_close(fd, path, max_bytes);
}

}  // namespace util
