// The names in one folder, for tests that check what a write left beside its
// files (a temporary file of any name shows).
#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace util::testing {

inline std::set<std::string> file_names(const std::filesystem::path& folder) {
  std::set<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) out.insert(entry.path().filename().string());
  return out;
}

}  // namespace util::testing
