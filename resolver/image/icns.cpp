#include "resolver/image/icns.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "resolver/image/png.h"

namespace resolver::image {
namespace {

struct Member {
  std::string_view type;
  std::span<const std::uint8_t> data;
};

enum class Kind { kPng, kArgb, kRgb };

struct Candidate {
  Kind kind;
  std::uint32_t side;
  Member member;
};

// Side length of the run-length members, by type.
std::optional<std::uint32_t> rgb_side(std::string_view type) {
  if (type == "is32") return 16;
  if (type == "il32") return 32;
  if (type == "ih32") return 48;
  if (type == "it32") return 128;
  return std::nullopt;
}
std::optional<std::uint32_t> argb_side(std::string_view type) {
  if (type == "ic04") return 16;
  if (type == "ic05") return 32;
  if (type == "icsb") return 18;
  return std::nullopt;
}
std::string_view mask_type_for(std::string_view type) {
  if (type == "is32") return "s8mk";
  if (type == "il32") return "l8mk";
  if (type == "ih32") return "h8mk";
  if (type == "it32") return "t8mk";
  return {};
}

// The icon family run-length scheme: a byte below 0x80 announces that many
// plus one literal bytes, a byte from 0x80 a run of (byte - 125) copies of the
// next byte. Fills `count` bytes, each `stride` bytes after the one before,
// from `out`; returns the input bytes consumed, or none on malformed data.
std::optional<std::size_t> unpack_channel(std::span<const std::uint8_t> in, std::uint8_t* out, std::size_t count,
                                          std::size_t stride) {
  std::size_t pos = 0, filled = 0;
  while (filled < count) {
    if (pos >= in.size()) return std::nullopt;
    std::uint8_t b = in[pos++];
    if (b < 0x80) {
      std::size_t n = std::size_t{b} + 1;
      if (in.size() - pos < n || count - filled < n) return std::nullopt;
      for (std::size_t i = 0; i < n; ++i) out[(filled + i) * stride] = in[pos + i];
      pos += n;
      filled += n;
    } else {
      std::size_t n = std::size_t{b} - 125;
      if (pos >= in.size() || count - filled < n) return std::nullopt;
      for (std::size_t i = 0; i < n; ++i) out[(filled + i) * stride] = in[pos];
      ++pos;
      filled += n;
    }
  }
  return pos;
}

std::optional<Rgba> decode_argb(const Candidate& c) {
  auto data = c.member.data;
  if (data.size() < 4 || std::memcmp(data.data(), "ARGB", 4) != 0) return std::nullopt;
  data = data.subspan(4);
  Rgba img;
  img.width = img.height = c.side;
  std::size_t n = std::size_t{c.side} * c.side;
  img.pixels.assign(n * 4, 0);
  const int order[4] = {3, 0, 1, 2};  // stored A, R, G, B
  for (int ch : order) {
    auto used = unpack_channel(data, img.pixels.data() + ch, n, 4);
    if (!used) return std::nullopt;
    data = data.subspan(*used);
  }
  return img;
}

std::optional<Rgba> decode_rgb(const Candidate& c, const std::vector<Member>& members) {
  auto data = c.member.data;
  if (c.member.type == "it32") {
    if (data.size() < 4) return std::nullopt;
    data = data.subspan(4);  // four zero bytes precede the 128-pixel data
  }
  Rgba img;
  img.width = img.height = c.side;
  std::size_t n = std::size_t{c.side} * c.side;
  img.pixels.assign(n * 4, 255);
  if (data.size() == n * 3) {
    // Uncompressed, interleaved RGB.
    for (std::size_t i = 0; i < n; ++i) std::memcpy(&img.pixels[4 * i], &data[3 * i], 3);
  } else {
    for (int ch = 0; ch < 3; ++ch) {
      auto used = unpack_channel(data, img.pixels.data() + ch, n, 4);
      if (!used) return std::nullopt;
      data = data.subspan(*used);
    }
  }
  std::string_view mask = mask_type_for(c.member.type);
  for (const Member& m : members) {
    if (m.type == mask && m.data.size() == n) {
      for (std::size_t i = 0; i < n; ++i) img.pixels[4 * i + 3] = m.data[i];
    }
  }
  return img;
}

}  // namespace

bool has_icns_magic(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "icns", 4) == 0;
}

std::expected<Rgba, std::string> decode_icns(std::span<const std::uint8_t> bytes, std::uint32_t wanted) {
  if (!has_icns_magic(bytes) || bytes.size() < 8) return std::unexpected("not an icon family file");
  // The declared length may exceed what is there (a truncated file) or fall
  // short of it; only whole members inside both are read.
  std::size_t end = std::min<std::size_t>(bytes.size(), be32(bytes.data() + 4));
  std::vector<Member> members;
  std::size_t pos = 8;
  while (end >= pos + 8) {
    std::uint32_t len = be32(bytes.data() + pos + 4);
    if (len < 8 || len > end - pos) break;
    members.push_back({std::string_view(reinterpret_cast<const char*>(bytes.data() + pos), 4),
                       bytes.subspan(pos + 8, len - 8)});
    pos += len;
  }

  std::vector<Candidate> candidates;
  for (const Member& m : members) {
    if (has_png_signature(m.data)) {
      auto size = png_size(m.data);
      if (size) candidates.push_back({Kind::kPng, std::max(size->width, size->height), m});
    } else if (auto side = argb_side(m.type)) {
      candidates.push_back({Kind::kArgb, *side, m});
    } else if (auto side = rgb_side(m.type)) {
      candidates.push_back({Kind::kRgb, *side, m});
    }
  }
  if (candidates.empty()) return std::unexpected("icon family without a readable image");
  // Best first: members at least `wanted` large, smallest of those first;
  // then the smaller ones, largest first. PNG wins a tie.
  std::stable_sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
    bool a_big = a.side >= wanted, b_big = b.side >= wanted;
    if (a_big != b_big) return a_big;
    if (a.side != b.side) return a_big ? a.side < b.side : a.side > b.side;
    return a.kind == Kind::kPng && b.kind != Kind::kPng;
  });
  for (const Candidate& c : candidates) {
    std::optional<Rgba> img;
    if (c.kind == Kind::kPng) {
      auto decoded = decode_png(c.member.data);
      if (decoded) img = std::move(*decoded);
    } else if (c.kind == Kind::kArgb) {
      img = decode_argb(c);
    } else {
      img = decode_rgb(c, members);
    }
    if (img) return std::move(*img);
  }
  return std::unexpected("no member of the icon family could be decoded");
}

}  // namespace resolver::image
