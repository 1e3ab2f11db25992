// Builds the extension archive the MCP host installs: a zip whose entries
// sit at its top level, without directory entries:
//
//   manifest.json    the manifest (extension_manifest.h)
//   icon.png         the application's icon, 512 × 512; absent when it
//                    cannot be made (the manifest then names none)
//   server/dwb-mcp   a copy of the query server, mode 0755
//
// Everything is made in a new folder only this user can enter
// ("dwellbook-extension-XXXXXX" in the temporary folder): the work folder
// "dwellbook-extension" and the archive "Dwellbook.mcpb". Folders of earlier
// runs are removed first. The archive stays for the host to read; the work
// folder is removed after a successful build and left after a failed one.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace dwellbook::connect {

// Why a build failed. `code` 1 and 2 are the build's own failures; 0 passes
// on the system's error in `description`.
struct ConnectError {
  int code = 0;
  std::string description;
  friend bool operator==(const ConnectError&, const ConnectError&) = default;
};

inline constexpr char kNoServerText[] = "This copy of the app has no Claude server. Update the app and try again.";
inline constexpr char kZipFailedText[] = "Couldn't make the extension file.";

inline constexpr char kPrivateFolderPrefix[] = "dwellbook-extension-";
inline constexpr char kWorkFolderName[] = "dwellbook-extension";
inline constexpr char kArchiveName[] = "Dwellbook.mcpb";

struct ExtensionSources {
  std::filesystem::path server;    // the dwb-mcp to pack
  std::filesystem::path tempRoot;  // the user's temporary folder
  // Info-ZIP's zip, run in the work folder; by its full path, so that PATH
  // cannot put another program in its place.
  std::filesystem::path zipTool = "/usr/bin/zip";
  std::string version;          // the application's; empty: "1.0.0"
  std::string productWebPage;   // the manifest's "homepage" and author "url"
  // The icon as PNG bytes, none when it cannot be made. Unset: none.
  std::function<std::optional<std::string>()> iconPng;
};

// Builds the archive and returns its path. Fails with code 1 when `server`
// is not an executable file (and writes nothing), with code 2 when the zip
// tool ends with another status than 0, and with the system's error when a
// folder or file cannot be made or the zip tool cannot be started.
std::expected<std::filesystem::path, ConnectError> makeExtension(const ExtensionSources& sources);

}  // namespace dwellbook::connect
