/*
 * Resolves the panel's symbol names. A category key maps to a symbol name through a fixed table, a
 * symbol name maps to one code point in the header's kSymbolGlyphs table, and symbolFont supplies
 * the icon font that draws those code points. The font file is registered with QFontDatabase at
 * most once per process, on the first symbolFont call.
 */
#include "Panel/theme/symbols.h"

#include <QFontDatabase>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace panel {

namespace {

// Every symbol name here also appears in kSymbolGlyphs, so each category's symbol has a glyph.
constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 13> kCategorySymbols{{
    {u"social", u"bubble.left.and.bubble.right.fill"},
    {u"entertainment", u"popcorn.fill"},
    {u"productivity", u"paperplane.fill"},
    {u"games", u"gamecontroller.fill"},
    {u"reading", u"book.fill"},
    {u"creativity", u"paintbrush.pointed.fill"},
    {u"shopping", u"bag.fill"},
    {u"education", u"graduationcap.fill"},
    {u"health", u"heart.fill"},
    {u"travel", u"airplane"},
    {u"utilities", u"wrench.and.screwdriver.fill"},
    {u"system", u"gearshape.fill"},
    {u"other", u"ellipsis"},
}};

constexpr const char* kPackagedFont = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
constexpr const char* kFamily = "Material Icons";

QString registeredFamily() {
  // The function-local static runs the lambda once, on the first call. It tries the environment's
  // path, then the packaged file, and skips any that is unset or empty or that addApplicationFont
  // rejects with an id below 0. It returns the first family the loaded file declares; if no file
  // loads, the bare family name is left to the system's font matching.
  static const QString family = [] {
    const char* env = std::getenv("DWB_SYMBOL_FONT");
    for (const char* path : {env, kPackagedFont}) {
      if (path == nullptr || *path == '\0') continue;
      const int id = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(path));
      if (id < 0) continue;
      const QStringList families = QFontDatabase::applicationFontFamilies(id);
      if (!families.isEmpty()) return families.front();
    }
    return QString::fromLatin1(kFamily);
  }();
  return family;
}

}  // namespace

std::optional<QString> categorySymbol(QStringView categoryKey) {
  for (const auto& [key, symbol] : kCategorySymbols) {
    // An exact, case-sensitive match; the name is copied out into a new QString.
    if (categoryKey == QStringView(key)) return QString::fromUtf16(symbol.data(), static_cast<qsizetype>(symbol.size()));
  }
  return std::nullopt;
}

std::optional<QString> symbolGlyph(QStringView symbolName) {
  for (const SymbolGlyph& g : kSymbolGlyphs) {
    if (symbolName == QLatin1String(g.symbol.data(), static_cast<qsizetype>(g.symbol.size()))) {
      const char32_t cp = g.codepoint;
      return QString::fromUcs4(&cp, 1);
    }
  }
  return std::nullopt;
}

QFont symbolFont(qreal pixelSize) {
  QFont font(registeredFamily());
  // Rounds to whole pixels and keeps at least 1, because Qt ignores a pixel size below 1: 0.4
  // rounds to 0 and becomes 1.
  font.setPixelSize(std::max(1, qRound(pixelSize)));
  font.setStyleStrategy(QFont::NoFontMerging);  // a missing glyph must not come from another font
  return font;
}

}  // namespace panel
