/*
 * Chooses the data table's column spacing, each cell's colour, name, weight and alignment, and the
 * grid sizes per look.
 */
#include "Panel/cards/table_rules.h"

namespace panel::cards {

TableSpacing tableSpacing(double natural, double available, int columns) {
  // A NaN width fails every comparison and lands on the natural spacing.
  if (natural > 0 && available > 0 && natural > available) return {true, kTableSpacing};
  if (natural > 0 && available > natural) {
    // Natural 300, available 360, 4 columns: 60 spread over 3 gaps gives 16 + 20 = 36; with 2
    // columns the whole 60 goes to the one gap.
    const int d = columns < 3 ? 1 : columns - 1;
    return {false, kTableSpacing + (available - natural) / d};
  }
  return {false, kTableSpacing};
}

DynamicColor tableCellColor(bool header, int column) {
  if (header) return palette::tertiaryText;
  return column == 0 ? palette::secondaryText : palette::primaryText;
}

TableCellLook tableCellLook(bool header, int column) {
  const int horizontal = column == 0 ? Qt::AlignLeft : Qt::AlignRight;
  return {header ? QStringLiteral("tableHead") : QStringLiteral("tableCell"), header ? 500 : 400,
          horizontal | Qt::AlignVCenter};
}

TableLook tableLook(Platform platform) {
  if (platform == Platform::Iphone) return {14, 7};
  return {12, 2.5};
}

}  // namespace panel::cards
