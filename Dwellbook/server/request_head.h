// Reading an HTTP/1.1 request head as the local web server does: where the
// head ends, one header's value, the body length, the request line. Pure
// functions over outside bytes, so that a browser (or anything else on this
// machine) cannot get them to read past their input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace server {

// The largest head, its blank line included: a longer one is answered 431.
inline constexpr std::size_t kMaxHeadBytes = 65536;
// The largest Content-Length the server waits for; a larger one is answered
// with the body bytes that came with the head.
inline constexpr std::int64_t kMaxAwaitedBody = 1048576;

// The blank line that ends a head: the line break of its last line and the
// empty line after it. This server ends lines with CR LF only, but readers
// that take a lone LF as a line end see a head end at LF LF, CR LF LF or
// LF CR LF too; such an end is found as well, so that the head is refused
// at once instead of waited on until its deadline.
struct HeadEnd {
  std::size_t head = 0;  // where the blank line's bytes start: the head is what comes before
  std::size_t body = 0;  // where they end: the body starts here
  bool strict = false;   // CR LF CR LF, the only end this server reads
};

// The first blank line in `bytes` whose first LF lies at `from` or after (a
// caller that appends reads passes the old size less three, so that each
// byte is looked at about once). Nothing while there is none: a head cut
// anywhere, even between a CR and its LF, is waited for.
std::optional<HeadEnd> find_head_end(std::string_view bytes, std::size_t from = 0);

// Whether the head is one this server reads: lines end in CR LF only (a lone
// CR or LF anywhere is refused, since readers disagree on where it ends a
// line); the request line (empty lines before it are passed over) holds no
// control character, tabs included; after it each
// line is a name of token characters, a ":" right after it and a value of
// visible characters, spaces and tabs (bytes from 0x80 on allowed, control
// characters not); exactly one Host, its value trimmed of spaces and tabs
// made of the characters of a host and port only; at most one
// Content-Length. A head without Host is well formed: the Host check
// refuses it.
bool well_formed_head(std::string_view head);

// The value of header `lower_name` (given in lower case) in the head text:
// lines end at CR LF and empty lines are dropped; the first line (the request
// line) is never a header. Each later line splits at its first ":"; the name
// before it is compared in ASCII lower case, and the first line that matches
// gives its value trimmed of spaces and tabs. The result points into `head`.
std::optional<std::string_view> header(std::string_view lower_name, std::string_view head);

// The body length the head announces: "content-length" as a decimal integer
// with an optional "+" or "-". Missing, empty, any other character or beyond
// the signed 64-bit range count as 0, and so does a negative length (a body
// cannot be shorter than nothing).
std::int64_t content_length(std::string_view head);

// The first line's method and target: the line split at spaces (runs count as
// one), the first two pieces; anything after them, such as the protocol
// version, is ignored. Nothing when there are fewer than two pieces.
struct RequestLine {
  std::string_view method;
  std::string_view target;
};
std::optional<RequestLine> request_line(std::string_view head);

// The path of a target: the first non-empty piece between "?" marks ("/" when
// there is none, as for "?"). Nothing is percent-decoded.
std::string_view target_path(std::string_view target);

}  // namespace server
