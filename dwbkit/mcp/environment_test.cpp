// The zone a tool call gives the core, and the white-space trimming of the
// protocol's lines and the app search.
#include "dwbkit/mcp/environment.h"

#include <gtest/gtest.h>

#include "dwbkit/mcp/text.h"

namespace dwbkit::mcp {
namespace {

TEST(ZoneNameTest, FromTzThenTheLocaltimeLinkThenUtc) {
  using Opt = std::optional<std::string_view>;
  struct Case {
    Opt tz;
    Opt link;
    const char* zone;
  };
  const Case cases[] = {
      {"Europe/Berlin", "/usr/share/zoneinfo/Asia/Tokyo", "Europe/Berlin"},
      // The POSIX form names the same zone.
      {":Europe/Berlin", std::nullopt, "Europe/Berlin"},
      {"::Europe/Berlin", std::nullopt, ":Europe/Berlin"},
      {":", std::nullopt, ""},
      // Unknown names pass through; the core reads them as UTC.
      {"Mars/Olympus", std::nullopt, "Mars/Olympus"},
      {"", "/usr/share/zoneinfo/Europe/Istanbul", "Europe/Istanbul"},
      {"\xff", "../usr/share/zoneinfo/Europe/Istanbul", "Europe/Istanbul"},
      {std::nullopt, "/var/db/timezone/zoneinfo/America/New_York", "America/New_York"},
      {std::nullopt, "/a/zoneinfo/b/zoneinfo/c", "b/"},
      {std::nullopt, "/usr/share/zoneinfo/", ""},
      {std::nullopt, "/etc/UTC", "UTC"},
      {std::nullopt, "/usr/share/zoneinfo/\xff", "UTC"},
      {std::nullopt, std::nullopt, "UTC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tz.value_or("(unset)")) + " " + std::string(c.link.value_or("(none)")));
    EXPECT_EQ(zone_name(c.tz, c.link), c.zone);
  }
}

TEST(NowTest, WholeMillisecondsSince1970) {
  const double now = now_ms();
  EXPECT_GT(now, 1.7e12);
  EXPECT_EQ(now, static_cast<double>(static_cast<std::int64_t>(now)));
}

TEST(TrimWhiteSpaceTest, UnicodeWhiteSpaceAtBothEnds) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"  a b \t", "a b"},
      {"\r\n\v\f", ""},
      {"\u00a0\u2003x\u3000\u2029", "x"},
      {"\u200bx", "\u200bx"},  // a zero-width space is not white space
      {"x\xe3\x80", "x\xe3\x80"},  // a cut-off sequence stays
      {"\x80 x \xa0", "\x80 x \xa0"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(trim_white_space(in), out) << in;
}

}  // namespace
}  // namespace dwbkit::mcp
