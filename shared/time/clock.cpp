#include "shared/time/clock.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <absl/time/civil_time.h>
#include <fmt/format.h>

#include "shared/time/zone_name.h"
#include "util/saturating.h"

namespace shared::time {
namespace {

constexpr std::int64_t kMsPerHour = 3'600'000;
constexpr std::int64_t kMsPerMinute = 60'000;
// Wider than any step between two dates of the supported range, small
// enough that the calendar arithmetic below never overflows.
constexpr std::int64_t kMaxDayStep = (kMaxYear - kMinYear + 1) * 366;

std::int64_t clamp_year(std::int64_t year) { return std::clamp(year, kMinYear, kMaxYear); }

absl::CivilDay to_civil(Date date) { return absl::CivilDay(clamp_year(date.year), date.month, date.day); }

// Dates beyond the supported range saturate at its first or last day.
Date from_civil(absl::CivilDay day) {
  if (day.year() > kMaxYear) return Date{kMaxYear, 12, 31};
  if (day.year() < kMinYear) return Date{kMinYear, 1, 1};
  return Date{day.year(), day.month(), day.day()};
}

double to_ms(absl::Time t) {
  // Whole seconds only: every instant found here is on a whole second.
  return static_cast<double>(absl::ToUnixSeconds(t)) * 1000.0;
}

}  // namespace

std::string day_text(Date date) { return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day); }

Clock::Clock() : zone_(absl::UTCTimeZone()) {}

Clock::Clock(std::string_view zone_name) : zone_(absl::UTCTimeZone()) {
  absl::TimeZone zone;
  // Only database names reach the loader; it would also take paths.
  if (plausible_zone_name(zone_name) && absl::LoadTimeZone(std::string(zone_name), &zone)) zone_ = zone;
}

LocalDateTime Clock::local(double ms) const {
  const absl::TimeZone::CivilInfo info = zone_.At(absl::FromUnixMillis(floor_ms(ms)));
  const absl::CivilSecond& cs = info.cs;
  LocalDateTime out;
  out.date = Date{cs.year(), cs.month(), cs.day()};
  out.secs = static_cast<std::uint32_t>(cs.hour() * 3600 + cs.minute() * 60 + cs.second());
  out.nanos = static_cast<std::uint32_t>(absl::ToInt64Nanoseconds(info.subsecond));
  return out;
}

double Clock::midnight(Date date) const {
  const absl::CivilSecond start(to_civil(date));
  constexpr int kTries = 8;
  constexpr int kStepSeconds = 900;
  for (int i = 0; i < kTries; ++i) {
    const absl::TimeZone::TimeInfo info = zone_.At(start + i * kStepSeconds);
    switch (info.kind) {
      case absl::TimeZone::TimeInfo::UNIQUE:
        return to_ms(info.pre);
      case absl::TimeZone::TimeInfo::REPEATED:
        return to_ms(std::min(info.pre, info.post));
      case absl::TimeZone::TimeInfo::SKIPPED:
        break;
    }
  }
  // Two hours of the day do not exist: take 02:00 as if it were UTC.
  return to_ms(absl::FromCivil(start + 2 * 3600, absl::UTCTimeZone()));
}

double Clock::next_hour(double ms) const { return hour_step(ms).next; }

Clock::HourStep Clock::hour_step(double ms) const {
  const std::int64_t m = floor_ms(ms);
  const LocalDateTime l = local(static_cast<double>(m));
  const std::int64_t into_hour = (l.secs % 60) * 1000 + l.nanos / 1'000'000 + (l.secs / 60 % 60) * kMsPerMinute;
  // In doubles: m may sit at the 64-bit limit.
  return HourStep{l.hour(), static_cast<double>(m) - static_cast<double>(into_hour) + static_cast<double>(kMsPerHour)};
}

std::int32_t Clock::offset_minutes(double ms) const {
  return zone_.At(absl::FromUnixMillis(floor_ms(ms))).offset / 60;
}

std::string Clock::name() const { return zone_.name(); }

namespace {

// Instants this far from 1970 take the zone's own path, so the arithmetic
// below never overflows.
constexpr std::int64_t kCursorLimitMs = std::int64_t{1} << 60;
// Before 2400 the zone data lists every offset change (rules are spelled
// out for 400 years past the last table entry), so "no further change"
// means the offset holds for good; later the rules go on without a list.
constexpr std::int64_t kListedUntilMs = 13'569'465'600'000;  // 2400-01-01T00:00:00Z

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
std::int64_t floor_mod(std::int64_t a, std::int64_t b) { return a - floor_div(a, b) * b; }

}  // namespace

std::int64_t Clock::Cursor::offset_ms(std::int64_t m) {
  if (m >= lo_ && m < hi_) return offset_;
  const absl::Time t = absl::FromUnixMillis(m);
  offset_ = std::int64_t{clock_.zone_.At(t).offset} * 1000;
  lo_ = m;
  hi_ = m + 1;  // only m itself, unless the next change is known
  absl::TimeZone::CivilTransition change;
  if (clock_.zone_.NextTransition(t, &change)) {
    const std::int64_t next = absl::ToUnixMillis(clock_.zone_.At(change.to).trans);
    if (next > m) hi_ = next;
  } else if (m < kListedUntilMs) {
    hi_ = std::numeric_limits<std::int64_t>::max();
  }
  return offset_;
}

Clock::HourStep Clock::Cursor::hour_step(double ms) {
  const std::int64_t m = floor_ms(ms);
  if (m <= -kCursorLimitMs || m >= kCursorLimitMs) return clock_.hour_step(ms);
  const std::int64_t local = m + offset_ms(m);
  const std::int64_t into_hour = floor_mod(local, kMsPerHour);
  const int hour = static_cast<int>(floor_mod(local, 24 * kMsPerHour) / kMsPerHour);
  return HourStep{hour, static_cast<double>(m - into_hour + kMsPerHour)};
}

std::int64_t Clock::Cursor::day_number(double ms) {
  const std::int64_t m = floor_ms(ms);
  if (m <= -kCursorLimitMs || m >= kCursorLimitMs) return days_between(Date{}, clock_.local(ms).date);
  return floor_div(m + offset_ms(m), 24 * kMsPerHour);
}

Date add_days(Date date, std::int64_t n) {
  return from_civil(to_civil(date) + std::clamp(n, -kMaxDayStep, kMaxDayStep));
}

Date add_months(Date date, std::int32_t n) {
  const std::int64_t total = clamp_year(date.year) * 12 + (date.month - 1) + n;
  std::int64_t year = total / 12;
  std::int64_t month0 = total % 12;
  if (month0 < 0) {
    month0 += 12;
    year -= 1;
  }
  if (year > kMaxYear) return Date{kMaxYear, 12, 1};
  if (year < kMinYear) return Date{kMinYear, 1, 1};
  return Date{year, static_cast<int>(month0) + 1, 1};
}

int weekday(Date date) { return static_cast<int>(absl::GetWeekday(to_civil(date))); }

std::int64_t days_between(Date from, Date to) { return to_civil(to) - to_civil(from); }

}  // namespace shared::time
