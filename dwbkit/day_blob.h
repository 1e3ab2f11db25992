// The day blob: the intervals of one device on one UTC day, packed for one
// cloud record as compact JSON {"v":1,"apps":[...],"iv":[[start_ms,
// duration_us, app index],...]} compressed with raw DEFLATE (no zlib or gzip
// wrapper). Base64 is applied by the callers.
//
// Also the UTC day numbers and day texts ("2025-03-01") the cloud records use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "collector/stitch.h"
#include "dwbkit/times.h"

namespace dwbkit {

inline constexpr std::int64_t kMsPerDay = 86'400'000;

// Whole UTC days since 1970 of a time in microseconds / milliseconds (floor).
std::int64_t day_of_us(std::int64_t unix_us);
std::int64_t day_of_ms(std::int64_t unix_ms);

// "%Y-%m-%d" of a UTC day number; years beyond 0000..9999 carry a sign. A day
// outside the years -262143..262142 gives "1970-01-01".
std::string day_text(std::int64_t day);

// The day number of a "YYYY-MM-DD" text, or nothing when it is not a date.
std::optional<std::int64_t> parse_day_text(std::string_view text);

}  // namespace dwbkit

namespace dwbkit::cloud {

using Interval = collector::stitch::Interval;

// Inflated blobs larger than this are refused: a real day is a few KiB.
inline constexpr std::size_t kMaxDayBlobText = 4u << 20;

// The blob of `intervals` (any order; packed by start, then duration). Never
// fails: should compression fail the bytes are empty.
std::string encode_day(std::span<const Interval> intervals);

// The intervals of a blob, in its order. Fails as a whole with
// "bad day blob: <reason>" (not raw DEFLATE, not the JSON record, larger than
// kMaxDayBlobText, a time out of range), "day blob format <v> not supported"
// or "bad app index in day blob".
std::expected<std::vector<Interval>, std::string> decode_day(std::string_view bytes);

}  // namespace dwbkit::cloud
