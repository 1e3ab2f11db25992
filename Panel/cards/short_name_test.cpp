#include "Panel/cards/short_name.h"

#include <gtest/gtest.h>

#include "Panel/testing/qt_support.h"

namespace panel::cards {
namespace {

TEST(ShortName, MacLeavesEveryNameAlone) {
  for (const char* name : {"Maps: Directions", "Fitness – Daily 85%", "Photo Editor by Studio", ""}) {
    EXPECT_EQ(shortName(Platform::Mac, QString::fromUtf8(name)), QString::fromUtf8(name));
  }
}

TEST(ShortName, IphoneCutsAtTheFirstSeparatorThatCounts) {
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"Maps: Directions", "Maps"},
      {"Notes - Work", "Notes"},
      {"Photo Editor by Studio", "Photo Editor"},
      {"News | Daily", "News"},
      {"Clock — World", "Clock"},
      {"Fitness – Daily 85%", "Fitness 85%"},  // the percentage part survives with its space
      {"85%", "85%"},                          // no space: no percentage part
      {"Battery 85%", "Battery 85%"},
      {": Tools", ": Tools"},                  // an occurrence at the start does not count
      {": Tools: More", ": Tools: More"},      // and a later one is not looked for
      {"- A: B", "- A"},                       // the colon is tried first
      {"A - B: C", "A - B"},                   // the list's order decides, not the position
      {"Made By Hand", "Made By Hand"},        // " by " in lower case only
      {"Game by Studio 50% off%", "Game off%"},  // the percentage part starts at the last space
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shortName(Platform::Iphone, QString::fromUtf8(c.name)), QString::fromUtf8(c.expected)) << c.name;
  }
}

TEST(ShortName, PlatformFromItsRawName) {
  EXPECT_EQ(platformFromName(u"mac"), Platform::Mac);
  EXPECT_EQ(platformFromName(u"iphone"), Platform::Iphone);
  for (const char16_t* other : {u"Mac", u"iPhone", u" mac", u""}) EXPECT_EQ(platformFromName(other), std::nullopt);
}

}  // namespace
}  // namespace panel::cards
