// Numbers written in the view model's texts, read strictly: the whole text
// must be the number, with no blanks, units or percent signs around it.
#pragma once

#include <QStringView>
#include <cstdint>
#include <optional>

namespace panel::cards {

// A decimal number: an optional sign, digits with an optional fraction (or a
// fraction alone), an optional exponent. "35", "35.5", "-.5", "1e3"; not
// "35%", " 35", "inf" or "". The value may be infinite when the exponent is
// huge; callers that divide check.
std::optional<double> decimalNumber(QStringView text);

// A whole number: an optional "+" or "-", then one or more ASCII digits,
// within the signed 64-bit range.
std::optional<std::int64_t> wholeNumber(QStringView text);

}  // namespace panel::cards
