#include "shared/app/plain_events.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shared/app/event_times.h"
#include "shared/app/plain_text.h"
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

// One raw event, added to `events`.
bool raw_event(Plain& in, std::vector<PlainEvents::Entry>& events) {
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
  if (!read || !d || !id || !t) return false;
  events.push_back(PlainEvents::Entry{in.offset(*t), static_cast<std::uint32_t>(t->size()), in.offset(*id),
                                      static_cast<std::uint32_t>(id->size()), *d});
  return true;
}

bool raw_events(Plain& in, std::vector<PlainEvents::Entry>& events) {
  if (!in.take('[')) return false;
  if (in.take(']')) return true;
  do {
    if (!raw_event(in, events)) return false;
  } while (in.take(','));
  return in.take(']');
}

// {"kind":"events","events":[…]} in either order.
bool events_result(Plain& in, std::vector<PlainEvents::Entry>& events) {
  if (!in.take('{')) return false;
  std::optional<std::string_view> kind;
  bool have_events = false;
  const bool read = members(in, [&](std::string_view key) {
    if (key == "kind") return once(kind, [&] { return in.string(); }) && *kind == "events";
    if (key != "events" || have_events) return false;
    have_events = true;
    return raw_events(in, events);
  });
  return read && kind && have_events;
}

}  // namespace

std::vector<RawEvent> PlainEvents::raw_events() const {
  std::vector<RawEvent> out;
  out.reserve(entries_.size());
  for (const Entry& e : entries_) out.push_back(RawEvent{std::string(t(e)), e.d, std::string(id(e))});
  return out;
}

std::vector<stats::Use> PlainEvents::uses() const {
  return to_events(entries_.size(), [this](std::size_t i) {
    const Entry& e = entries_[i];
    return RawEventView{t(e), e.d, id(e)};
  });
}

std::optional<DataResponse> read_plain_events_answer(std::string_view text, std::string* owner) {
  // The offsets of the events' texts are kept in 32 bits.
  if (text.size() > UINT32_MAX) return std::nullopt;
  Plain in(text);
  if (!in.take('{')) return std::nullopt;
  std::optional<double> now_ms;
  auto plain = std::make_shared<PlainEvents>();
  bool have_result = false;
  const bool read = members(in, [&](std::string_view key) {
    if (key == "now_ms") return once(now_ms, [&] { return in.number(); });
    if (key != "result" || have_result) return false;
    have_result = true;
    // About one event per 80 bytes of text.
    plain->entries_.reserve(text.size() / 80);
    return events_result(in, plain->entries_);
  });
  if (!read || !in.at_end() || !now_ms || !have_result) return std::nullopt;
  if (owner != nullptr && owner->data() == text.data() && owner->size() == text.size()) {
    plain->text_ = std::move(*owner);  // the entries hold offsets, not addresses
  } else {
    plain->text_.assign(text);
  }
  return DataResponse{*now_ms, EventsResult{{}, std::move(plain)}};
}

}  // namespace shared::app
