// The label of a period as the header and the distribution's note show it.
#pragma once

#include <string>

#include "shared/app/query.h"
#include "shared/i18n/locale.h"
#include "shared/time/clock.h"

namespace shared::view {

// The label of `query`'s period, `today` being the local date of now:
//   day    English: the day's title ("Today, January 5"); Turkish "Pzt, 5 Oca";
//   week   English: "This Week" / "Last Week" for the week holding today or
//          the one before, else the range; Turkish: always the range;
//   month  "January 2025" / "Ocak 2025";
//   all    the range.
// The range is "Jan 6 – Jan 12" (an en dash between spaces) of the first and
// the last day. A period that leaves the current year carries its year: a day
// "Wednesday, April 3, 2024" / "Çar, 3 Nis 2024", a range within one year
// "Apr 22 – Apr 28, 2024" / "22 Nis – 28 Nis 2024", a range over two years
// "Dec 30, 2024 – Jan 5, 2025" / "30 Ara 2024 – 5 Oca 2025".
std::string range_label(const i18n::Locale& language, const app::Query& query, time::Date today);

}  // namespace shared::view
