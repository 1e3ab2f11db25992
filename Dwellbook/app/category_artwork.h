// The category icons the panel asks its host for ("/icon/category%3Asocial"):
// 96 x 96 PNG artwork drawn from the panel's own icon set, the category's
// symbol on its colour, in the light or dark appearance. Twelve categories
// have artwork; "system" has none, so its request goes on to the kit like an
// app's, and the panel shows its symbol tile.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Panel/theme/palette.h"

namespace dwellbook::app {

// The categories that have artwork.
inline constexpr std::array<std::string_view, 12> kArtworkCategories{
    "social", "entertainment", "productivity", "games",     "reading",   "creativity",
    "shopping", "education",   "health",       "travel",    "utilities", "other"};

inline constexpr int kArtworkPixels = 96;

// The category key a "/icon/category…" path names: the text after "/icon/",
// percent-decoded (a text that does not decode to UTF-8 is empty), without
// its first nine characters (the length of "category:").
std::string categoryKeyOfIconPath(std::string_view path);

// The artwork of a category key as PNG bytes; none for a key without
// artwork or when it cannot be drawn. Any thread (needs a QGuiApplication).
std::optional<std::string> categoryArtwork(std::string_view categoryKey, panel::Appearance appearance);

}  // namespace dwellbook::app
