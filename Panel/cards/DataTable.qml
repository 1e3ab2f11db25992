// The chart's figures as a table. A table wider than the card scrolls
// sideways at its natural column spacing; a narrower one spreads its columns
// over the card.
import QtQuick
import QtQuick.Layouts
import Dwellbook.Panel
import Dwellbook.Cards

Item {
    id: table
    required property Screens screens
    readonly property var data_: screens.table
    readonly property var cells: CardRules.tableCells(data_)
    readonly property var head: cells.head
    readonly property var rows: cells.rows
    readonly property int columns: CardRules.tableColumns(data_)
    readonly property var look: CardRules.tableLook(screens.iphone)
    readonly property real natural: CardRules.tableNaturalWidth(data_, screens.iphone)
    readonly property var spacing: CardRules.tableSpacing(natural, width, head.length)

    objectName: "tableCard"
    implicitHeight: grid.implicitHeight + 8

    Flickable {
        id: scroller
        objectName: "tableScroller"
        y: 8
        width: table.width
        height: grid.implicitHeight
        contentWidth: grid.implicitWidth
        contentHeight: grid.implicitHeight
        interactive: table.spacing.scrolls
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: table.spacing.scrolls

        GridLayout {
            id: grid
            objectName: "tableGrid"
            columns: table.columns
            columnSpacing: table.spacing.spacing
            rowSpacing: 0

            Repeater {
                model: table.head
                delegate: TableCell {
                    required property var modelData
                    required property int index
                    Layout.row: 0
                    Layout.column: index
                    text: modelData
                    column: index
                    header: true
                    look: table.look
                }
            }
            Rectangle {
                Layout.row: 1
                Layout.column: 0
                Layout.columnSpan: grid.columns
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                implicitHeight: 1
                color: Theme.separatorColor
            }
            Repeater {
                model: table.rows
                delegate: Repeater {
                    id: rowCells
                    required property var modelData
                    required property int index
                    readonly property int rowIndex: index
                    model: modelData
                    delegate: TableCell {
                        required property var modelData
                        required property int index
                        Layout.row: 2 + 2 * rowCells.rowIndex
                        Layout.column: index
                        text: modelData
                        column: index
                        header: false
                        look: table.look
                    }
                }
            }
            Repeater {
                model: table.rows.length
                delegate: Rectangle {
                    required property int index
                    objectName: "tableRule"
                    Layout.row: 3 + 2 * index
                    Layout.column: 0
                    Layout.columnSpan: grid.columns
                    Layout.fillWidth: true
                    Layout.preferredWidth: 0
                    implicitHeight: 1
                    color: Theme.separatorColor
                }
            }
        }
    }
}
