// The panel's look by its raw name, and the short app names of the narrow
// iPhone look. The dashboard's rows, the heat map's labels and the pickups
// card's first apps pass every app name through shortName with the look
// they read from the environment.
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

#include "Panel/theme/environment.h"

namespace panel::cards {

// "mac" or "iphone", exactly (case and whole text); anything else is none.
std::optional<Platform> platformFromName(QStringView name);

// The name unchanged on the Mac look. On the iPhone look: a trailing
// percentage word (the name holds a space and ends with "%") is set aside
// from its last space on; the rest is cut just before the first of ": ",
// " - ", " – ", " — ", " | ", " by " (tried in that order) whose first
// occurrence does not begin it; the percentage part is put back.
// "Fitness – Daily 85%" → "Fitness 85%". Pure; never fails.
QString shortName(Platform platform, const QString& name);

}  // namespace panel::cards
