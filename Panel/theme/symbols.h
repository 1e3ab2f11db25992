// The named symbols the panel draws (category tiles, setup steps) and the
// artwork behind them: glyphs of the Material Icons font that Debian
// packages as fonts-material-design-icons-iconfont (the install script brings
// it). The names are the panel's own vocabulary; each maps to one glyph.
#pragma once

#include <QFont>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <string_view>

namespace panel {

struct SymbolGlyph {
  std::string_view symbol;     // the name the panel uses ("gamecontroller.fill")
  std::string_view glyphName;  // the icon font's name of the glyph ("sports_esports")
  char32_t codepoint;          // the glyph's code point in the icon font
};

inline constexpr std::array<SymbolGlyph, 28> kSymbolGlyphs{{
    // the 13 categories
    {"bubble.left.and.bubble.right.fill", "forum", 0xE0BF},
    {"popcorn.fill", "theaters", 0xE8DA},
    {"paperplane.fill", "send", 0xE163},
    {"gamecontroller.fill", "sports_esports", 0xEA28},
    {"book.fill", "menu_book", 0xEA19},
    {"paintbrush.pointed.fill", "brush", 0xE3AE},
    {"bag.fill", "shopping_bag", 0xF1CC},
    {"graduationcap.fill", "school", 0xE80C},
    {"heart.fill", "favorite", 0xE87D},
    {"airplane", "flight", 0xE539},
    {"wrench.and.screwdriver.fill", "handyman", 0xF10B},
    {"gearshape.fill", "settings", 0xE8B8},
    {"ellipsis", "more_horiz", 0xE5D3},
    // the setup screen
    {"checklist", "checklist", 0xE6B1},
    {"checkmark.circle.fill", "check_circle", 0xE86C},
    {"hand.raised.fill", "pan_tool", 0xE925},
    {"icloud.fill", "cloud", 0xE2BD},
    {"lock.shield", "security", 0xE32A},
    {"hourglass", "hourglass_empty", 0xE88B},
    {"iphone", "phone_iphone", 0xE325},
    {"power", "power_settings_new", 0xE8AC},
    // the dashboard's controls
    {"chevron.left", "chevron_left", 0xE5CB},
    {"chevron.right", "chevron_right", 0xE5CC},
    {"info.circle", "info_outline", 0xE88F},
    {"chevron.up.chevron.down", "unfold_more", 0xE5D7},
    {"bell.slash", "notifications_off", 0xE7F6},
    {"arrow.up.circle.fill", "arrow_circle_up", 0xF182},
    {"arrow.down.circle.fill", "arrow_circle_down", 0xF181},
}};

// The symbol drawn for a category key ("games" → "gamecontroller.fill"); the
// 13 category keys compare as exact texts, anything else has none.
std::optional<QString> categorySymbol(QStringView categoryKey);

// The icon font's glyph of a symbol name, or none for a name the table does
// not know.
std::optional<QString> symbolGlyph(QStringView symbolName);

// The icon font at `pixelSize`, registered with the application on first use
// ($DWB_SYMBOL_FONT, else the packaged file, else whatever the system's font
// configuration finds by family name). Needs a QGuiApplication.
QFont symbolFont(qreal pixelSize);

}  // namespace panel
