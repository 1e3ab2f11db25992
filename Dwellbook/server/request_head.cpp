#include "Dwellbook/server/request_head.h"

#include <array>
#include <charconv>

#include "Dwellbook/server/words.h"

namespace server {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// Horizontal white space in UTF-8: tab and the space separators (Unicode
// category Zs), which a browser never sends but a header value may carry.
constexpr std::array<std::string_view, 18> kSpaces = {
    "\t",           " ",            "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87",
    "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

std::size_t leading_space(std::string_view s) {
  for (std::string_view space : kSpaces) {
    if (s.starts_with(space)) return space.size();
  }
  return 0;
}

std::size_t trailing_space(std::string_view s) {
  for (std::string_view space : kSpaces) {
    if (s.ends_with(space)) return space.size();
  }
  return 0;
}

std::string_view trim(std::string_view s) {
  while (std::size_t n = leading_space(s)) s.remove_prefix(n);
  while (std::size_t n = trailing_space(s)) s.remove_suffix(n);
  return s;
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

std::optional<std::size_t> find_head_end(std::string_view bytes, std::size_t from) {
  const std::size_t at = bytes.find("\r\n\r\n", std::min(from, bytes.size()));
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

std::optional<std::string_view> header(std::string_view lower_name, std::string_view head) {
  Lines lines(head);
  if (!lines.next()) return std::nullopt;  // the request line
  while (auto line = lines.next()) {
    std::string_view rest = *line;
    while (rest.starts_with(':')) rest.remove_prefix(1);
    const std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos || colon + 1 == rest.size()) continue;
    if (equals_lower(trim(rest.substr(0, colon)), lower_name)) return trim(rest.substr(colon + 1));
  }
  return std::nullopt;
}

std::int64_t content_length(std::string_view head) {
  std::optional<std::string_view> value = header("content-length", head);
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
  if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
  // Any negative length, in range or not, reads as no body.
  return negative ? 0 : length;
}

std::optional<RequestLine> request_line(std::string_view head) {
  Lines lines(head);
  std::optional<std::string_view> line = lines.next();
  if (!line) return std::nullopt;
  std::string_view pieces[2];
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
