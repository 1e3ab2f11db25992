/*
 * Maps a raw look name to a Platform and shortens app names for the iPhone look: any trailing
 * percentage word is set aside, the rest is cut at the first listed separator that counts, and the
 * percentage word is added back.
 */
#include "Panel/cards/short_name.h"

#include <array>

namespace panel::cards {

std::optional<Platform> platformFromName(QStringView name) {
  if (name == u"mac") return Platform::Mac;
  if (name == u"iphone") return Platform::Iphone;
  return std::nullopt;
}

QString shortName(Platform platform, const QString& name) {
  if (platform == Platform::Mac) return name;

  QStringView head(name);
  QStringView tail;
  if (name.contains(u' ') && name.endsWith(u'%')) {
    const qsizetype cut = name.lastIndexOf(u' ');
    // cut is the last space, so for "Game by Studio 50% off%" head is "Game by Studio 50%" and
    // tail " off%" keeps its leading space.
    head = head.first(cut);
    tail = QStringView(name).sliced(cut);
  }

  // The order decides, not the position: in "A - B: C" the colon wins.
  static constexpr std::array<std::u16string_view, 6> kSeparators{u": ", u" - ", u" \u2013 ", u" \u2014 ", u" | ",
                                                                 u" by "};
  for (std::u16string_view separator : kSeparators) {
    const qsizetype at = head.indexOf(QStringView(separator.data(), qsizetype(separator.size())));
    // at > 0 rejects both a missing separator (-1) and one at the very start; either way the next
    // separator is tried, never a later occurrence of the same one.
    if (at > 0) {
      head = head.first(at);
      break;
    }
  }
  return head.toString() + tail.toString();
}

}  // namespace panel::cards
