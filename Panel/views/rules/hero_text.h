// The comparison line of the hero on the narrow look: which piece of the
// core's comparison text is shown, and its three wordings from longest to
// shortest, of which the first that fits the column is drawn.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <span>

namespace panel::views {

// The piece of `delta` (split at em spaces, empty pieces dropped) that holds
// "%"; none when no piece does.
std::optional<QString> mainChangeText(const QString& delta);

struct HeroChangeWording {
  bool up = false;       // the text holds "↑"
  QStringList wordings;  // full, without "from", first word only
  friend bool operator==(const HeroChangeWording&, const HeroChangeWording&) = default;
};

// Arrows removed, " more than " and " less than " read " from ", trimmed;
// then the same without " from the " / " from ", then the first word.
HeroChangeWording heroChangeWording(const QString& text);

// The line's arrow: "arrow.up.circle.fill" or "arrow.down.circle.fill".
QString heroChangeArrow(bool up);
// The room the arrow takes before the text (its width and 3 of space), 0
// while the line shows no change.
double heroChangeArrowRoom(bool shown, double arrowWidth);
// The wording drawn: the first of `wordings` whose drawn width (`advances`,
// in the same order) fits `offered`, else the last; " " for none.
QString heroChangeText(const QStringList& wordings, std::span<const double> advances, double offered);

}  // namespace panel::views
