// The menu of a category or group row: its label (the current option's
// label in its colour, bold while changed, and an up-down chevron) opens
// the list of options, the current one marked "  ✓", each with its colour
// dot; the menu is as wide as its widest title with the mark. Picks go to
// `picked`; the screens decide whether they send. Names show as written
// ("Health & Fitness": a plain text, not a label that reads "&" as a
// mnemonic), in the panel's colours, light or dark with it.
import QtQuick
import QtQuick.Controls.Basic as C
import Dwellbook.Panel

PlainButton {
    id: rowMenu
    property var m: ({})   // {label, color, bold, entries, values, colors, width}
    readonly property var look: Rules.rowMenuLook()
    signal picked(string value)

    accessibleName: m.label || ""
    implicitWidth: labelRow.implicitWidth
    implicitHeight: labelRow.implicitHeight
    onClicked: popup.open()

    Row {
        id: labelRow
        spacing: 3
        Label {
            objectName: "menuLabel"
            text: rowMenu.m.label || ""
            size: 14
            font.weight: rowMenu.m.bold ? Font.DemiBold : Font.Normal
            color: Theme.hex(rowMenu.m.color)
        }
        Symbol { name: "chevron.up.chevron.down"; size: 10; color: Theme.tertiaryText; anchors.verticalCenter: parent.verticalCenter }
    }

    C.Menu {
        id: popup
        objectName: "rowMenuPopup"
        y: rowMenu.height
        // As wide as its widest title with the check mark's room, whichever
        // entry is current.
        width: rowMenu.m.width || 0
        palette.window: Theme.cardBackground
        palette.windowText: Theme.primaryText
        palette.dark: Theme.separatorColor
        palette.light: Theme.fillColor
        palette.midlight: Theme.separatorColor
        Repeater {
            model: rowMenu.m.entries || []
            delegate: C.MenuItem {
                id: entry
                required property string modelData
                required property int index
                objectName: "menuEntry_" + rowMenu.m.values[index]
                Accessible.name: modelData
                font.family: Theme.fontFamily
                font.pixelSize: rowMenu.look.fontSize
                leftPadding: rowMenu.look.textLeft
                rightPadding: rowMenu.look.textRight
                onTriggered: rowMenu.picked(rowMenu.m.values[index])
                contentItem: Text {
                    objectName: "menuEntryText"
                    text: entry.modelData
                    textFormat: Text.PlainText
                    font: entry.font
                    color: Theme.primaryText
                    verticalAlignment: Text.AlignVCenter
                }
                Rectangle {
                    x: rowMenu.look.dotX
                    anchors.verticalCenter: parent.verticalCenter
                    width: rowMenu.look.dotSize; height: width; radius: width / 2
                    color: Theme.hex(rowMenu.m.colors[index])
                }
            }
        }
    }
}
