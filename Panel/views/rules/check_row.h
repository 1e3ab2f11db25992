// A line of the data-check card: its key on the left, its value on the right
// (before the info button, when the line has one). Both texts keep their
// natural widths while they fit; when they do not, on the Mac look the key
// is sized first and the value shrinks (down to 0.65 of its size) and
// truncates at its end; on the narrow look a short value is sized first and
// the key truncates in its middle, at a fixed size.
#pragma once

namespace panel::views {

struct CheckRowLook {
  double pad = 0;       // above and below the texts
  double fontSize = 0;  // of the key and the value
  double gap = 0;       // on both sides of the space between key and value
  double minSpace = 0;  // the least space between them
  double infoGap = 0;   // between the value and the info button
  int fit = 0;          // the texts' font size mode (text_fit.h)
  int keyMinimumPixelSize = 0;
  int valueMinimumPixelSize = 0;
  friend bool operator==(const CheckRowLook&, const CheckRowLook&) = default;
};
CheckRowLook checkRowLook(bool iphone);

struct CheckRowWidths {
  double key = 0;
  double value = 0;
  double infoRoom = 0;  // the info button and its gap; 0 without one
  friend bool operator==(const CheckRowWidths&, const CheckRowWidths&) = default;
};
// `valueFirst` is the line's own priority (a short value); it counts on the
// narrow look only. Widths never go below 0.
CheckRowWidths checkRowWidths(bool iphone, bool valueFirst, double width, bool hasInfo, double infoWidth,
                              double keyNatural, double valueNatural);

}  // namespace panel::views
