#include "shared/app/plain_events.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "shared/app/event_times.h"
#include "shared/app/plain_text.h"
#include "util/civil_days.h"
#include "util/number.h"
#include "util/utf8.h"

namespace shared::app {
namespace {

using plain_text::is_digit;
using plain_text::text_end;

// A cursor that reads the lenient plain form's tokens and answers nothing
// (or false) as soon as the text leaves that form.
class Plain {
 public:
  explicit Plain(std::string_view text) : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

  // Where `field`, a view into the text, stands in it.
  std::uint32_t offset(std::string_view field) const { return static_cast<std::uint32_t>(field.data() - begin_); }

  // Consumes `c` after any white space; false (nothing consumed but the
  // white space) when something else stands there.
  bool take(char c) {
    if (p_ == end_ || *p_ != c) {
      skip_white_space();
      if (p_ == end_ || *p_ != c) return false;
    }
    ++p_;
    return true;
  }

  bool at_end() {
    skip_white_space();
    return p_ == end_;
  }

  // A string with neither escapes nor control characters, valid UTF-8: the
  // JSON reader's text of it is these very bytes.
  std::optional<std::string_view> string() {
    if (!take('"')) return std::nullopt;
    bool high = false;
    const char* close = text_end(p_, end_, high);
    if (close == nullptr) return std::nullopt;
    const std::string_view text(p_, static_cast<std::size_t>(close - p_));
    p_ = close + 1;
    if (high && !util::is_valid_utf8(text)) return std::nullopt;
    return text;
  }

  // A JSON number converted as the JSON reader converts it. An integer it
  // keeps exact becomes the same double either way: both conversions round
  // to the nearest. Numbers it refuses (beyond the double range) and those
  // it rounds to zero (below it) are left to it, as are exponents of more
  // than four digits.
  std::optional<double> number() {
    skip_white_space();
    const char* begin = p_;
    const bool negative = p_ != end_ && *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_) return std::nullopt;
    // The digits as one integer while they fit 15 digits (a double holds it
    // exactly), and how many of them follow the point.
    std::uint64_t digits = 0;
    int count = 0;
    int fraction = 0;
    const auto add = [&](char c) {
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      ++count;
    };
    if (*p_ == '0') {
      ++p_;  // a digit after it is a fault the caller meets as a missing delimiter
    } else if (is_digit(*p_)) {
      for (; p_ != end_ && is_digit(*p_); ++p_) add(*p_);
    } else {
      return std::nullopt;
    }
    if (p_ != end_ && *p_ == '.') {
      const char* first = ++p_;
      for (; p_ != end_ && is_digit(*p_); ++p_) add(*p_);
      fraction = static_cast<int>(p_ - first);
      if (fraction == 0) return std::nullopt;
    }
    bool exponent = false;
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      exponent = true;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      const char* first = p_;
      while (p_ != end_ && is_digit(*p_)) ++p_;
      if (p_ == first || p_ - first > 4) return std::nullopt;
    }
    if (!exponent && count <= 15) {
      // Both operands exact, so the one division rounds the decimal's value
      // to the nearest double, as the general conversion does.
      static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
      const double value = static_cast<double>(digits) / kTens[fraction];
      return negative ? -value : value;
    }
    const auto d = util::number::parse(std::string_view(begin, static_cast<std::size_t>(p_ - begin)));
    if (!d || !std::isfinite(*d)) return std::nullopt;
    return *d;
  }

 private:
  void skip_white_space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\t' || *p_ == '\r')) ++p_;
  }

  const char* begin_;
  const char* p_;
  const char* end_;
};

// The members of an object, each handed to `member(key)`, which reads its
// value and returns false to give up. The opening brace is already taken.
template <class Member>
bool members(Plain& in, Member&& member) {
  do {
    const auto key = in.string();
    if (!key || !in.take(':') || !member(*key)) return false;
  } while (in.take(','));
  return in.take('}');
}

// Reads a field once: false when it was read before or does not read now.
template <class T, class Read>
bool once(std::optional<T>& field, Read&& read) {
  if (field) return false;
  field = read();
  return field.has_value();
}

// Where each event's texts stand in the text.
struct OffsetSink {
  const Plain& in;
  std::vector<PlainEvents::Entry>& events;
  bool add(std::string_view t, std::string_view id, double d) {
    events.push_back(PlainEvents::Entry{in.offset(t), static_cast<std::uint32_t>(t.size()), in.offset(id),
                                        static_cast<std::uint32_t>(id.size()), d});
    return true;
  }
};

