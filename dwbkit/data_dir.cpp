#include "dwbkit/data_dir.h"

#include <cstdlib>
#include <system_error>

namespace dwbkit {

namespace fs = std::filesystem;

std::expected<fs::path, std::string> default_data_dir() {
  if (const char* given = std::getenv("DWB_DATA_DIR")) return fs::path(given);
  const char* home = std::getenv("HOME");
  if (!home) return fs::path(kDataFolderBelowHome);
  std::string folder = home;
  if (!folder.ends_with('/')) folder += '/';
  folder += kDataFolderBelowHome;
  return fs::path(std::move(folder));
}

std::expected<void, std::string> create_data_dir(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected(folder.string() + ": " + ec.message());
  return {};
}

}  // namespace dwbkit
