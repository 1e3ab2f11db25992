// The card that frames each section: padded 18 (14 on the iPhone look), on
// a rounded rectangle of radius 22, no border, no shadow.
import QtQuick
import Dwellbook.Panel

Rectangle {
    id: card
    property bool iphone: false
    property real spacing: 0
    default property alias content: column.data
    readonly property real pad: iphone ? 14 : 18

    radius: 22
    color: Theme.cardBackground
    implicitWidth: column.implicitWidth + 2 * pad
    implicitHeight: column.implicitHeight + 2 * pad

    Column {
        id: column
        x: card.pad
        y: card.pad
        width: card.width - 2 * card.pad
        spacing: card.spacing
    }
}
