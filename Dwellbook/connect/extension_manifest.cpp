/*
 * Builds the extension manifest as a JSON object from ManifestFacts and the fixed tables in the
 * header, then writes it out as text. The key order in the code here does not decide the file's
 * order; util::json keeps keys in byte order and writes them pretty-printed.
 */
#include "Dwellbook/connect/extension_manifest.h"

namespace dwellbook::connect {

namespace json = util::json;

json::Value manifest(const ManifestFacts& facts) {
  json::Array tools;
  // Makes one object per kManifestTools entry, in table order. The array keeps that order even
  // though the keys inside each object are sorted.
  for (const ManifestTool& tool : kManifestTools) {
    tools.emplace_back(json::Object{{"description", tool.description}, {"name", tool.name}});
  }
  // Both entry_point and the command are built from kServerEntry, so they name the same file:
  // "server/dwb-mcp" and "${__dirname}/server/dwb-mcp".
  json::Object server{
      {"entry_point", kServerEntry},
      // The host puts the extension's folder in place of "${__dirname}".
      {"mcp_config", json::Object{{"args", json::Array{}}, {"command", std::string("${__dirname}/") + kServerEntry}}},
      {"type", "binary"},
  };
  // The version falls back to kFallbackVersion only when facts.version is empty; any other text,
  // even blanks, is used as it is.
  json::Object object{
      {"author", json::Object{{"name", "Dwellbook"}, {"url", facts.productWebPage}}},
      {"compatibility", json::Object{{"platforms", json::Array{json::Value(facts.platform)}}}},
      {"description", "Your iPhone's and Mac's screen time, kept by Dwellbook on this Mac."},
      {"display_name", "Dwellbook"},
      {"homepage", facts.productWebPage},
      {"long_description",
       "Ask Claude about your screen time: today, a week, a month or everything recorded, per category and app, "
       "by day or hour, with pickups. Read from Dwellbook on this Mac; nothing is changed."},
      {"manifest_version", "0.3"},
      {"name", "dwellbook"},
      {"server", std::move(server)},
      {"tools", std::move(tools)},
      {"version", facts.version.empty() ? std::string(kFallbackVersion) : facts.version},
  };
  // A host refuses a manifest whose icon file is missing: name it only when
  // the bundle has one.
  if (facts.hasIcon) object.emplace("icon", kIconFile);
  return object;
}

// A line feed is added after the pretty-printed text, so the file ends in one.
std::string manifestText(const ManifestFacts& facts) { return json::write_pretty(manifest(facts)) + '\n'; }

}  // namespace dwellbook::connect
