// Builders for tests: ".app" bundles with Info.plist files in the three
// property-list forms, small icon images, and executable shell scripts that
// stand in for command-line tools.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace resolver::testing {

enum class PlistForm { kXml, kBinary, kAscii };

using PlistStrings = std::vector<std::pair<std::string, std::string>>;

// A property list whose top level is a dictionary of these strings.
std::string plist_bytes(const PlistStrings& strings, PlistForm form);

struct BundleLayout {
  std::string file_name{};  // "Safari.app"
  PlistStrings strings{};   // Info.plist entries; empty with no info_bytes: no Info.plist
  PlistForm form = PlistForm::kXml;
  std::optional<std::string> info_bytes{};  // exact Info.plist contents, in place of `strings`
  // Files written to Contents/Resources: name and bytes.
  std::vector<std::pair<std::string, std::string>> resources{};
};

// Creates folder/<file_name> with its Contents; returns the bundle path.
std::filesystem::path make_bundle(const std::filesystem::path& folder, const BundleLayout& layout);

// A PNG of side x side pixels of one colour.
std::string solid_png(std::uint32_t side, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255);

// An icon family holding the given members (type, data).
std::string icns_file(const std::vector<std::pair<std::string, std::string>>& members);

// The bytes of a file held as text, as the image decoders take them.
inline std::span<const std::uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Writes an executable "#!/bin/sh" script `name` into `dir` with `body`.
std::filesystem::path write_script(const std::filesystem::path& dir, const std::string& name, const std::string& body);

}  // namespace resolver::testing
