// One app (or, with `group` set, one category) of the categories screen:
// its icon, its name and sub-text, the default category and an arrow when
// it was changed, the menu of options and the reset button.
import QtQuick
import Dwellbook.Panel

Item {
    id: row
    required property Screens screens
    property var r: ({})          // categoryRowVariant / groupRowVariant
    property string listName: "apps"  // "changed", "apps" or "groups"
    property int rowIndex: 0
    property bool showsReset: false
    property string resetLabel
    property bool last: false
    readonly property bool group: listName === "groups"
    readonly property real pad: group ? 6 : 8
    readonly property real iconSize: group ? 26 : 30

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
        Label { objectName: "rowName"; width: parent.width; text: row.r.name || ""; size: 14; elide: Text.ElideRight }
        Label { visible: !row.group; width: parent.width; text: row.r.sub || ""; size: 12; color: Theme.tertiaryText; elide: Text.ElideRight }
    }
    Row {
        id: trailing
        x: row.width - width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        Row {
            objectName: "rowDefault"
            visible: !row.group && row.r.menu && row.r.menu.defaultLabel !== null && row.r.menu.defaultLabel !== undefined
            spacing: 12
            anchors.verticalCenter: parent.verticalCenter
            Label { text: parent.visible ? row.r.menu.defaultLabel : ""; size: 14; color: Theme.hex(parent.visible ? row.r.menu.defaultColor : null) }
            Label { text: "\u2192"; size: 12; color: Theme.tertiaryText; anchors.verticalCenter: parent.verticalCenter }
        }
        RowMenu {
            objectName: "rowMenu"
            m: row.r.menu || ({})
            anchors.verticalCenter: parent.verticalCenter
            onPicked: (value) => row.group ? row.screens.pickGroup(row.rowIndex, value)
                                           : row.screens.pickCategory(row.listName, row.rowIndex, value)
        }
        PlainButton {
            objectName: "rowReset"
            visible: row.showsReset
            accessibleName: row.resetLabel
            implicitWidth: resetLabel.implicitWidth
            implicitHeight: resetLabel.implicitHeight
            anchors.verticalCenter: parent.verticalCenter
            onClicked: row.group ? row.screens.resetGroup(row.rowIndex) : row.screens.resetCategory(row.listName, row.rowIndex)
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
