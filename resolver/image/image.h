// In-memory images for icon conversion: 8-bit RGBA, straight (not
// premultiplied) alpha, rows top to bottom without padding.
#pragma once

#include <cstdint>
#include <vector>

namespace resolver::image {

struct Rgba {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes
};

// The largest image a decoder accepts, so a hostile header cannot make us
// allocate gigabytes: 8192 pixels a side and 2^24 pixels in all (icons are
// at most 1024 pixels a side).
inline constexpr std::uint32_t kMaxSide = 8192;
inline constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 24;

inline bool size_acceptable(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

// The big-endian 32-bit number at `p` (lengths and sizes in icns and PNG).
inline std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace resolver::image
