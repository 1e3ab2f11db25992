// The categories screen: title, the device picker and Done, the groups
// section, the changed apps and every app. The list of every app is a list
// view, so rows are created only as they scroll into view; with `scrolls`
// false it takes its whole height (a still picture or an embedding column).
import QtQuick
import QtQuick.Controls.Basic as C
import Dwellbook.Panel

ListView {
    id: list
    required property Screens screens
    property bool scrolls: true
    property bool showsPanelHeader: false
    readonly property var c: screens.categories
    readonly property bool iphone: screens.iphone
    readonly property var column: Rules.categoriesColumn(width, scrolls, showsPanelHeader, iphone)
    readonly property real columnWidth: column.width
    readonly property real columnX: column.x
    readonly property real pad: column.pad
    // The screen's spring for this view model's changes: apps moving into
    // or out of the changed list, another device's lists.
    readonly property int motionMs: screens.categoriesMotionMs

    objectName: "categoriesList"
    interactive: scrolls
    boundsBehavior: Flickable.StopAtBounds
    reuseItems: true
    cacheBuffer: 0
    model: screens.appRows
    // Rows are identified by app key: rows that come, go or move under the
    // screen's spring fade and slide to their places.
    add: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: list.motionMs } }
    remove: Transition { NumberAnimation { property: "opacity"; to: 0; duration: list.motionMs } }
    move: Transition { NumberAnimation { property: "y"; duration: list.motionMs; easing.type: Easing.OutCubic } }
    displaced: Transition { NumberAnimation { property: "y"; duration: list.motionMs; easing.type: Easing.OutCubic } }
    C.ScrollBar.vertical: C.ScrollBar { policy: list.scrolls ? C.ScrollBar.AsNeeded : C.ScrollBar.AlwaysOff }
    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: list.visible
        onActivated: list.screens.closeCategories()
    }

    header: Column {
        x: list.columnX
        width: list.columnWidth
        topPadding: list.column.topPadding
        spacing: 0
        PanelHeader {
            visible: list.showsPanelHeader
            width: parent.width
            title: list.screens.frame.title || ""
            donation: list.screens.donation
            accessory: list.screens.env.accessory
        }
        Label { objectName: "categoriesTitle"; text: list.c.title; size: 22; font.bold: true; Accessible.role: Accessible.Heading }
        Item { width: 1; height: 14 }
        Item {
            width: parent.width
            implicitHeight: Math.max(picker.visible ? picker.implicitHeight : 0, done.implicitHeight)
            Segmented {
                id: picker
                objectName: "categoriesDevicePicker"
                visible: list.c.showsDevicePicker
                value: list.c.deviceValue
                options: list.c.deviceOptions
                glideMs: Rules.motionMs("segmented", list.screens.env.still)
                anchors.verticalCenter: parent.verticalCenter
                onPicked: (v) => list.screens.pickCategoriesDevice(v)
            }
            PlainButton {
                id: done
                objectName: "doneButton"
                accessibleName: list.c.done
                x: parent.width - width
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: doneLabel.implicitWidth
                implicitHeight: doneLabel.implicitHeight
                onClicked: list.screens.closeCategories()
                PrimaryLabel { id: doneLabel; text: list.c.done }
            }
        }
        // Groups.
        SectionHeader {
            objectName: "groupsHeader"
            visible: list.c.showsGroups
            width: parent.width
            iphone: list.iphone
            text: list.c.groupsTitle
        }
        Card {
            objectName: "groupsCard"
            visible: list.c.showsGroups
            width: parent.width
            iphone: list.iphone
            Repeater {
                model: list.c.groups
                delegate: CategoryRow {
                    required property var modelData
                    required property int index
                    objectName: "groupRow"
                    width: parent ? parent.width : 0
                    screens: list.screens
                    r: modelData
                    listName: "groups"
                    rowIndex: index
                    showsReset: modelData.changed
                    resetLabel: list.c.reset
                    last: modelData.last
                }
            }
        }
        // Changed apps.
        SectionHeader { objectName: "changedHeader"; width: parent.width; iphone: list.iphone; text: list.c.changedTitle }
        Card {
            objectName: "changedCard"
            width: parent.width
            iphone: list.iphone
            Label {
                objectName: "changedEmpty"
                visible: list.c.showsChangedEmpty
                topPadding: 6
                bottomPadding: 6
                text: list.c.changedEmpty
                size: 14
                color: Theme.tertiaryText
            }
            // Rows are identified by app key: an app coming into or leaving
            // the list fades in or out, and the rows after it move.
            ListView {
                id: changedList
                objectName: "changedList"
                width: parent.width
                height: contentHeight
                interactive: false
                model: list.screens.changedRows
                add: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: list.motionMs } }
                remove: Transition { NumberAnimation { property: "opacity"; to: 0; duration: list.motionMs } }
                displaced: Transition { NumberAnimation { property: "y"; duration: list.motionMs; easing.type: Easing.OutCubic } }
                delegate: CategoryRow {
                    required property var row
                    required property int index
                    objectName: "changedRow"
                    width: changedList.width
                    screens: list.screens
                    r: row
                    listName: "changed"
                    rowIndex: index
                    showsReset: true
                    resetLabel: list.c.reset
                    last: index === changedList.count - 1
                }
            }
        }
        // Every app: the heading and the card's top edge; the rows follow
        // as the list's delegates.
        SectionHeader { objectName: "appsHeader"; width: parent.width; iphone: list.iphone; text: list.c.appsTitle }
        Item {
            width: parent.width
            height: list.pad + (loadingRow.visible ? loadingRow.implicitHeight : 0)
            clip: true
            Rectangle { width: parent.width; height: parent.height + 22; radius: 22; color: Theme.cardBackground }
            Row {
                id: loadingRow
                objectName: "categoriesLoading"
                visible: list.c.showsLoading
                x: list.pad
                y: list.pad
                spacing: 8
                topPadding: 6
                bottomPadding: 6
                C.BusyIndicator { implicitWidth: 16; implicitHeight: 16; running: parent.visible && !list.screens.env.still; anchors.verticalCenter: parent.verticalCenter }
                Label { text: list.c.loadingText; size: 14; color: Theme.tertiaryText }
            }
        }
    }
    // The list places its delegates, and one that came in under a transition
    // keeps the x the transition left it at: the delegate spans the list and
    // the card's strip inside it follows the column, so a new window width
    // moves every row.
    delegate: Item {
        id: slot
        required property var row
        required property int index
        width: list.width
        implicitHeight: appRow.implicitHeight
        height: implicitHeight
        Rectangle {
            x: list.columnX
            width: list.columnWidth
            height: parent.height
            color: Theme.cardBackground
            CategoryRow {
                id: appRow
                objectName: "appRow"
                x: list.pad
                width: parent.width - 2 * list.pad
                screens: list.screens
                r: slot.row
                listName: "apps"
                rowIndex: slot.index
                last: slot.index === list.count - 1
            }
        }
    }
    footer: Item {
        x: list.columnX
        width: list.columnWidth
        height: list.pad + 48
        Item {
            width: parent.width
            height: list.pad
            clip: true
            Rectangle { y: -22; width: parent.width; height: parent.height + 22; radius: 22; color: Theme.cardBackground }
        }
    }
}
