/*
 * Sizes the two texts of a data-check line. checkRowLook gives the spacing, font size and fit mode
 * of the Mac or the narrow look, and checkRowWidths uses that look to split the room left after
 * the info button, the two gaps and the least space. The text sized first gets up to its natural
 * width, and the other gets what remains.
 */
#include "Panel/views/rules/check_row.h"

#include <algorithm>

#include "Panel/views/rules/text_fit.h"

namespace panel::views {

CheckRowLook checkRowLook(bool iphone) {
  CheckRowLook look;
  look.pad = iphone ? 5 : 7;
  look.fontSize = iphone ? 12 : 14;
  look.gap = iphone ? 10 : 12;
  look.minSpace = iphone ? 8 : 12;
  look.infoGap = iphone ? 10 : 12;
  look.fit = iphone ? kFixedSize : kHorizontalFit;
  // Of the Mac look's 14 points; the narrow look does not shrink.
  look.keyMinimumPixelSize = minimumPixelSize(14, 0.85);
  look.valueMinimumPixelSize = minimumPixelSize(14, 0.65);
  return look;
}

CheckRowWidths checkRowWidths(bool iphone, bool valueFirst, double width, bool hasInfo, double infoWidth,
                              double keyNatural, double valueNatural) {
  const CheckRowLook look = checkRowLook(iphone);
  CheckRowWidths out;
  out.infoRoom = hasInfo ? infoWidth + look.infoGap : 0;
  // For example, on the Mac look with width 300 and an info button of 38, infoRoom is 38 + 12 = 50
  // and room is 300 − 50 − 24 − 12 = 214. The key takes 150 and the value takes min(80, 64) = 64.
  const double room = width - out.infoRoom - 2 * look.gap - look.minSpace;
  // Clamps to [0, natural], so a negative offer, left when the first text already overflows, gives
  // 0.
  auto fit = [](double natural, double offered) { return std::max(0.0, std::min(natural, offered)); };
  if (iphone && valueFirst) {
    out.value = fit(valueNatural, room);
    out.key = fit(keyNatural, room - out.value);
  } else {
    out.key = fit(keyNatural, room);
    out.value = fit(valueNatural, room - out.key);
  }
  return out;
}

}  // namespace panel::views
