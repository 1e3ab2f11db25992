// The filled label of a primary action: white medium 14-point text on the
// accent, radius 8.
import QtQuick
import Dwellbook.Panel

Rectangle {
    property alias text: label.text
    radius: 8
    color: Theme.accentBlue
    implicitWidth: label.implicitWidth + 24
    implicitHeight: label.implicitHeight + 12
    Label {
        id: label
        anchors.centerIn: parent
        size: 14
        font.weight: Font.Medium
        color: "white"
    }
}
