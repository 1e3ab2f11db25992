// The strict JSON reader.
//
// Faults, and the line and column each is reported at, follow the rules of
// the Rust serde_json reader, whose messages peers and tests compare against:
// a fault found on a byte that was consumed points at that byte; a fault
// found on a byte that was only looked at points at the byte looked at (at
// the end of input: the last byte, column 0 for empty input).
//
// Containers are read with an explicit stack, so hostile nesting costs heap,
// not native stack, and stops at the nesting limit.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "util/json.h"
#include "util/number.h"

namespace util::json {
namespace {

constexpr const char* kEofList = "EOF while parsing a list";
constexpr const char* kEofObject = "EOF while parsing an object";
constexpr const char* kEofString = "EOF while parsing a string";
constexpr const char* kEofValue = "EOF while parsing a value";
constexpr const char* kExpectedColon = "expected `:`";
constexpr const char* kExpectedListCommaOrEnd = "expected `,` or `]`";
constexpr const char* kExpectedObjectCommaOrEnd = "expected `,` or `}`";
constexpr const char* kExpectedIdent = "expected ident";
constexpr const char* kExpectedValue = "expected value";
constexpr const char* kInvalidEscape = "invalid escape";
constexpr const char* kInvalidNumber = "invalid number";
constexpr const char* kNumberOutOfRange = "number out of range";
constexpr const char* kInvalidCodePoint = "invalid unicode code point";
constexpr const char* kControlCharacter = "control character (\\u0000-\\u001F) found while parsing a string";
constexpr const char* kKeyMustBeString = "key must be a string";
constexpr const char* kLoneLeadingSurrogate = "lone leading surrogate in hex escape";
constexpr const char* kTrailingComma = "trailing comma";
constexpr const char* kTrailingCharacters = "trailing characters";
constexpr const char* kUnexpectedEndOfHexEscape = "unexpected end of hex escape";
constexpr const char* kRecursionLimit = "recursion limit exceeded";

// Nesting deeper than 128 arrays or objects is a fault: opening the 129th
// container is refused.
constexpr std::size_t kMaxOpenContainers = 128;

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool valid_utf8(const unsigned char* s, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (n - i < len) return false;
    if (s[i + 1] < lo || s[i + 1] > hi) return false;
    for (std::size_t k = 2; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// One open array or object.
struct Frame {
  explicit Frame(bool object) : is_object(object) {}
  bool is_object;
  Array array;
  Object object;
  // The member whose value is being read: its key, where it goes, and
  // whether it replaces an earlier entry (DuplicateKeys::kLastWins).
  std::string key;
  Object::iterator slot;
  bool replaces = false;
};

class Reader {
 public:
  Reader(std::string_view text, ParseOptions options)
      : s_(reinterpret_cast<const unsigned char*>(text.data())), n_(text.size()), options_(options) {}

  std::expected<Value, ParseError> run() {
    Value result;
    if (!read_document(result)) return std::unexpected(make_error());
    return result;
  }

 private:
  // Fault on the byte just consumed (s_[i_ - 1]), or at the end of input.
  bool fail(const char* description) { return fail_at(description, i_); }
  // Fault on the byte being looked at (s_[i_]), or at the end of input.
  bool fail_peek(const char* description) { return fail_at(description, std::min(n_, i_ + 1)); }
  bool fail_at(const char* description, std::size_t index) {
    fault_ = description;
    fault_index_ = index;
    return false;
  }

  ParseError make_error() const {
    // `fault_index_` bytes precede the fault; the column counts the bytes
    // since the last line feed among them.
    std::size_t start_of_line = 0;
    std::size_t line = 1;
    for (std::size_t k = 0; k < fault_index_; ++k) {
      if (s_[k] == '\n') {
        ++line;
        start_of_line = k + 1;
      }
    }
    return ParseError{fault_, line, fault_index_ - start_of_line};
  }

  void skip_white_space() {
    while (i_ < n_) {
      unsigned char c = s_[i_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return;
      ++i_;
    }
  }

  void open_frame(bool object) {
    // Open frames hold iterators into their maps, so the stack never
    // reallocates: it takes room for the deepest nesting at the first
    // container.
    if (frames_.capacity() == 0) frames_.reserve(kMaxOpenContainers);
    frames_.emplace_back(object);
  }

  bool read_document(Value& result);
  bool read_key(Frame& frame);
  bool read_ident(const char* rest);
  bool read_number(Value& out);
  bool read_string(std::string& out);
  bool read_escape(std::string& out);
  bool read_hex4(std::uint32_t& out);
  bool decimal_exponent_is_positive(std::size_t begin, std::size_t end) const;

  const unsigned char* s_;
  std::size_t n_;
  std::size_t i_ = 0;
  ParseOptions options_;
  std::vector<Frame> frames_;
  std::string fault_;
  std::size_t fault_index_ = 0;
};

bool Reader::read_document(Value& result) {
  Value value;
  for (;;) {
    // Read one value. An opened container reads its first member next.
    skip_white_space();
    if (i_ == n_) return fail_peek(kEofValue);
    switch (s_[i_]) {
      case 'n':
        ++i_;
        if (!read_ident("ull")) return false;
        value = Value(nullptr);
        break;
      case 't':
        ++i_;
        if (!read_ident("rue")) return false;
        value = Value(true);
        break;
      case 'f':
        ++i_;
        if (!read_ident("alse")) return false;
        value = Value(false);
        break;
      case '-':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9':
        if (!read_number(value)) return false;
        break;
      case '"': {
        ++i_;
        std::string text;
        if (!read_string(text)) return false;
        value = Value(std::move(text));
        break;
      }
      case '[':
        if (frames_.size() == kMaxOpenContainers) return fail_peek(kRecursionLimit);
        ++i_;
        skip_white_space();
        if (i_ == n_) return fail_peek(kEofList);
        if (s_[i_] == ']') {
          ++i_;
          value = Value(Array{});
          break;
        }
        open_frame(false);
        continue;
      case '{':
        if (frames_.size() == kMaxOpenContainers) return fail_peek(kRecursionLimit);
        ++i_;
        skip_white_space();
        if (i_ == n_) return fail_peek(kEofObject);
        if (s_[i_] == '}') {
          ++i_;
          value = Value(Object{});
          break;
        }
        if (s_[i_] != '"') return fail_peek(kKeyMustBeString);
        open_frame(true);
        if (!read_key(frames_.back())) return false;
        continue;
      default:
        return fail_peek(kExpectedValue);
    }

    // `value` is complete: store it in the innermost container, then close
    // every container that ends here.
    for (;;) {
      if (frames_.empty()) {
        skip_white_space();
        if (i_ != n_) return fail_peek(kTrailingCharacters);
        result = std::move(value);
        return true;
      }
      Frame& frame = frames_.back();
      if (!frame.is_object) {
        frame.array.push_back(std::move(value));
        skip_white_space();
        if (i_ == n_) return fail_peek(kEofList);
        unsigned char c = s_[i_];
        if (c == ',') {
          ++i_;
          skip_white_space();
          if (i_ == n_) return fail_peek(kEofValue);
          if (s_[i_] == ']') return fail_peek(kTrailingComma);
          break;  // read the next element
        }
        if (c != ']') return fail_peek(kExpectedListCommaOrEnd);
        ++i_;
        value = Value(std::move(frame.array));
      } else {
        if (frame.replaces) {
          frame.slot->second = std::move(value);
        } else {
          frame.object.emplace_hint(frame.slot, std::move(frame.key), std::move(value));
        }
        skip_white_space();
        if (i_ == n_) return fail_peek(kEofObject);
        unsigned char c = s_[i_];
        if (c == ',') {
          ++i_;
          skip_white_space();
          if (i_ == n_) return fail_peek(kEofValue);
          if (s_[i_] == '}') return fail_peek(kTrailingComma);
          if (s_[i_] != '"') return fail_peek(kKeyMustBeString);
          if (!read_key(frame)) return false;
          break;  // read the member's value
        }
        if (c != '}') return fail_peek(kExpectedObjectCommaOrEnd);
        ++i_;
        value = Value(std::move(frame.object));
      }
      frames_.pop_back();
    }
  }
}

// At the opening quote of a member's key: reads the key and the colon.
bool Reader::read_key(Frame& frame) {
  ++i_;
  frame.key.clear();
  if (!read_string(frame.key)) return false;
  frame.slot = frame.object.lower_bound(frame.key);
  frame.replaces = frame.slot != frame.object.end() && frame.slot->first == frame.key;
  if (frame.replaces && options_.duplicate_keys == DuplicateKeys::kRefuse) {
    // Reported where serde_json reports a record's repeated field: after the
    // key and any white space that follows it.
    skip_white_space();
    fault_index_ = i_;
    fault_ = "duplicate field `" + frame.key + "`";
    return false;
  }
  skip_white_space();
  if (i_ == n_) return fail_peek(kEofObject);
  if (s_[i_] != ':') return fail_peek(kExpectedColon);
  ++i_;
  return true;
}

// After the first letter of null, true or false.
bool Reader::read_ident(const char* rest) {
  for (; *rest != '\0'; ++rest) {
    if (i_ == n_) return fail(kEofValue);
    if (s_[i_++] != static_cast<unsigned char>(*rest)) return fail(kExpectedIdent);
  }
  return true;
}

// At '-' or the first digit.
bool Reader::read_number(Value& out) {
  const std::size_t begin = i_;
  const bool negative = s_[i_] == '-';
  if (negative) ++i_;
  if (i_ == n_) return fail(kEofValue);
  unsigned char c = s_[i_++];
  std::uint64_t significand = 0;
  bool too_long = false;  // more integer digits than 64 bits hold
  bool nonzero = false;   // some digit of integer or fraction part is not 0
  if (c == '0') {
    if (i_ < n_ && is_digit(s_[i_])) return fail_peek(kInvalidNumber);
  } else if (is_digit(c)) {
    significand = c - '0';
    nonzero = true;
    while (i_ < n_ && is_digit(s_[i_])) {
      unsigned d = s_[i_] - '0';
      if (!too_long) {
        if (significand > (UINT64_MAX - d) / 10) too_long = true;
        else significand = significand * 10 + d;
      }
      ++i_;
    }
  } else {
    return fail(kInvalidNumber);
  }

  bool is_float = too_long;
  if (i_ < n_ && s_[i_] == '.') {
    ++i_;
    const std::size_t first = i_;
    while (i_ < n_ && is_digit(s_[i_])) {
      nonzero |= s_[i_] != '0';
      ++i_;
    }
    if (i_ == first) return fail_peek(i_ < n_ ? kInvalidNumber : kEofValue);
    is_float = true;
  }
  if (i_ < n_ && (s_[i_] == 'e' || s_[i_] == 'E')) {
    ++i_;
    bool negative_exponent = false;
    if (i_ < n_ && (s_[i_] == '+' || s_[i_] == '-')) {
      negative_exponent = s_[i_] == '-';
      ++i_;
    }
    if (i_ == n_) return fail(kEofValue);
    c = s_[i_++];
    if (!is_digit(c)) return fail(kInvalidNumber);
    std::int32_t exponent = c - '0';
    while (i_ < n_ && is_digit(s_[i_])) {
      int d = s_[i_++] - '0';
      if (exponent > (INT32_MAX - d) / 10) {
        // An exponent beyond 32 bits: infinite unless the number is zero or
        // the exponent negative.
        if (nonzero && !negative_exponent) return fail(kNumberOutOfRange);
        while (i_ < n_ && is_digit(s_[i_])) ++i_;
        out = Value(negative ? -0.0 : 0.0);
        return true;
      }
      exponent = exponent * 10 + d;
    }
    is_float = true;
  }

  if (!is_float) {
    if (!negative) {
      out = Value(static_cast<unsigned long long>(significand));
    } else if (significand == 0) {
      out = Value(-0.0);  // no integer is negative zero
    } else if (significand <= (std::uint64_t{1} << 63)) {
      out = Value(static_cast<long long>(std::uint64_t{0} - significand));
    } else {
      out = Value(-static_cast<double>(significand));
    }
    return true;
  }

  double d = 0;
  const std::string_view text(reinterpret_cast<const char*>(s_ + begin), i_ - begin);
  const auto parsed = util::number::parse(text);
  if (parsed) {
    d = *parsed;
  } else if (parsed.error() == util::number::ParseError::kOutOfRange) {
    if (decimal_exponent_is_positive(begin, i_)) return fail(kNumberOutOfRange);
    d = negative ? -0.0 : 0.0;  // too small: rounds to zero
  } else {
    return fail(kInvalidNumber);  // not reached: the text was checked above
  }
  if (std::isinf(d)) return fail(kNumberOutOfRange);
  out = Value(d);
  return true;
}

// For a number the conversion found out of range: whether it is large (its
// first significant digit stands left of the decimal point after applying the
// exponent) rather than tiny.
bool Reader::decimal_exponent_is_positive(std::size_t begin, std::size_t end) const {
  std::size_t k = begin;
  if (s_[k] == '-') ++k;
  std::int64_t magnitude = 0;  // position of the first significant digit
  bool found = false;
  while (k < end && is_digit(s_[k])) {
    found |= s_[k] != '0';
    if (found) ++magnitude;
    ++k;
  }
  if (k < end && s_[k] == '.') {
    ++k;
    std::int64_t zeros = 0;
    while (k < end && is_digit(s_[k])) {
      if (!found) {
        if (s_[k] != '0') {
          found = true;
          magnitude = -zeros;
        } else {
          ++zeros;
        }
      }
      ++k;
    }
  }
  std::int64_t exponent = 0;
  if (k < end && (s_[k] == 'e' || s_[k] == 'E')) {
    ++k;
    bool negative = false;
    if (s_[k] == '+' || s_[k] == '-') negative = s_[k++] == '-';
    while (k < end) exponent = exponent * 10 + (s_[k++] - '0');
    if (negative) exponent = -exponent;
  }
  return magnitude + exponent > 0;
}

// After the opening quote. Appends the decoded text to `out`.
bool Reader::read_string(std::string& out) {
  bool bad_utf8 = false;
  for (;;) {
    const std::size_t run = i_;
    bool high = false;
    // Skip plain bytes eight at a time: stop at a quote, a backslash or a
    // control character, and note any byte above ASCII.
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    while (n_ - i_ >= 8) {
      std::uint64_t chunk;
      std::memcpy(&chunk, s_ + i_, 8);
      const std::uint64_t quote = chunk ^ (kOnes * '"');
      const std::uint64_t backslash = chunk ^ (kOnes * '\\');
      const std::uint64_t stop = ((chunk - kOnes * 0x20) & ~chunk) | ((quote - kOnes) & ~quote) |
                                 ((backslash - kOnes) & ~backslash);
      if ((stop & kHighs) != 0) break;
      high |= (chunk & kHighs) != 0;
      i_ += 8;
    }
    while (i_ < n_) {
      unsigned char c = s_[i_];
      if (c == '"' || c == '\\' || c < 0x20) break;
      high |= c >= 0x80;
      ++i_;
    }
    if (high && !bad_utf8 && !valid_utf8(s_ + run, i_ - run)) bad_utf8 = true;
    out.append(reinterpret_cast<const char*>(s_ + run), i_ - run);
    if (i_ == n_) return fail(kEofString);
    unsigned char c = s_[i_++];
    if (c == '"') return bad_utf8 ? fail(kInvalidCodePoint) : true;
    if (c != '\\') return fail(kControlCharacter);
    if (!read_escape(out)) return false;
  }
}

// After a backslash.
bool Reader::read_escape(std::string& out) {
  if (i_ == n_) return fail(kEofString);
  switch (s_[i_++]) {
    case '"': out += '"'; return true;
    case '\\': out += '\\'; return true;
    case '/': out += '/'; return true;
    case 'b': out += '\b'; return true;
    case 'f': out += '\f'; return true;
    case 'n': out += '\n'; return true;
    case 'r': out += '\r'; return true;
    case 't': out += '\t'; return true;
    case 'u': break;
    default: return fail(kInvalidEscape);
  }
  std::uint32_t first;
  if (!read_hex4(first)) return false;
  if (first >= 0xDC00 && first <= 0xDFFF) return fail(kLoneLeadingSurrogate);
  if (first < 0xD800 || first > 0xDBFF) {
    append_utf8(out, first);
    return true;
  }
  // A leading surrogate must be followed by an escaped trailing one.
  if (i_ == n_) return fail(kEofString);
  if (s_[i_++] != '\\') return fail(kUnexpectedEndOfHexEscape);
  if (i_ == n_) return fail(kEofString);
  if (s_[i_++] != 'u') return fail(kUnexpectedEndOfHexEscape);
  std::uint32_t second;
  if (!read_hex4(second)) return false;
  if (second < 0xDC00 || second > 0xDFFF) return fail(kLoneLeadingSurrogate);
  append_utf8(out, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
  return true;
}

// The four digits of a \u escape; a fault is reported after all four.
bool Reader::read_hex4(std::uint32_t& out) {
  if (n_ - i_ < 4) {
    i_ = n_;
    return fail(kEofString);
  }
  int value = 0;
  bool ok = true;
  for (int k = 0; k < 4; ++k) {
    int h = hex_value(s_[i_ + k]);
    ok &= h >= 0;
    value = value * 16 + h;
  }
  i_ += 4;
  if (!ok) return fail(kInvalidEscape);
  out = static_cast<std::uint32_t>(value);
  return true;
}

}  // namespace

std::expected<Value, ParseError> parse(std::string_view text, ParseOptions options) {
  return Reader(text, options).run();
}

}  // namespace util::json
