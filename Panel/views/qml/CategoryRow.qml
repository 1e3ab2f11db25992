// One app (or, with `group` set, one category) of the categories screen:
// its icon, its name and sub-text, the default category and an arrow when
// it was changed, the menu of options and the reset button.
import QtQuick
import Dwellbook.Panel

Item {
    id: row
    required property Screens screens
    property var r                // categoryRowVariant / groupRowVariant
    property string listName: "apps"  // "changed", "apps" or "groups"
    property int rowIndex: 0
    property bool showsReset: false
    property string resetLabel
    property bool last: false
    readonly property var look: Rules.categoryRowLook(listName)
    readonly property real pad: look.pad
    readonly property real iconSize: look.iconSize

    implicitHeight: Math.max(iconSize, texts.implicitHeight) + 2 * pad

    AppIcon {
        id: icon
        objectName: "rowIcon"
        x: 0
        width: row.iconSize
        height: row.iconSize
        anchors.verticalCenter: parent.verticalCenter
        icon: row.r.icon
        environment: row.screens.env
    }
    Column {
        id: texts
        x: icon.width + 12
        width: trailing.x - x - 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Label { objectName: "rowName"; width: parent.width; text: row.r.name; size: 14; elide: Text.ElideRight }
        Label { visible: row.look.showsSub; width: parent.width; text: row.r.sub; size: 12; color: Theme.tertiaryText; elide: Text.ElideRight }
    }
    Row {
        id: trailing
        x: row.width - width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        Row {
            objectName: "rowDefault"
            visible: row.r.showsDefault
            spacing: 12
            anchors.verticalCenter: parent.verticalCenter
            Label { text: row.r.defaultText; size: 14; color: Theme.hex(row.r.menu.defaultColor) }
            Label { text: "\u2192"; size: 12; color: Theme.tertiaryText; anchors.verticalCenter: parent.verticalCenter }
        }
        RowMenu {
            objectName: "rowMenu"
            m: row.r.menu
            anchors.verticalCenter: parent.verticalCenter
            onPicked: (value) => row.screens.pickRow(row.listName, row.rowIndex, value)
        }
        PlainButton {
            objectName: "rowReset"
            visible: row.showsReset
            accessibleName: row.resetLabel
            implicitWidth: resetLabel.implicitWidth
            implicitHeight: resetLabel.implicitHeight
            anchors.verticalCenter: parent.verticalCenter
            onClicked: row.screens.resetRow(row.listName, row.rowIndex)
            PlainButtonLabel { id: resetLabel; text: row.resetLabel }
        }
    }
    Rectangle {
        objectName: "rowSeparator"
        visible: !row.last
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.separatorColor
    }
}
