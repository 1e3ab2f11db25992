// The slots of a rolling figure: one per character (grapheme cluster),
// numbered from the end, so the last digit keeps its slot (and does not roll)
// when digits are added or removed at the front.
#pragma once

#include <QList>
#include <QString>

namespace panel::views {

struct RollingSlot {
  int id = 0;  // n - 1 - position: the last character is slot 0
  QString character;
  friend bool operator==(const RollingSlot&, const RollingSlot&) = default;
};

QList<RollingSlot> rollingSlots(const QString& text);

}  // namespace panel::views
