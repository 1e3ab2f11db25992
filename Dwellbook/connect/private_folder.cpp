/*
 * Makes and clears private folders with POSIX calls. mkdtemp creates a new folder ending in six
 * random characters, and the cleanup looks for names of that same shape to remove what earlier
 * runs left.
 */
#include "Dwellbook/connect/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace dwellbook::connect {

namespace fs = std::filesystem;

std::expected<fs::path, std::string> makePrivateFolder(const fs::path& parent, std::string_view prefix) {
  std::string name = (parent / prefix).string();
  name += "XXXXXX";
  // mkdtemp overwrites the trailing XXXXXX in place, so on success `name` holds the new folder's
  // path.
  if (::mkdtemp(name.data()) == nullptr) return std::unexpected(parent.string() + ": " + std::strerror(errno));
  return fs::path(name);
}

void removeStalePrivateFolders(const fs::path& parent, std::string_view prefix) {
  std::error_code ec;
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    // The name must be the prefix plus exactly six characters, like mkdtemp's suffix.
    // "dwellbook-extension-" has 20 characters, so only 26-character names match.
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
    struct stat info {};
    // lstat: a link named like ours is not followed, whoever made it.
    if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) continue;
    std::error_code ignored;
    // Errors are ignored, so one folder that cannot be removed does not stop the others from being
    // removed.
    fs::remove_all(entry.path(), ignored);
  }
}

}  // namespace dwellbook::connect
