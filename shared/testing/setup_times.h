// Test support for the setup screens' tests: the moment they look from and
// the units they count ages in, in milliseconds since 1970.
#pragma once

#include <cstdint>

namespace shared::test_support::setup_times {

inline constexpr std::int64_t kNow = 1'700'000'000'000;  // 2023-11-14T22:13:20Z
inline constexpr std::int64_t kMin = 60'000;
inline constexpr std::int64_t kHour = 3'600'000;
inline constexpr std::int64_t kDay = 86'400'000;

}  // namespace shared::test_support::setup_times
