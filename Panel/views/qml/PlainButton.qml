// A plain-styled button: its label is whatever it holds, its whole
// rectangle takes clicks, Tab reaches it, Space and Return press it.
import QtQuick

FocusScope {
    id: button
    property bool enabledButton: true
    property string accessibleName
    default property alias content: holder.data
    signal clicked()

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    activeFocusOnTab: enabledButton
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: if (enabledButton) button.clicked()
    Keys.onSpacePressed: if (enabledButton) button.clicked()
    Keys.onReturnPressed: if (enabledButton) button.clicked()

    Item { id: holder; anchors.fill: parent }
    MouseArea {
        anchors.fill: parent
        enabled: button.enabledButton
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
