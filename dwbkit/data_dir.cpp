#include "dwbkit/data_dir.h"

#include <cstdlib>

namespace dwbkit {

std::expected<std::filesystem::path, std::string> default_data_dir() {
  if (const char* dir = std::getenv("DWB_DATA_DIR")) return std::filesystem::path(dir);
  const char* home = std::getenv("HOME");
  if (!home) return std::filesystem::path(kDataFolderBelowHome);
  std::string folder(home);
  if (!folder.ends_with('/')) folder += '/';
  return std::filesystem::path(folder + std::string(kDataFolderBelowHome));
}

}  // namespace dwbkit
