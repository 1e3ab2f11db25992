// The comparison line of the hero on the narrow look: which piece of the
// core's comparison text is shown, and its three wordings from longest to
// shortest, of which the first that fits the column is drawn.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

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

}  // namespace panel::views
