// Local dates and times of one time zone: the core's only knowledge of the
// calendar. Instants are milliseconds since 1970-01-01T00:00:00Z held as
// doubles; wherever an integer is needed the floor is taken, saturating at
// the 64-bit limits, NaN counting as 0.
#pragma once

#include <cmath>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include <absl/time/time.h>

#include "util/saturating.h"

namespace shared::time {

// A proleptic Gregorian date without zone. Dates the operations below
// produce stay within years -999,999,999 .. 999,999,999 (they saturate
// there); every date that arises from history or a shell's clock is far
// inside that range.
inline constexpr std::int64_t kMinYear = -999'999'999;
inline constexpr std::int64_t kMaxYear = 999'999'999;

struct Date {
  std::int64_t year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  friend auto operator<=>(const Date&, const Date&) = default;
};

// A wall-clock reading: date, seconds since local midnight and the
// nanoseconds within the second. No zone or offset attached.
struct LocalDateTime {
  Date date;
  std::uint32_t secs = 0;   // 0..86399
  std::uint32_t nanos = 0;  // 0..999,999,999
  int hour() const { return static_cast<int>(secs / 3600); }
  int minute() const { return static_cast<int>(secs / 60 % 60); }
  int second() const { return static_cast<int>(secs % 60); }
  friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// The wall clock of one time zone of the system's time-zone database.
// A plain value: cheap to copy, safe to share between threads.
class Clock {
 public:
  // UTC.
  Clock();

  // The clock of the zone whose database name equals `zone_name` exactly
  // ("Europe/Istanbul", "UTC"). Any other text, including names that only
  // look like paths or differ in case ("utc"), gives the UTC clock.
  explicit Clock(std::string_view zone_name);

  // The wall-clock date and time at floor(ms).
  LocalDateTime local(double ms) const;

  // The first instant of local day `date`, stepping over a gap at midnight
  // 15 minutes at a time (00:00 .. 01:45); in an overlap the earlier
  // instant. When all eight tries fall in a gap, the date's 02:00 read as
  // UTC. Always a whole number of milliseconds.
  double midnight(Date date) const;

  // The next local hour boundary strictly after floor(ms). Boundaries are at
  // local :00, also in zones with half- or quarter-hour offsets.
  double next_hour(double ms) const;

  // The local hour of the day at floor(ms) together with next_hour(ms), for
  // walks that split a span at hour boundaries: one zone lookup for both.
  struct HourStep {
    int hour;     // 0..23
    double next;  // the next local hour boundary strictly after floor(ms)
  };
  HourStep hour_step(double ms) const;

  // The zone's offset from UTC at floor(ms) in minutes, east positive,
  // truncated toward zero.
  std::int32_t offset_minutes(double ms) const;

  // The database name of the zone ("UTC" for the fallback).
  std::string name() const;

  // Fast repeated answers for one walk; see below.
  class Cursor;

 private:
  explicit Clock(absl::TimeZone zone) : zone_(zone) {}
  absl::TimeZone zone_;
};

// Answers hour_step and local dates for many instants of one walk with
// plain arithmetic while they stay between two offset changes of the
// zone; asks the zone again only when an instant leaves that span. Same
// answers as the Clock's own functions, in any order of instants. Not
// for sharing between threads; make one per walk.
class Clock::Cursor {
 public:
  explicit Cursor(const Clock& clock) : clock_(clock) {}
  HourStep hour_step(double ms);
  // Days from 1970-01-01 to the local date at floor(ms).
  std::int64_t day_number(double ms);

 private:
  // The zone's offset in milliseconds at m, kept with the span [lo_, hi_)
  // of instants that share it.
  std::int64_t offset_ms(std::int64_t m);
  Clock clock_;
  std::int64_t lo_ = 0;
  std::int64_t hi_ = 0;  // empty span: nothing known yet
  std::int64_t offset_ = 0;
};

// The date `n` days after `date` (n may be negative).
Date add_days(Date date, std::int64_t n);

// The FIRST day of the month `n` months after the month of `date`; the day
// of `date` plays no part.
Date add_months(Date date, std::int32_t n);

// Day of the week counted from Monday: 0 = Monday .. 6 = Sunday.
int weekday(Date date);

// Whole days from `from` to `to` (negative when `to` is earlier).
std::int64_t days_between(Date from, Date to);

// "YYYY-MM-DD": the year with at least four digits, month and day with two.
std::string day_text(Date date);

// floor(ms) as a signed 64-bit integer: NaN gives 0, values beyond the range
// saturate.
// Inline: every step of an hour walk takes it.
inline std::int64_t floor_ms(double ms) { return util::saturating_i64(std::floor(ms)); }

}  // namespace shared::time
