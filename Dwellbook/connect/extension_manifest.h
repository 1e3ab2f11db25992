// The manifest of the extension bundle that installs dwb-mcp into an MCP
// host: what the host shows about the extension (name, texts, author, icon),
// how it starts the server ("${__dirname}/server/dwb-mcp", no arguments) and
// which tools the server offers. Pure.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "util/json.h"

namespace dwellbook::connect {

struct ManifestTool {
  std::string_view name;         // as dwb-mcp's "tools/list" names it
  std::string_view description;  // the manifest's own short text
};

// The tools dwb-mcp serves, in its order.
inline constexpr std::array<ManifestTool, 2> kManifestTools{{
    {"get_screen_time", "Screen time for a day, week, month or everything recorded."},
    {"get_app_usage", "One app's screen time in a period."},
}};

// Names inside the bundle.
inline constexpr char kManifestFile[] = "manifest.json";
inline constexpr char kIconFile[] = "icon.png";
inline constexpr char kServerFolder[] = "server";
inline constexpr char kServerEntry[] = "server/dwb-mcp";

// "version" when the application has no version text of its own.
inline constexpr char kFallbackVersion[] = "1.0.0";

struct ManifestFacts {
  std::string version;         // the application's version; empty: kFallbackVersion
  std::string productWebPage;  // "homepage" and the author's "url"
  bool hasIcon = true;         // "icon" is named only when the bundle holds icon.png
  // The platform the bundled dwb-mcp was built for ("linux" on this
  // machine), as the host's "compatibility.platforms" names it.
  std::string platform = "linux";
};

// The manifest as a JSON object (its keys are kept in byte order).
util::json::Value manifest(const ManifestFacts& facts);

// The manifest's file text: pretty-printed, keys sorted at every level, "/"
// not escaped, ending in a line feed.
std::string manifestText(const ManifestFacts& facts);

}  // namespace dwellbook::connect
