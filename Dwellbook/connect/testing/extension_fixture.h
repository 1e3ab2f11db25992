// A temporary folder for extension builds: a small stand-in for dwb-mcp (a
// shell script), an empty "temporary folder" to build in, and sources that
// point at both.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Dwellbook/connect/extension_archive.h"
#include "util/testing/temp_dir.h"

namespace dwellbook::connect::testing {

inline constexpr char kIconBytes[] = "\x89PNG not really";

struct ExtensionFixture {
  util::testing::TempDir tmp;
  std::filesystem::path server;    // executable by its owner only (0700)
  std::filesystem::path tempRoot;  // empty
  ExtensionSources sources;        // server, tempRoot, a fixed icon, version "2.3.4"

  ExtensionFixture();
  // Writes an executable script and returns its path.
  std::filesystem::path script(const std::string& name, const std::string& body) const;
  // The names in `tempRoot`, sorted.
  std::vector<std::string> tempNames() const;
};

}  // namespace dwellbook::connect::testing
