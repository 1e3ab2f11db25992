// The store country the kit looks apps up in: the region of the user's
// locale as a lower-case code ("de" for de_DE), "us" when the locale names
// no region.
#pragma once

#include <QLocale>
#include <string>

namespace dwellbook::app {

std::string storeCountry(const QLocale& locale);

}  // namespace dwellbook::app
