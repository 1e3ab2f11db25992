/*
 * Splits the text into grapheme clusters with QTextBoundaryFinder, then numbers each piece from
 * the end: for "123" the slots are {2,"1"}, {1,"2"} and {0,"3"}, so an empty text gives no slots.
 */
#include "Panel/views/rules/rolling_text.h"

#include <QTextBoundaryFinder>

namespace panel::views {

QList<RollingSlot> rollingSlots(const QString& text) {
  QList<QString> characters;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype start = 0;
  while (finder.toNextBoundary() != -1) {
    const qsizetype end = finder.position();
    characters.append(text.mid(start, end - start));
    start = end;
  }
  QList<RollingSlot> out;
  const int n = static_cast<int>(characters.size());
  for (int i = 0; i < n; ++i) out.append({n - 1 - i, characters[i]});
  return out;
}

}  // namespace panel::views
