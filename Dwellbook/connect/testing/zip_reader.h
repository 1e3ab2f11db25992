// Reads a zip archive the way a host unpacking it would, for tests: the
// central directory's entries with their Unix modes, and an entry's bytes.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace dwellbook::connect::testing {

struct ZipEntry {
  std::string name;
  std::uint32_t mode = 0;  // the Unix st_mode kept in the external attributes (type and permission bits)
  std::uint16_t method = 0;
  std::uint32_t compressedSize = 0;
  std::uint32_t localHeader = 0;
};

struct ZipArchive {
  std::string bytes;
  std::vector<ZipEntry> entries;  // in the central directory's order

  // The entry's contents (stored or deflated); an error for anything else.
  std::expected<std::string, std::string> read(const std::string& name) const;
};

// Reads the archive at `path`; the error says what does not read.
std::expected<ZipArchive, std::string> readZip(const std::filesystem::path& path);

}  // namespace dwellbook::connect::testing
