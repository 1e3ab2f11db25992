// When the data was last brought up to date, a spinner while refreshing,
// and the update-now link (also Command-R).
import QtQuick
import QtQuick.Controls.Basic as C
import Dwellbook.Panel

Row {
    id: line
    required property Screens screens
    readonly property var state: screens.updatedLine
    readonly property int fadeMs: Rules.motionMs("updatedLine", screens.env.still)
    spacing: 10

    Label {
        objectName: "updatedText"
        visible: line.state.updated !== null && line.state.updated !== undefined
        text: visible ? line.state.updated : ""
        size: 12
        color: Theme.tertiaryText
        anchors.verticalCenter: parent.verticalCenter
    }
    C.BusyIndicator {
        objectName: "updatedSpinner"
        visible: opacity > 0
        opacity: line.state.spinner === true ? 1 : 0
        running: visible && !line.screens.env.still
        implicitWidth: 14
        implicitHeight: 14
        anchors.verticalCenter: parent.verticalCenter
        Behavior on opacity { NumberAnimation { duration: line.fadeMs; easing.type: Easing.OutQuad } }
    }
    PlainButton {
        objectName: "updateNowLink"
        visible: line.state.link === true
        enabledButton: line.state.linkEnabled === true
        accessibleName: linkText.text
        implicitWidth: linkText.implicitWidth
        implicitHeight: linkText.implicitHeight
        anchors.verticalCenter: parent.verticalCenter
        onClicked: line.screens.updateNow()
        Label {
            id: linkText
            text: line.state.linkText || ""
            size: 12
            color: line.state.linkEnabled === true ? Theme.accentBlue : Theme.tertiaryText
            Behavior on color { ColorAnimation { duration: line.fadeMs; easing.type: Easing.OutQuad } }
        }
    }
    Shortcut {
        sequences: ["Ctrl+R"]
        enabled: line.visible && line.state.link === true && line.state.linkEnabled === true
        onActivated: line.screens.updateNow()
    }
}
