// One cell of the data table: medium tertiary text in the header; in the
// body the first column in the secondary colour, the others in the primary
// colour; the first column leading, the others trailing.
import QtQuick
import QtQuick.Layouts
import Dwellbook.Panel
import Dwellbook.Cards

Label {
    property int column: 0
    property bool header: false
    property var look
    readonly property var cell: CardRules.tableCell(header, column)

    objectName: cell.name
    size: look.fontSize
    font.weight: cell.weight
    color: CardRules.tableCellColor(header, column, CardRules.dark)
    topPadding: look.cellPadding
    bottomPadding: look.cellPadding
    Layout.alignment: cell.alignment
}
