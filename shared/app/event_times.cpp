#include "shared/app/event_times.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

#include <absl/time/time.h>
#include <fmt/format.h>

#include "shared/time/clock.h"
#include "util/civil_days.h"

namespace shared::app {
namespace {

// The years a date-time text may show; beyond them the instant is written as
// the epoch.
constexpr std::int64_t kFirstYear = -262143;
constexpr std::int64_t kLastYear = 262142;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

int digit_at(std::string_view text, std::size_t at) {
  const char c = text[at];
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

// The value of the `n` digits at `at`, or -1.
int digits_at(std::string_view text, std::size_t at, int n) {
  int value = 0;
  for (int k = 0; k < n; ++k) {
    const int d = digit_at(text, at + static_cast<std::size_t>(k));
    if (d < 0) return -1;
    value = value * 10 + d;
  }
  return value;
}

// The last date read, kept because the texts of one list mostly share
// their day.
struct DayMemo {
  std::array<char, 10> date{};
  std::int64_t days = 0;
  bool valid = false;
};

// Days since 1970 of "YYYY-MM-DD", a day the month has; nothing otherwise.
std::optional<std::int64_t> plain_date(std::string_view text, DayMemo& memo) {
  if (memo.valid && std::memcmp(text.data(), memo.date.data(), memo.date.size()) == 0) return memo.days;
  if (text[4] != '-' || text[7] != '-') return std::nullopt;
  const int year = digits_at(text, 0, 4);
  const int month = digits_at(text, 5, 2);
  const int day = digits_at(text, 8, 2);
  if (year < 0 || month < 1 || month > 12 || day < 1 ||
      day > static_cast<int>(util::days_in_month(year, static_cast<unsigned>(month)))) {
    return std::nullopt;
  }
  std::memcpy(memo.date.data(), text.data(), memo.date.size());
  memo.days = util::days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  memo.valid = true;
  return memo.days;
}

// The kit's own form, "2024-03-05T21:00:00.123456+00:00" (or the same
// ending in "Z", with any fraction or none), read with plain arithmetic: an
// events answer holds one per use, by the hundred thousand. Nothing for any
// other text, which the general parser then reads: other offsets, a lower
// case "t" or "z", a leap second, a day the month does not have.
std::optional<double> parse_plain_utc_ms(std::string_view text, DayMemo& memo) {
  if (text.size() < 20 || text[10] != 'T' || text[13] != ':' || text[16] != ':') return std::nullopt;
  const auto days = plain_date(text, memo);
  const int hour = digits_at(text, 11, 2);
  const int minute = digits_at(text, 14, 2);
  const int second = digits_at(text, 17, 2);
  if (!days || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
  std::size_t at = 19;
  int millis = 0;
  if (text[at] == '.') {
    const std::size_t first = ++at;
    while (at < text.size() && digit_at(text, at) >= 0) {
      if (at - first < 3) millis = millis * 10 + digit_at(text, at);
      ++at;
    }
    if (at == first) return std::nullopt;
    for (std::size_t n = at - first; n < 3; ++n) millis *= 10;
  }
  const std::string_view offset = text.substr(at);
  if (offset != "Z" && offset != "+00:00") return std::nullopt;
  return static_cast<double>(*days * 86'400'000 + hour * 3'600'000 + minute * 60'000 + second * 1000 + millis);
}

// parse_ms with a memo of the last date.
std::optional<double> parse_ms(std::string_view text, DayMemo& memo) {
  if (auto plain = parse_plain_utc_ms(text, memo)) return plain;
  absl::Time t;
  std::string error;
  // RFC3339_full: "T" or "t" between date and time, any fraction, "Z", "z"
  // or a numeric offset. absl also skips blanks around the text; none of the
  // kit's texts has any.
  if (!absl::ParseTime(absl::RFC3339_full, absl::string_view(text.data(), text.size()), &t, &error)) return std::nullopt;
  if (t == absl::InfinitePast() || t == absl::InfiniteFuture()) return std::nullopt;
  // ToUnixMillis rounds toward the infinite past.
  return static_cast<double>(absl::ToUnixMillis(t));
}

// The shared key of each distinct app key text of one list: an open table
// of a power-of-two size, as a list names a few hundred apps at most and is
// looked up once per use.
class KeyTable {
 public:
  const stats::AppKey& key(std::string_view text) {
    if ((size_ + 1) * 2 > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = std::hash<std::string_view>{}(text) & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (!slot.key) {
        slot.text = text;
        slot.key = stats::AppKey(text);
        ++size_;
        return *slot.key;
      }
      if (slot.text == text) return *slot.key;
    }
  }

 private:
  struct Slot {
    std::string_view text;
    std::optional<stats::AppKey> key;
  };
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(64, old.size() * 2), Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (Slot& s : old) {
      if (!s.key) continue;
      std::size_t i = std::hash<std::string_view>{}(s.text) & mask;
      while (slots_[i].key) i = (i + 1) & mask;
      slots_[i] = std::move(s);
    }
  }
  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace

std::string iso(double ms) {
  const std::int64_t n = time::floor_ms(ms);
  const std::int64_t secs = floor_div(n, 1000);
  std::int64_t millis = n % 1000;
  if (millis < 0) millis += 1000;
  const std::int64_t days = floor_div(secs, 86400);
  const std::int64_t sod = secs - days * 86400;
  std::int64_t y = 1970;
  unsigned m = 1;
  unsigned d = 1;
  // Days beyond the representable years are far outside any date range the
  // arithmetic below can overflow on.
  if (days > -100'000'000 && days < 100'000'000) {
    const util::CivilDate date = util::civil_from_days(days);
    y = date.year;
    m = date.month;
    d = date.day;
  }
  if (days <= -100'000'000 || days >= 100'000'000 || y < kFirstYear || y > kLastYear) {
    return "1970-01-01T00:00:00.000Z";
  }
  std::string out;
  out.reserve(24);
  if (y < 0) {
    fmt::format_to(std::back_inserter(out), "-{:04}", -y);
  } else if (y > 9999) {
    fmt::format_to(std::back_inserter(out), "+{}", y);
  } else {
    fmt::format_to(std::back_inserter(out), "{:04}", y);
  }
  fmt::format_to(std::back_inserter(out), "-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", m, d, sod / 3600, sod / 60 % 60,
                 sod % 60, millis);
  return out;
}

std::optional<double> parse_ms(std::string_view text) {
  DayMemo memo;
  return parse_ms(text, memo);
}

std::vector<stats::Use> to_events(std::span<const RawEvent> events) {
  return to_events(events.size(), [&](std::size_t i) {
    const RawEvent& e = events[i];
    return RawEventView{e.t, e.d, e.id};
  });
}

std::vector<stats::Use> to_events(std::size_t count, const std::function<RawEventView(std::size_t)>& event) {
  std::vector<stats::Use> uses;
  uses.reserve(count);
  // One shared text per distinct app key.
  KeyTable keys;
  DayMemo memo;
  for (std::size_t i = 0; i < count; ++i) {
    const RawEventView e = event(i);
    const auto start = parse_ms(e.t, memo);
    if (!start) continue;
    uses.push_back(stats::Use{keys.key(e.id), *start, *start + e.d * 1000.0});
  }
  sort_by_start(uses);
  return uses;
}

void sort_by_start(std::vector<stats::Use>& uses) {
  // A natural merge sort: the list is cut into runs that are already in
  // order, or strictly in reverse order (turned round; having no equal
  // starts, they keep no order of equals to lose), and neighbouring runs are
  // merged, stably, until one is left. An events answer is one reversed run
  // per device, give or take equal starts.
  const auto before = [](const stats::Use& a, const stats::Use& b) { return a.start < b.start; };
  std::vector<std::size_t> ends;  // each run's end; runs follow one another
  for (std::size_t i = 0; i < uses.size();) {
    std::size_t j = i + 1;
    if (j < uses.size() && before(uses[j], uses[j - 1])) {
      while (j < uses.size() && before(uses[j], uses[j - 1])) ++j;
      std::reverse(uses.begin() + static_cast<std::ptrdiff_t>(i), uses.begin() + static_cast<std::ptrdiff_t>(j));
    } else {
      while (j < uses.size() && !before(uses[j], uses[j - 1])) ++j;
    }
    ends.push_back(j);
    i = j;
  }
  while (ends.size() > 1) {
    std::vector<std::size_t> merged;
    std::size_t begin = 0;
    for (std::size_t k = 0; k < ends.size(); k += 2) {
      if (k + 1 < ends.size()) {
        std::inplace_merge(uses.begin() + static_cast<std::ptrdiff_t>(begin),
                           uses.begin() + static_cast<std::ptrdiff_t>(ends[k]),
                           uses.begin() + static_cast<std::ptrdiff_t>(ends[k + 1]), before);
      }
      begin = ends[std::min(k + 1, ends.size() - 1)];
      merged.push_back(begin);
    }
    ends = std::move(merged);
  }
}

}  // namespace shared::app
