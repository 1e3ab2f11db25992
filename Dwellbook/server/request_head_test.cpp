#include "Dwellbook/server/request_head.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace server {
namespace {

TEST(FindHeadEnd, FirstBlankLineFromWhereTheCallerResumes) {
  struct Case {
    std::string bytes;
    std::size_t from;
    std::optional<HeadEnd> end;  // head, body, strict
  };
  const Case cases[] = {
      {"GET / HTTP/1.1\r\n\r\nbody\r\n\r\n", 0, HeadEnd{14, 18, true}},
      {"GET / HTTP/1.1\r\n\r\n", 13, HeadEnd{14, 18, true}},
      // Blank lines that readers taking a lone LF as a line end would see.
      {"GET / HTTP/1.1\nHost: a\n\nbody", 0, HeadEnd{22, 24, false}},
      {"GET / HTTP/1.1\r\nHost: a\r\n\n", 0, HeadEnd{23, 26, false}},
      {"GET / HTTP/1.1\r\nHost: a\n\r\n", 0, HeadEnd{23, 26, false}},
      {"GET / HTTP/1.1\nHost: a\n\r\n\r\n", 0, HeadEnd{22, 25, false}},  // the first blank line counts
      {"\n\n", 0, HeadEnd{0, 2, false}},
      {"\r\n\r\n", 0, HeadEnd{0, 4, true}},
      // Not yet a blank line: waited for, however the bytes were cut.
      {"GET / HTTP/1.1\r\n\r", 0, std::nullopt},
      {"GET / HTTP/1.1\r\n", 0, std::nullopt},
      {"GET / HTTP/1.1\nHost: a\n", 0, std::nullopt},
      {"GET / HTTP/1.1\r\nX: a\rb\r\r", 0, std::nullopt},  // a lone CR ends no line
      {"ab", 99, std::nullopt},
      {"", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<HeadEnd> end = find_head_end(c.bytes, c.from);
    ASSERT_EQ(end.has_value(), c.end.has_value()) << c.bytes;
    if (!end) continue;
    EXPECT_EQ(end->head, c.end->head) << c.bytes;
    EXPECT_EQ(end->body, c.end->body) << c.bytes;
    EXPECT_EQ(end->strict, c.end->strict) << c.bytes;
  }
}

TEST(Header, NamesIgnoreCaseAndValuesAreTrimmedOfSpacesAndTabs) {
  struct Case {
    const char* head;
    std::optional<std::string> host;
  };
  const Case cases[] = {
      {"GET / HTTP/1.1\r\nHost: localhost:5617", "localhost:5617"},
      {"GET / HTTP/1.1\r\nHOST:   localhost:5617 \t", "localhost:5617"},
      {"GET / HTTP/1.1\r\nHost: \xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},  // a no-break space is no white space
      {"GET / HTTP/1.1\r\n\r\n\r\nHost: a", "a"},              // empty lines are dropped
      {"GET / HTTP/1.1\r\nHost: a:b", "a:b"},                  // split at the first colon only
      {"GET / HTTP/1.1\r\nHost::", ":"},
      {"GET / HTTP/1.1\r\nHost: ", ""},
      {"GET / HTTP/1.1\r\nHost:", ""},
      {"GET / HTTP/1.1\r\n  Host: x", std::nullopt},  // the name is what stands before the colon
      {"GET / HTTP/1.1\r\nHost : x", std::nullopt},
      {"GET / HTTP/1.1\r\n:Host: a", std::nullopt},
      {"GET / HTTP/1.1\r\nHost", std::nullopt},
      {"GET / HTTP/1.1\r\nX: 1\nHost: a", std::nullopt},  // a lone LF does not end a line
      {"Host: a", std::nullopt},  // the first line is the request line
      {"\r\nHost: a", std::nullopt},  // ...even after empty lines
      {"GET / HTTP/1.1\r\nHost-Name: a", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto value = header("host", c.head);
    EXPECT_EQ(value ? std::optional<std::string>(*value) : std::nullopt, c.host) << c.head;
  }
}

TEST(WellFormedHead, OneHostAndCleanFieldLines) {
  const std::string line = "GET / HTTP/1.1\r\n";
  const std::pair<std::string, bool> cases[] = {
      {line + "Host: localhost:5617", true},
      {line + "Host:localhost:5617\r\nX-Empty:\r\nAccept: */*\r\nX-Bytes: \xC3\xA9", true},
      {line + "Host: [::1]:5617", true},
      {line + "Accept: */*", true},  // no Host: for the Host check to refuse
      {"\r\n" + line + "Host: a", true},  // an empty line before the request line is passed over
      {line + "Host: a\r\nHost: a", false},  // exactly one Host
      {line + "Host: a\r\nhost: b", false},
      {line + ":Host: a", false},
      {line + "Host : a", false},
      {line + " Host: a", false},  // a folded line
      {line + "Host: a\r\n\tb", false},
      {line + "Ho st: a", false},
      {line + "Host a", false},
      {line + "Host: localhost:5617\xC2\xA0", false},  // a no-break space ends the value
      {line + "Host: local host", false},
      {line + "Host: a/b", false},
      {line + "Host: a\r\nX: 1\x01", false},  // control characters
      {line + "Host: a\r\nX: 1\x7F", false},
      {line + "Host: a\r\nX: " + std::string(1, '\0'), false},
      {line + "X: 1\nHost: b\r\nHost: a", false},  // a bare LF hides a line
      {line + "Host: a\r\nX: 1\r", false},
      {"GET / HTTP/1.1\nHost: a", false},
      {"GET /a\x01" "b HTTP/1.1\r\nHost: a", false},  // nothing hidden in the request line either
      {"GET\t/ HTTP/1.1\r\nHost: a", false},
      {line + "Host: a\r\nContent-Length: 1\r\nContent-Length: 1", false},
      {"", false},
  };
  for (const auto& [head, ok] : cases) EXPECT_EQ(well_formed_head(head), ok) << head;
}

TEST(ContentLength, DecimalWithOneSignElseZero) {
  struct Case {
    const char* value;
    std::int64_t length;
  };
  const Case cases[] = {
      {"12", 12},   {"+12", 12}, {" 007 ", 7}, {"0", 0},     {"abc", 0},  {"", 0},
      {"-5", 0},  // no negative bodies
      {"-9223372036854775809", 0},
      {"1.5", 0},   {"12a", 0},  {"+-3", 0},   {"--3", 0},   {"+", 0},    {"1 2", 0},
      {"9223372036854775807", 9223372036854775807}, {"9223372036854775808", 0}, {"0x10", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(content_length(std::string("POST / HTTP/1.1\r\nContent-Length: ") + c.value), c.length) << c.value;
  }
  EXPECT_EQ(content_length("POST / HTTP/1.1"), 0);
}

TEST(RequestLine, TwoPiecesSplitAtSpaces) {
  auto line = request_line("  GET   /a?b   HTTP/1.1 extra\r\nHost: x");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->method, "GET");
  EXPECT_EQ(line->target, "/a?b");
  EXPECT_TRUE(request_line("\r\n\r\nget /"));
  EXPECT_EQ(request_line("\r\n\r\nget /")->method, "get");
  for (const char* bad : {"", "GET", "GET   ", "GET\t/", "\r\nGET\r\n/"}) EXPECT_FALSE(request_line(bad)) << bad;
}

TEST(TargetPath, FirstNonEmptyPieceBetweenQuestionMarks) {
  EXPECT_EQ(target_path("/api/events?device=all"), "/api/events");
  EXPECT_EQ(target_path("/a?b?c"), "/a");
  EXPECT_EQ(target_path("?"), "/");
  EXPECT_EQ(target_path("???"), "/");
  EXPECT_EQ(target_path("??x?y"), "x");
  EXPECT_EQ(target_path("/%2e%2e/"), "/%2e%2e/");  // nothing is decoded
}

}  // namespace
}  // namespace server