constexpr std::int64_t kUsPerDay = 86'400'000'000;

// Two digits at `at`, or -1.
int two_digits(std::string_view t, std::size_t at) {
  return is_digit(t[at]) && is_digit(t[at + 1]) ? (t[at] - '0') * 10 + (t[at + 1] - '0') : -1;
}

// The microseconds of a start in the kit's form, "YYYY-MM-DDTHH:MM:SS.ffffff+00:00"
// exactly; nothing for any other text. Keeps the last date read, as the
// starts of one answer mostly share their neighbour's day.
struct KitTimes {
  std::string_view date;
  std::int64_t days = 0;

  std::optional<std::int64_t> us(std::string_view t) {
    if (t.size() != 32 || t[10] != 'T' || t[13] != ':' || t[16] != ':' || t[19] != '.' || t.substr(26) != "+00:00") {
      return std::nullopt;
    }
    if (t.substr(0, 10) != date) {
      if (t[4] != '-' || t[7] != '-') return std::nullopt;
      const int century = two_digits(t, 0), year = two_digits(t, 2), month = two_digits(t, 5), day = two_digits(t, 8);
      if (century < 0 || year < 0 || month < 1 || month > 12 || day < 1) return std::nullopt;
      const int y = century * 100 + year;
      if (day > static_cast<int>(util::days_in_month(y, static_cast<unsigned>(month)))) return std::nullopt;
      days = util::days_from_civil(y, static_cast<unsigned>(month), static_cast<unsigned>(day));
      date = t.substr(0, 10);
    }
    const int hour = two_digits(t, 11), minute = two_digits(t, 14), second = two_digits(t, 17);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    std::int64_t fraction = 0;
    for (std::size_t i = 20; i < 26; ++i) {
      if (!is_digit(t[i])) return std::nullopt;
      fraction = fraction * 10 + (t[i] - '0');
    }
    return days * kUsPerDay + (hour * 3600 + minute * 60 + second) * std::int64_t{1'000'000} + fraction;
  }
};

}  // namespace

std::string kit_time_text(std::int64_t us) {
  std::int64_t days = us / kUsPerDay;
  std::int64_t rest = us % kUsPerDay;
  if (rest < 0) {
    rest += kUsPerDay;
    --days;
  }
  const util::CivilDate date = util::civil_from_days(days);
  const std::int64_t seconds = rest / 1'000'000;
  std::string text;
  text.reserve(32);
  const auto out = std::back_inserter(text);
  if (date.year >= 0 && date.year <= 9999) {
    fmt::format_to(out, "{:04}", date.year);
  } else {
    fmt::format_to(out, "{:+05}", date.year);  // "+10000", "-0001": a sign and at least four digits
  }
  fmt::format_to(out, "-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}+00:00", date.month, date.day, seconds / 3600,
                 seconds / 60 % 60, seconds % 60, rest % 1'000'000);
  return text;
}

