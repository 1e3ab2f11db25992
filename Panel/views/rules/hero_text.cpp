/*
 * Turns the core's comparison text into what the narrow hero draws. mainChangeText picks the piece
 * that holds the percentage, and heroChangeWording strips its arrows and derives two shorter
 * wordings. heroChangeText then takes the first wording whose measured width fits, through
 * fitFirst. heroChangeArrowRoom reserves the space before the text for the icon that
 * heroChangeArrow names.
 */
#include "Panel/views/rules/hero_text.h"

#include <algorithm>

#include "Panel/views/rules/fit_first.h"

namespace panel::views {

namespace {
// U+2003 em space, U+2191 upwards arrow, U+2193 downwards arrow.
constexpr QChar kEmSpace = QChar(0x2003);
constexpr QChar kUp = QChar(0x2191);
constexpr QChar kDown = QChar(0x2193);

// Trims every kind of white space, the em space included (QString::trimmed
// knows only the ASCII and Latin-1 ones).
QString trimAll(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text[begin].isSpace()) ++begin;
  while (end > begin && text[end - 1].isSpace()) --end;
  return text.mid(begin, end - begin);
}
}  // namespace

std::optional<QString> mainChangeText(const QString& delta) {
  for (const QString& piece : delta.split(kEmSpace, Qt::SkipEmptyParts))
    if (piece.contains(u'%')) return piece;
  return std::nullopt;
}

HeroChangeWording heroChangeWording(const QString& text) {
  HeroChangeWording out;
  // Only "↑" sets up; a text with neither arrow reads as down.
  out.up = text.contains(kUp);
  QString shown = text;
  shown.remove(kUp).remove(kDown);
  // Both comparisons read " from ", so the arrow flag alone carries the direction.
  shown.replace(QStringLiteral(" more than "), QStringLiteral(" from "));
  shown.replace(QStringLiteral(" less than "), QStringLiteral(" from "));
  shown = trimAll(shown);
  QString shorter = shown;
  // " from the " is replaced before " from " so that "the" goes too: "12% from the usual" becomes
  // "12% usual", and the third wording is "12%".
  shorter.replace(QStringLiteral(" from the "), QStringLiteral(" "));
  shorter.replace(QStringLiteral(" from "), QStringLiteral(" "));
  const QStringList words = shown.split(u' ', Qt::SkipEmptyParts);
  // When the trimmed text is empty there are no words, and the third wording falls back to the
  // empty text.
  out.wordings = {shown, shorter, words.isEmpty() ? shown : words.first()};
  return out;
}

QString heroChangeArrow(bool up) {
  return up ? QStringLiteral("arrow.up.circle.fill") : QStringLiteral("arrow.down.circle.fill");
}

double heroChangeArrowRoom(bool shown, double arrowWidth) { return shown ? arrowWidth + 3 : 0; }

QString heroChangeText(const QStringList& wordings, std::span<const double> advances, double offered) {
  // Only the shorter of the two lists counts; extra wordings or advances are ignored, and an empty
  // pair makes fitFirst return -1.
  const auto count = std::min<std::size_t>(static_cast<std::size_t>(wordings.size()), advances.size());
  const int choice = fitFirst(advances.first(count), offered);
  return choice < 0 ? QStringLiteral(" ") : wordings[choice];
}

}  // namespace panel::views
