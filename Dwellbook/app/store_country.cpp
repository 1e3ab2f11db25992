/*
 * Turns a locale's region into the lower-case store code, and gives "us" when the locale has no
 * region or no code.
 */
#include "Dwellbook/app/store_country.h"

namespace dwellbook::app {

std::string storeCountry(const QLocale& locale) {
  if (locale.territory() == QLocale::AnyTerritory) return "us";
  const QString code = QLocale::territoryToCode(locale.territory()).toLower();
  return code.isEmpty() ? "us" : code.toStdString();
}

}  // namespace dwellbook::app
