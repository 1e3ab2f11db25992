/*
 * Builds a scratch layout for extension-archive tests: bin/ and tmp/ under a TempDir, a shell
 * script at bin/dwb-mcp, and ExtensionSources that point at that script and the empty tmp/ folder,
 * with a fixed version, web page and icon. Tests call script() to write more programs and
 * tempNames() to see what a build left behind.
 */
#include "Dwellbook/connect/testing/extension_fixture.h"

#include <algorithm>
#include <fstream>

namespace dwellbook::connect::testing {

namespace fs = std::filesystem;

ExtensionFixture::ExtensionFixture() {
  fs::create_directories(tmp / "bin");
  fs::create_directories(tmp / "tmp");
  server = script("bin/dwb-mcp", "echo dwb-mcp");
  // script() leaves the file at 0755; this narrows the server to its owner alone.
  fs::permissions(server, fs::perms(0700), fs::perm_options::replace);
  tempRoot = tmp / "tmp";
  sources.server = server;
  sources.tempRoot = tempRoot;
  sources.version = "2.3.4";
  sources.productWebPage = "https://dwellbook.example";
  sources.iconPng = [] { return std::string(kIconBytes); };
}

fs::path ExtensionFixture::script(const std::string& name, const std::string& body) const {
  const fs::path path = tmp / name;
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, fs::perms(0755), fs::perm_options::replace);
  return path;
}

std::vector<std::string> ExtensionFixture::tempNames() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(tempRoot)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace dwellbook::connect::testing
