// The user's settings files in the data folder: groups.json (category ->
// productivity class) and overrides.json (app key -> category), and the two
// requests that read and replace them. A missing or damaged file (or anything
// but a regular file) reads as an empty map; nothing is cached between calls.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/category.h"
#include "dwbkit/kit_ref.h"
#include "dwbkit/query_string.h"
#include "dwbkit/reply.h"
#include "shared/app/settings_maps.h"

namespace dwbkit {

// Category -> class, in catalog order.
using GroupMap = shared::app::GroupMap;
// App key -> category, in byte order of the keys.
using OverrideMap = std::map<std::string, catalog::Category, std::less<>>;

// The data folder joined with "groups.json" / "overrides.json". The forms
// without a folder read the kit state's and end the process when
// `dwbkit::init` has not run.
std::filesystem::path groups_path(const std::filesystem::path& data_folder);
std::filesystem::path overrides_path(const std::filesystem::path& data_folder);
std::filesystem::path groups_path();
std::filesystem::path overrides_path();

// Reads one JSON object (white space around it allowed) whose keys and values
// are all names of their kind; a repeated key's later entry wins. Nothing
// when anything is wrong: one bad entry refuses the whole map.
std::optional<GroupMap> parse_groups(std::string_view text);
std::optional<OverrideMap> parse_overrides(std::string_view text);

// The file format: "{", one `  "key": "value"` line per entry separated by
// ",", then "}" without a final line break; "{}" when empty.
std::string format_groups(const GroupMap& map);
std::string format_overrides(const OverrideMap& map);

// The file's map, or the empty map when it is missing, unreadable, invalid or
// not a regular file (a FIFO in its place is not waited for).
GroupMap load_groups(const std::filesystem::path& data_folder);
OverrideMap load_overrides(const std::filesystem::path& data_folder);
GroupMap load_groups();
OverrideMap load_overrides();

// Replaces the file atomically (written whole to ".tmp", then renamed over
// it). Saves of the same file inside this process take turns, so two at once
// never share a half-written ".tmp". On failure the file keeps its old
// content and the error names the path and the reason.
std::expected<void, std::string> save_groups(const std::filesystem::path& data_folder, const GroupMap& map);
std::expected<void, std::string> save_overrides(const std::filesystem::path& data_folder, const OverrideMap& map);
std::expected<void, std::string> save_groups(const GroupMap& map);
std::expected<void, std::string> save_overrides(const OverrideMap& map);

// "/api/overrides": 200 {"editable":true,"groups":{…},"overrides":{…}},
// keys of every object in byte order.
Reply overrides_reply(KitRef kit = {});

// "/api/overrides/save?map=…[&groups=…]": replaces overrides.json with map
// and, when given, groups.json with groups (groups first), then answers as
// `overrides_reply`. 400 {"error":"bad map"} / {"error":"bad groups"} before
// anything is written; 500 {"error":"could not save"} when a file cannot be
// replaced (a groups file saved before a failing overrides file stays).
Reply save_overrides_request(const Query& query, KitRef kit = {});

}  // namespace dwbkit
