// The "info.circle" button: its tooltip and accessible name are `text`; a
// press opens a popover below it with the text (280 wide, padding 12); a
// second press, or a click outside, closes it.
import QtQuick
import QtQuick.Controls.Basic as C
import Dwellbook.Panel

PlainButton {
    id: info
    property string text
    property real size: 14
    readonly property bool shown: popover.opened

    accessibleName: text
    implicitWidth: glyph.implicitWidth
    implicitHeight: glyph.implicitHeight
    baselineOffset: glyph.baselineOffset
    onClicked: popover.opened ? popover.close() : popover.open()

    Symbol { id: glyph; name: "info.circle"; size: info.size }
    PanelToolTip {
        objectName: "infoTip"
        visible: hover.hovered && !popover.opened
        text: info.text
    }
    HoverHandler { id: hover }

    C.Popup {
        id: popover
        objectName: "infoPopover"
        y: info.height + 4
        padding: 12
        closePolicy: C.Popup.CloseOnEscape | C.Popup.CloseOnPressOutsideParent
        background: Rectangle { color: Theme.cardBackground; radius: 8; border.color: Theme.separatorColor; border.width: 0.5 }
        contentItem: Label { width: 280; text: info.text; size: 14; wrapMode: Text.Wrap }
    }
}
