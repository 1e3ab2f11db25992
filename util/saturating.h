// The one float-to-integer conversion of the code base. A plain cast of a
// double that does not fit is undefined behaviour; this saturates instead.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace util {

// NaN gives 0; values beyond the range give the largest or smallest int64.
// Other values are truncated toward zero.
constexpr std::int64_t saturating_i64(double d) {
  if (d != d) return 0;
  // 2^63 is exactly representable; anything at or above it saturates.
  if (d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (d < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);
}

// Same rule for unsigned targets: NaN and negatives give 0.
constexpr std::uint64_t saturating_u64(double d) {
  if (d != d || d <= 0.0) return 0;
  if (d >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(d);
}

constexpr std::int32_t saturating_i32(double d) {
  if (d != d) return 0;
  if (d >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (d <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(d);
}

// floor(d + 0.5): halves round up (2.5 -> 3, -2.5 -> -2), with the same
// saturation as saturating_i64 (NaN gives 0).
inline std::int64_t round_half_up(double d) { return saturating_i64(std::floor(d + 0.5)); }

}  // namespace util