namespace {

// Each event as its start's microseconds, its length and its key's number;
// refuses (so that the reader starts again with OffsetSink) at the first
// start in another form.
struct KitSink {
  std::vector<PlainEvents::KitEntry>& events;
  std::vector<std::string_view> keys;  // in the text, by number
  std::unordered_map<std::string_view, std::uint32_t> numbers;
  KitTimes times;
  bool add(std::string_view t, std::string_view id, double d) {
    const auto us = times.us(t);
    if (!us) return false;
    std::uint32_t key = 0;
    if (!events.empty() && keys[events.back().key] == id) {
      key = events.back().key;  // often the app of the event before
    } else {
      auto [at, added] = numbers.try_emplace(id, static_cast<std::uint32_t>(keys.size()));
      if (added) keys.push_back(id);
      key = at->second;
    }
    events.push_back(PlainEvents::KitEntry{*us, d, key});
    return true;
  }
};

// One raw event, handed to `sink`.
template <class Sink>
bool raw_event(Plain& in, Sink& sink) {
  if (!in.take('{')) return false;
  std::optional<double> d;
  std::optional<std::string_view> id;
  std::optional<std::string_view> t;
  const bool read = members(in, [&](std::string_view key) {
    if (key == "d") return once(d, [&] { return in.number(); });
    if (key == "id") return once(id, [&] { return in.string(); });
    if (key == "t") return once(t, [&] { return in.string(); });
    return false;
  });
  return read && d && id && t && sink.add(*t, *id, *d);
}

template <class Sink>
bool raw_events(Plain& in, Sink& sink) {
  if (!in.take('[')) return false;
  if (in.take(']')) return true;
  do {
    if (!raw_event(in, sink)) return false;
  } while (in.take(','));
  return in.take(']');
}

// {"kind":"events","events":[…]} in either order.
template <class Sink>
bool events_result(Plain& in, Sink& sink) {
  if (!in.take('{')) return false;
  std::optional<std::string_view> kind;
  bool have_events = false;
  const bool read = members(in, [&](std::string_view key) {
    if (key == "kind") return once(kind, [&] { return in.string(); }) && *kind == "events";
    if (key != "events" || have_events) return false;
    have_events = true;
    return raw_events(in, sink);
  });
  return read && kind && have_events;
}

// The answer's now_ms, its events handed to `sink`; nothing when the text
// leaves the plain form or the sink refuses an event.
template <class Sink>
std::optional<double> read_answer(std::string_view text, Sink& sink) {
  Plain in(text);
  if (!in.take('{')) return std::nullopt;
  std::optional<double> now_ms;
  bool have_result = false;
  const bool read = members(in, [&](std::string_view key) {
    if (key == "now_ms") return once(now_ms, [&] { return in.number(); });
    if (key != "result" || have_result) return false;
    have_result = true;
    return events_result(in, sink);
  });
  if (!read || !in.at_end() || !now_ms || !have_result) return std::nullopt;
  return now_ms;
}

}  // namespace

std::vector<RawEvent> PlainEvents::raw_events() const {
  std::vector<RawEvent> out;
  out.reserve(size());
  if (kit_form_) {
    for (const KitEntry& e : kit_entries_) out.push_back(RawEvent{kit_time_text(e.t_us), e.d, keys_[e.key]});
    return out;
  }
  for (const Entry& e : entries_) out.push_back(RawEvent{std::string(t(e)), e.d, std::string(id(e))});
  return out;
}

std::vector<stats::Use> PlainEvents::uses() const {
  if (!kit_form_) {
    return to_events(entries_.size(), [this](std::size_t i) {
      const Entry& e = entries_[i];
      return RawEventView{t(e), e.d, id(e)};
    });
  }
  // What to_events makes of the same texts: whole milliseconds, toward the
  // past; one shared key per app.
  std::vector<stats::AppKey> keys(keys_.begin(), keys_.end());
  std::vector<stats::Use> uses;
  uses.reserve(kit_entries_.size());
  for (const KitEntry& e : kit_entries_) {
    const std::int64_t ms = e.t_us / 1000 - (e.t_us % 1000 < 0 ? 1 : 0);
    const double start = static_cast<double>(ms);
    uses.push_back(stats::Use{keys[e.key], start, start + e.d * 1000.0});
  }
  sort_by_start(uses);
  return uses;
}

std::optional<DataResponse> read_plain_events_answer(std::string_view text, std::string* owner) {
  // The offsets of the events' texts are kept in 32 bits.
  if (text.size() > UINT32_MAX) return std::nullopt;
  auto plain = std::make_shared<PlainEvents>();
  const bool owned = owner != nullptr && owner->data() == text.data() && owner->size() == text.size();
  {
    // About one event per 80 bytes of text.
    plain->kit_entries_.reserve(text.size() / 80);
    KitSink sink{plain->kit_entries_, {}, {}, {}};
    if (const auto now_ms = read_answer(text, sink)) {
      plain->kit_form_ = true;
      plain->keys_.assign(sink.keys.begin(), sink.keys.end());
      if (owned) std::string().swap(*owner);  // let go at once; `text` is not read again
      return DataResponse{*now_ms, EventsResult{{}, std::move(plain)}};
    }
    std::vector<PlainEvents::KitEntry>().swap(plain->kit_entries_);
  }
  Plain in(text);
  plain->entries_.reserve(text.size() / 80);
  OffsetSink sink{in, plain->entries_};
  const auto now_ms = read_answer(text, sink);
  if (!now_ms) return std::nullopt;
  if (owned) {
    plain->text_ = std::move(*owner);  // the entries hold offsets, not addresses
  } else {
    plain->text_.assign(text);
  }
  return DataResponse{*now_ms, EventsResult{{}, std::move(plain)}};
}

}  // namespace shared::app
