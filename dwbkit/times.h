// The UTC time texts of the request interface and the export, and the
// RFC 3339 bounds that "/api/events" and "/api/raw" accept.
//
// Written with plain calendar arithmetic (days from the civil date), never the
// C library's locale-dependent functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dwbkit {

// A UTC day in microseconds.
inline constexpr std::int64_t kUsPerDay = 86'400'000'000;

// "2025-03-01T09:30:00.250000+00:00": microseconds since 1970 as UTC with six
// fraction digits. Years outside 0000..9999 carry a sign ("+10000", "-0001").
// A value outside the years -262143..262142 is written as
// "1970-01-01T00:00:00.000000+00:00".
std::string store_time_text(std::int64_t unix_us);
// Appends the same text to `out`.
void append_store_time_text(std::string& out, std::int64_t unix_us);

// append_store_time_text for many times in a row, the same bytes: the date
// part is made once per day met in a row, as an events answer's starts come
// by the hundred thousand and mostly share their neighbour's day.
class StoreTimeTexts {
 public:
  void append(std::string& out, std::int64_t unix_us);

 private:
  std::int64_t day_ = 0;
  bool have_day_ = false;
  std::string date_;  // "YYYY-MM-DDT" of day_
};

// "2025-03-01T09:30:00.250Z": the same with the milliseconds only (the rest
// of the microseconds dropped); out of range: "1970-01-01T00:00:00.000Z".
std::string utc_text(std::int64_t unix_us);
// Appends the same text to `out`.
void append_utc_text(std::string& out, std::int64_t unix_us);
// The length of that text (24 for the years 0000..9999), without writing it.
std::size_t utc_text_size(std::int64_t unix_us);

// Appends a length of `micros` microseconds in seconds exactly as
// util::json::write_double writes micros / 1e6 ("60.0", "0.5", "1e-6"): the
// "d" of an events answer, one per use.
void append_seconds(std::string& out, std::int64_t micros);

// Reads an RFC 3339 date-time: "YYYY-MM-DD", then "T", "t" or a blank, then
// "hh:mm:ss" with an optional fraction of any length, then "Z", "z" or an
// offset "+hh:mm"/"-hh:mm"; nothing may follow. A second of 60 (a leap
// second) reads as the first moment of the next minute. Returns whole
// milliseconds since 1970 UTC (digits below the millisecond dropped, toward
// the past), or nothing when the text is not such a date-time.
std::optional<std::int64_t> parse_rfc3339_ms(std::string_view text);

}  // namespace dwbkit
