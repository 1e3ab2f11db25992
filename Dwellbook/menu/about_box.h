// "About Dwellbook": the application's name, version and icon with the
// credits, the line "Keep every day of Screen Time." and a link to the
// product's web page.
#pragma once

#include <QString>
#include <QUrl>

namespace dwellbook::menu {

// The credits as rich text, centred in the small system font: the line, a
// line break, and a link to `productPage` whose text is the page's host
// (the whole address when it has none).
QString aboutCredits(const QUrl& productPage);

// Brings the application forward and shows its About box (its name,
// version and window icon above the credits) without blocking. Main
// thread; needs a QApplication.
void showAboutBox(const QUrl& productPage);

}  // namespace dwellbook::menu
