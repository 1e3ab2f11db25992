/*
 * Reads an HTTP request head held as raw bytes. find_head_end finds the blank line that ends the
 * head in a receive buffer and says whether it was a strict CR LF CR LF. well_formed_head, header,
 * content_length and request_line then walk the head through Lines, which yields its non-empty CR
 * LF lines. The results are views into the caller's text, so that text must outlive them. Bad
 * input gives nothing, false or 0 rather than an error.
 */
#include "Dwellbook/server/request_head.h"

#include <algorithm>
#include <charconv>

#include "Dwellbook/server/words.h"

namespace server {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// Optional white space around a header's value: spaces and tabs only.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Visible ASCII, space, tab, and any byte from 0x80 on.
bool is_value_char(char c) {
  // The unsigned cast lets bytes from 0x80 on compare as large values instead of negative ones.
  const auto b = static_cast<unsigned char>(c);
  return b == '\t' || (b >= 0x20 && b != 0x7F);
}

// A host name, an IPv4 address or a bracketed IPv6 literal, with an optional
// port: the characters of those and nothing else.
bool is_host_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~!$&'()*+,;=:[]%").find(c) != std::string_view::npos;
}

// Every CR followed by LF and every LF preceded by CR.
bool crlf_only(std::string_view head) {
  for (std::size_t i = 0; i < head.size(); ++i) {
    // For example, "a\nb" fails at its LF, and a head ending in a lone CR fails at that CR.
    if (head[i] == '\r' && (i + 1 == head.size() || head[i + 1] != '\n')) return false;
    if (head[i] == '\n' && (i == 0 || head[i - 1] != '\r')) return false;
  }
  return true;
}

bool equals_lower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// Walks the non-empty CR LF lines of `head`.
class Lines {
 public:
  explicit Lines(std::string_view head) : rest_(head) {}
  // Empty lines are skipped and the last piece needs no CR LF after it, so "A\r\n\r\nB" yields "A"
  // and then "B".
  std::optional<std::string_view> next() {
    while (!done_) {
      const std::size_t end = rest_.find(kCrLf);
      std::string_view line = rest_.substr(0, end);
      if (end == std::string_view::npos) {
        done_ = true;
      } else {
        rest_.remove_prefix(end + kCrLf.size());
      }
      if (!line.empty()) return line;
    }
    return std::nullopt;
  }

 private:
  std::string_view rest_;
  bool done_ = false;
};

}  // namespace

// Tries each LF from `from` onwards: the blank line is an LF, then an optional CR, then an LF. For
// "GET / HTTP/1.1\r\n\r\n" the LF at 15 is followed by CR and LF, which gives head 14 and body 18.
// Since 18 - 14 == 4, the match is strict. A "\n\n" ending has a gap of 2 and mixed endings have a
// gap of 3, so both are not strict.
std::optional<HeadEnd> find_head_end(std::string_view bytes, std::size_t from) {
  // Every blank line holds an LF followed by LF or CR LF: look at each LF.
  for (std::size_t lf = bytes.find('\n', std::min(from, bytes.size())); lf != std::string_view::npos;
       lf = bytes.find('\n', lf + 1)) {
    std::size_t next = lf + 1;
    if (next < bytes.size() && bytes[next] == '\r') ++next;
    if (next >= bytes.size() || bytes[next] != '\n') continue;
    // The head stops before the CR that belongs to the blank line's first line end, so the head
    // excludes its own trailing line break.
    const std::size_t head = lf > 0 && bytes[lf - 1] == '\r' ? lf - 1 : lf;
    const std::size_t body = next + 1;
    return HeadEnd{head, body, body - head == 4};
  }
  return std::nullopt;
}

bool well_formed_head(std::string_view head) {
  if (!crlf_only(head)) return false;
  Lines lines(head);
  const std::optional<std::string_view> request = lines.next();
  // The request line may hold spaces but no tab and no control byte.
  if (!request || !std::ranges::all_of(*request, [](char c) { return c != '\t' && is_value_char(c); })) return false;
  int hosts = 0;
  int lengths = 0;
  while (auto line = lines.next()) {
    const std::size_t colon = line->find(':');
    // A colon at 0 would leave the header with an empty name.
    if (colon == 0 || colon == std::string_view::npos) return false;
    const std::string_view name = line->substr(0, colon);
    const std::string_view value = line->substr(colon + 1);
    if (!std::ranges::all_of(name, is_token_char) || !std::ranges::all_of(value, is_value_char)) return false;
    if (equals_lower(name, "host")) {
      // A second Host, or a Host value holding characters outside the host set after trimming,
      // rejects the whole head.
      if (++hosts > 1 || !std::ranges::all_of(trim(value), is_host_char)) return false;
    } else if (equals_lower(name, "content-length") && ++lengths > 1) {
      return false;
    }
  }
  return true;
}

// The first matching line wins, and lines without a colon are passed over. The value comes back
// with its spaces and tabs trimmed.
std::optional<std::string_view> header(std::string_view lower_name, std::string_view head) {
  Lines lines(head);
  if (!lines.next()) return std::nullopt;  // the request line
  while (auto line = lines.next()) {
    const std::size_t colon = line->find(':');
    if (colon == std::string_view::npos) continue;
    if (equals_lower(line->substr(0, colon), lower_name)) return trim(line->substr(colon + 1));
  }
  return std::nullopt;
}

std::int64_t content_length(std::string_view head) {
  std::optional<std::string_view> value = header("content-length", head);
  // A missing or empty Content-Length reads as a body of 0 bytes.
  if (!value || value->empty()) return 0;
  std::string_view digits = *value;
  bool negative = false;
  if (digits.front() == '+' || digits.front() == '-') {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  // One sign only: "+-5" and "--5" are refused.
  if (digits.empty() || digits.front() == '+' || digits.front() == '-') return 0;
  std::int64_t length = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
  // Trailing bytes ("12a") and values too large for int64 both fail here and read as 0.
  if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
  // Any negative length, in range or not, reads as no body.
  return negative ? 0 : length;
}

std::optional<RequestLine> request_line(std::string_view head) {
  Lines lines(head);
  std::optional<std::string_view> line = lines.next();
  if (!line) return std::nullopt;
  std::string_view pieces[2];
  // A line with fewer than two words gives no request line.
  if (first_words(*line, pieces) < 2) return std::nullopt;
  return RequestLine{pieces[0], pieces[1]};
}

std::string_view target_path(std::string_view target) {
  const std::size_t start = target.find_first_not_of('?');
  if (start == std::string_view::npos) return "/";
  target.remove_prefix(start);
  return target.substr(0, target.find('?'));
}

}  // namespace server
