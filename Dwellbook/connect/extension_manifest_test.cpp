/*
 * Pins the manifest's exact text, checks the version fallback and that the icon is named only when
 * bundled, and ties kManifestTools to the names the server's own tool_list reports, so the two
 * lists cannot drift apart.
 */
#include "Dwellbook/connect/extension_manifest.h"

#include <gtest/gtest.h>

#include "dwbkit/mcp/protocol.h"

namespace dwellbook::connect {
namespace {

TEST(ExtensionManifest, TextIsSortedPrettyWithPlainSlashes) {
  // The defaults hasIcon true and platform "linux" apply here, so "icon" and "compatibility"
  // appear. The raw string fixes the key order, the two-space indent, the unescaped slashes and
  // the final line feed.
  EXPECT_EQ(manifestText({.version = "0.4.2", .productWebPage = "https://dwellbook.example/"}),
            R"({
  "author": {
    "name": "Dwellbook",
    "url": "https://dwellbook.example/"
  },
  "compatibility": {
    "platforms": [
      "linux"
    ]
  },
  "description": "Your iPhone's and Mac's screen time, kept by Dwellbook on this Mac.",
  "display_name": "Dwellbook",
  "homepage": "https://dwellbook.example/",
  "icon": "icon.png",
  "long_description": "Ask Claude about your screen time: today, a week, a month or everything recorded, per category and app, by day or hour, with pickups. Read from Dwellbook on this Mac; nothing is changed.",
  "manifest_version": "0.3",
  "name": "dwellbook",
  "server": {
    "entry_point": "server/dwb-mcp",
    "mcp_config": {
      "args": [],
      "command": "${__dirname}/server/dwb-mcp"
    },
    "type": "binary"
  },
  "tools": [
    {
      "description": "Screen time for a day, week, month or everything recorded.",
      "name": "get_screen_time"
    },
    {
      "description": "One app's screen time in a period.",
      "name": "get_app_usage"
    }
  ],
  "version": "0.4.2"
}
)");
}

TEST(ExtensionManifest, VersionFallbackAndIconOnlyWhenBundled) {
  // An empty version gives "1.0.0", and hasIcon false leaves out the "icon" key entirely instead
  // of writing it empty.
  const util::json::Value bare = manifest({.version = "", .productWebPage = "https://x.example", .hasIcon = false});
  EXPECT_EQ(bare.find("version")->as_string(), "1.0.0");
  // A host refuses a manifest that names a file the bundle lacks.
  EXPECT_EQ(bare.find("icon"), nullptr);
  const util::json::Value full = manifest({.version = "1", .productWebPage = "https://x.example", .hasIcon = true});
  EXPECT_EQ(full.find("icon")->as_string(), "icon.png");
}

TEST(ExtensionManifest, ToolsAreThoseTheServerLists) {
  std::vector<std::string> served;
  const util::json::Value list = dwbkit::mcp::tool_list();
  for (const util::json::Value& tool : list.find("tools")->as_array()) {
    served.push_back(tool.find("name")->as_string());
  }
  std::vector<std::string> listed;
  for (const ManifestTool& tool : kManifestTools) listed.emplace_back(tool.name);
  // The lists are compared in order, so reordering either one fails, just as a missing or extra
  // tool does.
  EXPECT_EQ(listed, served);
}

}  // namespace
}  // namespace dwellbook::connect
