/*
 * Tests the icon pieces: the category-to-symbol table, its code points checked against the
 * installed Material Icons font, and the encoding of image keys into request paths. Further tests
 * cover the cache's fetch-once and missing-key rules against a recording host, the AppIcon view's
 * loading, and the tile's radius, colours and painting. Helpers build PNG bodies in memory,
 * including one whose header claims a huge size, so the decode limit can be tested without large
 * data. Asynchronous answers are awaited by spinning the event loop until a condition holds.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSignalSpy>
#include <array>

#include "Panel/testing/qt_support.h"
#include "Panel/testing/recording_host.h"
#include "Panel/theme/app_icon.h"
#include "Panel/theme/icon_cache.h"
#include "Panel/theme/symbols.h"

namespace panel {
namespace {

using panel::testing::RecordingHost;
using panel::testing::spinUntil;

// Encodes a solid square as PNG bytes, the form of body a host reply carries.
std::string png(const QColor& color, int edge = 4) {
  QImage image(edge, edge, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

std::uint32_t crc32(const char* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= static_cast<unsigned char>(data[i]);
    // Bitwise CRC-32 on reflected bits: when the low bit is 1, the mask 0u - 1 is all ones and the
    // polynomial is XORed in; when it is 0, the mask is zero.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A valid PNG whose header claims `edge` × `edge` pixels.
std::string pngClaiming(std::uint32_t edge) {
  std::string bytes = png(Qt::red, 1);
  // Signature (8), chunk length (4), "IHDR" (4), then width and height.
  for (int i = 0; i < 4; ++i) {
    // The size is written big-endian, with the first byte holding bits 31..24, so 60000
    // (0x0000EA60) is written as 00 00 EA 60.
    bytes[16 + i] = static_cast<char>(edge >> (24 - 8 * i));
    bytes[20 + i] = static_cast<char>(edge >> (24 - 8 * i));
  }
  // The CRC covers the 4-byte chunk type at offset 12 plus the 13 data bytes, 17 in all, and is
  // stored right after them at offset 29, so the edited header still passes its check and the
  // decoder reaches its size test.
  const std::uint32_t crc = crc32(bytes.data() + 12, 17);  // type and data
  for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return bytes;
}

TEST(Symbols, EveryCategoryHasAGlyphInTheIconFont) {
  const std::array<std::pair<const char*, const char*>, 13> table{{
      {"social", "bubble.left.and.bubble.right.fill"},
      {"entertainment", "popcorn.fill"},
      {"productivity", "paperplane.fill"},
      {"games", "gamecontroller.fill"},
      {"reading", "book.fill"},
      {"creativity", "paintbrush.pointed.fill"},
      {"shopping", "bag.fill"},
      {"education", "graduationcap.fill"},
      {"health", "heart.fill"},
      {"travel", "airplane"},
      {"utilities", "wrench.and.screwdriver.fill"},
      {"system", "gearshape.fill"},
      {"other", "ellipsis"},
  }};
  // The font must resolve to the real family rather than a substitute, or the glyph checks below
  // would prove nothing.
  const QFont font = symbolFont(48);
  EXPECT_EQ(QFontInfo(font).family(), "Material Icons");
  const QRawFont raw = QRawFont::fromFont(font);
  for (const auto& [key, symbol] : table) {
    EXPECT_EQ(categorySymbol(QString(key)), QString(symbol)) << key;
    const std::optional<QString> glyph = symbolGlyph(QString(symbol));
    ASSERT_TRUE(glyph) << symbol;
    // Checks that the first code point of the glyph string is in the loaded font's character map.
    EXPECT_TRUE(raw.supportsCharacter(glyph->toUcs4().front())) << symbol;
  }
  // Lookup is exact: a different case, empty text, an unknown name and the "category:"-prefixed
  // key all give none.
  for (const char* key : {"Games", "", "sports", "category:games"}) EXPECT_EQ(categorySymbol(QString(key)), std::nullopt);
  EXPECT_EQ(symbolGlyph(u"no.such.symbol"), std::nullopt);
}

TEST(Symbols, CodePointsMatchTheFontsOwnNames) {
  QFile names("/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss");
  // The icon font package's SCSS name map serves as the reference list of code points.
  ASSERT_TRUE(names.open(QIODevice::ReadOnly)) << "fonts-material-design-icons-iconfont is missing: run scripts/install-deps.sh";
  const QString text = QString::fromUtf8(names.readAll());
  for (const SymbolGlyph& g : kSymbolGlyphs) {
    const QString name = QString::fromUtf8(g.glyphName.data(), static_cast<qsizetype>(g.glyphName.size()));
    // Matches a line of the form "name": hexdigits, and the captured hex is compared with the
    // table's code point.
    const QRegularExpression line("\"" + name + "\": ([0-9a-f]+),");
    const QRegularExpressionMatch match = line.match(text);
    ASSERT_TRUE(match.hasMatch()) << name.toStdString();
    EXPECT_EQ(match.captured(1).toUInt(nullptr, 16), g.codepoint) << name.toStdString();
  }
}

TEST(IconPath, KeepsLettersMarksAndDigitsAndEncodesTheRest) {
  // Kept characters go into the path as raw UTF-8, so the expected strings hold their UTF-8 bytes
  // ('Ü' as C3 9C), while a space becomes %20.
  const std::vector<std::pair<QString, std::string>> rows{
      {"mac:com.apple.Safari", "/icon/mac%3Acom%2Eapple%2ESafari"},
      {"category:games", "/icon/category%3Agames"},
      {"com.example.app9", "/icon/com%2Eexample%2Eapp9"},
      {QString::fromUtf8("Ünï é/x y"), "/icon/\xC3\x9Cn\xC3\xAF%20\xC3\xA9%2Fx%20y"},
      {QString::fromUtf8("e\xCC\x81"), "/icon/e\xCC\x81"},        // a combining mark stays
      {QString::fromUtf8("\xF0\x9F\x98\x80"), "/icon/%F0%9F%98%80"},  // a symbol is encoded
      {"", "/icon/"},
  };
  for (const auto& [key, path] : rows) EXPECT_EQ(iconPath(key), path) << key.toStdString();
}

struct IconCacheTest : ::testing::Test {
  IconStore store;
  // The cache is built over the fixture's own store, so these tests leave the process's shared
  // store alone.
  IconCache cache{store};
  std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
  QObject context;

  // Turns the asynchronous image() into a blocking call: the callback sets a flag and the result,
  // and the event loop spins until the flag is set; if spinUntil returns false the expectation
  // fails and none is returned.
  std::optional<QImage> ask(std::optional<QString> key, std::shared_ptr<PanelHost> from) {
    bool answered = false;
    std::optional<QImage> result;
    cache.image(std::move(key), std::move(from), &context, [&](std::optional<QImage> image) {
      answered = true;
      result = std::move(image);
    });
    EXPECT_TRUE(spinUntil([&] { return answered; }));
    return result;
  }
};

TEST_F(IconCacheTest, MissingIconsAreAskedForOnceUntilReset) {
  EXPECT_EQ(ask(QString("a"), nullptr), std::nullopt);  // no host: nothing asked, nothing recorded
  EXPECT_EQ(ask(std::nullopt, host), std::nullopt);
  // Neither a missing host nor a missing key produces a request.
  EXPECT_TRUE(host->paths().empty());
  EXPECT_EQ(ask(QString("a"), host), std::nullopt);  // 404
  EXPECT_EQ(ask(QString("a"), host), std::nullopt);
  // The second ask is answered from the missing set, so only one path was requested.
  EXPECT_EQ(host->paths(), std::vector<std::string>{"/icon/a"});
  cache.resetMissing();
  // After the reset the key is asked for again, which gives a second request.
  EXPECT_EQ(ask(QString("a"), host), std::nullopt);
  EXPECT_EQ(host->paths().size(), 2u);
}

TEST_F(IconCacheTest, ImagesAreFetchedOnceAndAgainAfterClear) {
  host->answer("/icon/mac%3Acom%2Ea", {200, png(Qt::red)});
  host->answer("/icon/text", {200, R"({"not":"an image"})"});
  // The header claims 60000 × 60000 pixels, far past Qt's default image allocation limit, so
  // decoding fails even though the file is well formed.
  host->answer("/icon/huge", {200, pngClaiming(60000)});
  const std::optional<QImage> first = ask(QString("mac:com.a"), host);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->pixelColor(1, 1), QColor(Qt::red));
  EXPECT_TRUE(ask(QString("mac:com.a"), host));
  // The second ask is answered from the store, so there is still one request in total.
  EXPECT_EQ(host->paths().size(), 1u);
  EXPECT_TRUE(store.find("mac:com.a"));

  EXPECT_EQ(ask(QString("text"), host), std::nullopt);  // not an image: recorded missing
  EXPECT_EQ(ask(QString("huge"), host), std::nullopt);  // beyond the allocation limit
  // Clearing the store forgets images but not the missing set: mac:com.a is fetched again, while
  // text is not.
  store.clear();
  EXPECT_TRUE(ask(QString("mac:com.a"), host));
  EXPECT_EQ(ask(QString("text"), host), std::nullopt);
  // Expected order: the three first fetches, then only the refetch of the cleared image.
  EXPECT_EQ(host->paths(), (std::vector<std::string>{"/icon/mac%3Acom%2Ea", "/icon/text", "/icon/huge",
                                                     "/icon/mac%3Acom%2Ea"}));
}

TEST(IconCacheShared, ClearEmptiesTheProcessStore) {
  IconStore::shared().put("k", QImage(1, 1, QImage::Format_ARGB32));
  IconCache::clear();
  EXPECT_EQ(IconStore::shared().size(), 0);
}

TEST_F(IconCacheTest, AppIconShowsStoredImagesAtOnceAndFollowsItsKey) {
  host->answer("/icon/b", {200, png(Qt::blue)});
  store.put("a", QImage(2, 2, QImage::Format_ARGB32));
  AppIcon stored(model::IconVm{QString("a"), "A", false, {}, {}}, host, &cache);
  EXPECT_TRUE(stored.hasImage());  // on first draw, without a request

  AppIcon icon(model::IconVm{QString("b"), "B", false, {}, {}}, host, &cache);
  QSignalSpy changed(&icon, &AppIcon::imageChanged);
  EXPECT_FALSE(icon.hasImage());
  // Nothing is requested before load(); the spin waits for the image to arrive on the main thread.
  icon.load();
  ASSERT_TRUE(spinUntil([&] { return icon.hasImage(); }));
  EXPECT_EQ(icon.image()->pixelColor(0, 0), QColor(Qt::blue));
  icon.setIcon(model::IconVm{std::nullopt, "B", false, {}, {}});  // the key went away
  ASSERT_TRUE(spinUntil([&] { return !icon.hasImage(); }));
  // One signal fires when the image arrives and one when it goes away along with its key.
  EXPECT_EQ(changed.count(), 2);

  // With no host the lookup is dropped without being recorded, so key c is not marked missing and
  // the later request with a host goes out.
  AppIcon noHost(model::IconVm{QString("c"), "C", false, {}, {}}, nullptr, &cache);
  noHost.load();
  // Lets the no-host lookup finish before the same key is asked for with a host.
  panel::testing::drainEvents();
  icon.setIcon(model::IconVm{QString("c"), "C", false, {}, {}});  // now with a host: fetched
  ASSERT_TRUE(spinUntil([&] { return host->paths().size() == 2; }));
  EXPECT_EQ(host->paths(), (std::vector<std::string>{"/icon/b", "/icon/c"}));
}

TEST(AppIconTile, RadiusFormAndColours) {
  for (const auto& [size, radius] : std::vector<std::pair<double, double>>{
           {30, 8}, {22, 6}, {20, 5}, {18, 5}, {26, 7}, {16, 4}, {0, 0}}) {
    EXPECT_EQ(iconCornerRadius(size), radius) << size;
  }
  const IconTile games = iconTile(model::IconVm{std::nullopt, "G", true, QString("#FF9500"), QString("games")}, 50);
  EXPECT_EQ(games.form, IconTile::Form::Symbol);
  EXPECT_EQ(games.fill.light, qRgb(0xFF, 0x95, 0x00));
  EXPECT_EQ(games.glyphColor.resolve(Appearance::Dark), QColor(Qt::white));
  EXPECT_EQ(games.glyph, symbolGlyph(u"gamecontroller.fill"));
  EXPECT_DOUBLE_EQ(games.glyphSize, 24);

  // An unknown category falls back to the letter form but keeps the hex fill.
  const IconTile unknown = iconTile(model::IconVm{std::nullopt, "ab", true, QString("#FF9500"), QString("sport")}, 40);
  EXPECT_EQ(unknown.form, IconTile::Form::Letter);
  EXPECT_EQ(unknown.glyph, "ab");  // not shortened, not upper-cased
  EXPECT_EQ(unknown.fill.light, qRgb(0xFF, 0x95, 0x00));
  EXPECT_DOUBLE_EQ(unknown.glyphSize, 18);

  // With the third IconVm field false, the hex text is ignored and the tile uses the neutral fill
  // and the secondary text colour.
  const IconTile plain = iconTile(model::IconVm{std::nullopt, "m", false, QString("#FF9500"), {}}, 40);
  EXPECT_EQ(plain.fill, palette::fillColor);
  EXPECT_EQ(plain.glyphColor, palette::secondaryText);

  // A missing hex text gives fallbackTint, as hexColor does for none.
  const IconTile noColour = iconTile(model::IconVm{std::nullopt, "S", true, {}, QString("social")}, 40);
  EXPECT_EQ(noColour.fill, palette::fallbackTint);
}

QImage painted(const model::IconVm& icon, const QImage* shown, Appearance appearance) {
  // A premultiplied, transparent canvas, so pixels outside the clipped tile keep alpha 0.
  QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paintIcon(painter, QRectF(0, 0, 60, 60), icon, shown, appearance);
  return image;
}

bool hasWhitePixel(const QImage& image, QRect area) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixelColor(x, y) == QColor(Qt::white)) return true;
    }
  }
  return false;
}

TEST(AppIconTile, PaintsTheTileClippedToItsCorners) {
  const QImage symbol =
      painted(model::IconVm{std::nullopt, "G", true, QString("#FF9500"), QString("games")}, nullptr, Appearance::Light);
  EXPECT_EQ(symbol.pixelColor(0, 0).alpha(), 0);  // outside the rounded corner
  // The point (30, 2) lies near the top edge, inside the tile but clear of the centred glyph, so
  // it shows the fill.
  EXPECT_EQ(symbol.pixelColor(30, 2), QColor(0xFF, 0x95, 0x00));
  EXPECT_TRUE(hasWhitePixel(symbol, QRect(15, 15, 30, 30)));

  const QImage letter = painted(model::IconVm{std::nullopt, "W", false, {}, {}}, nullptr, Appearance::Dark);
  EXPECT_EQ(letter.pixelColor(30, 2), palette::fillColor.resolve(Appearance::Dark));

  QImage red(8, 8, QImage::Format_ARGB32);
  red.fill(Qt::red);
  const QImage image = painted(model::IconVm{QString("a"), "A", false, {}, {}}, &red, Appearance::Light);
  EXPECT_EQ(image.pixelColor(30, 30), QColor(Qt::red));
  // The shown image is clipped to the rounded corners too, so the bottom-right pixel stays
  // transparent.
  EXPECT_EQ(image.pixelColor(59, 59).alpha(), 0);
}

}  // namespace
}  // namespace panel
