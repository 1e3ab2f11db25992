/*
 * Parses a zip archive held wholly in memory. readZip scans backwards for the
 * end-of-central-directory record, then walks the central directory into ZipEntry records.
 * ZipArchive::read finds an entry's local header and returns its data, either stored or
 * raw-deflated through zlib. Multi-byte fields are little-endian and are read by u16 and u32.
 */
#include "Dwellbook/connect/testing/zip_reader.h"

#include <zlib.h>

#include <cstring>

#include "util/atomic_file.h"

namespace dwellbook::connect::testing {

namespace {

// Little-endian: the bytes 0x34 0x12 read as 0x1234.
std::uint32_t u16(const std::string& b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8;
}
std::uint32_t u32(const std::string& b, std::size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

}  // namespace

std::expected<ZipArchive, std::string> readZip(const std::filesystem::path& path) {
  auto bytes = util::read_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  ZipArchive zip{std::move(*bytes), {}};
  const std::string& b = zip.bytes;
  if (b.size() < 22) return std::unexpected("too short for a zip archive");
  // The end record is at least 22 bytes long, so the scan starts 22 bytes from the end and moves
  // back past any trailing archive comment.
  std::size_t end = b.size() - 22;
  while (u32(b, end) != 0x06054b50) {
    if (end == 0) return std::unexpected("no end of central directory");
    --end;
  }
  // Offset 10 holds the total entry count, and offset 16 holds where the central directory starts.
  const std::uint32_t count = u16(b, end + 10);
  std::size_t at = u32(b, end + 16);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (at + 46 > b.size() || u32(b, at) != 0x02014b50) return std::unexpected("bad central directory entry");
    const std::uint32_t nameLength = u16(b, at + 28);
    ZipEntry entry;
    entry.method = std::uint16_t(u16(b, at + 10));
    entry.compressedSize = u32(b, at + 20);
    entry.mode = u32(b, at + 38) >> 16;
    entry.localHeader = u32(b, at + 42);
    entry.name = b.substr(at + 46, nameLength);
    zip.entries.push_back(std::move(entry));
    // Each header is 46 fixed bytes followed by the name, extra field and comment, whose lengths
    // sit at offsets 28, 30 and 32.
    at += 46 + nameLength + u16(b, at + 30) + u16(b, at + 32);
  }
  return zip;
}

std::expected<std::string, std::string> ZipArchive::read(const std::string& name) const {
  for (const ZipEntry& entry : entries) {
    if (entry.name != name) continue;
    const std::size_t local = entry.localHeader;
    if (local + 30 > bytes.size() || u32(bytes, local) != 0x04034b50) return std::unexpected("bad local header");
    // The data follows the 30-byte local header and that header's own name and extra lengths,
    // which can differ from the central directory's.
    const std::size_t data = local + 30 + u16(bytes, local + 26) + u16(bytes, local + 28);
    if (data + entry.compressedSize > bytes.size()) return std::unexpected("entry runs past the end");
    const std::string packed = bytes.substr(data, entry.compressedSize);
    if (entry.method == 0) return packed;
    if (entry.method != 8) return std::unexpected("unknown method");
    z_stream stream{};
    // Negative window bits select raw deflate, the form zip entries use, with no zlib header.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return std::unexpected("inflateInit2");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    std::string out;
    char buffer[65536];
    int status = Z_OK;
    // Inflates in 64 KiB chunks until zlib reports either the stream's end or an error.
    while (status == Z_OK) {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      status = inflate(&stream, Z_NO_FLUSH);
      out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) return std::unexpected("bad deflate stream");
    return out;
  }
  return std::unexpected("no entry " + name);
}

}  // namespace dwellbook::connect::testing
