// Everything of the dashboard below the controls and the banner: the
// summary card (hero, chart or table, the table toggle and the groups
// switch) and the updated line; the most-used, time-of-day and pickups
// sections; the notifications note; the data check.
import QtQuick
import Dwellbook.Panel
import Dwellbook.Cards

Column {
    id: body
    required property Screens screens
    readonly property var b: screens.body
    readonly property bool iphone: screens.iphone
    readonly property bool still: screens.env.still
    // The body's spring for the changes of the current view model (0 when
    // its animation key stayed): rolling figures, cross-fades, the period
    // pane and the charts' bars move with it.
    readonly property int motionMs: screens.bodyMotionMs
    readonly property int toggleMs: Rules.motionMs("tableToggle", still)

    spacing: 0

    // 1. The summary card and the updated line.
    Card {
        id: summary
        objectName: "summaryCard"
        iphone: body.iphone
        width: body.width

        // The period pane: hero and chart. When the period changes under
        // the body's spring, the stack drawn so far keeps its values and
        // leaves (sliding out to the side the step came from, or fading in
        // place after a pick) while a new stack comes in from the other side.
        Item {
            id: pane
            objectName: "periodPane"
            property Item stack: null
            width: parent.width
            height: stack ? stack.implicitHeight : 0
            clip: true
            Component.onCompleted: stack = stackComponent.createObject(pane)
            function replace() {
                const ms = body.screens.bodyMotionMs
                const slide = Rules.paneSlide(body.screens.direction, pane.width)
                const old = stack
                old.freeze()
                stack = stackComponent.createObject(pane)
                moveComponent.createObject(pane, { stack: old, fromX: 0, toX: slide.leaveTo, fromOpacity: 1, toOpacity: 0,
                                                   ms: ms, leaving: true })
                moveComponent.createObject(pane, { stack: stack, fromX: slide.enterFrom, toX: 0, fromOpacity: 0, toOpacity: 1,
                                                   ms: ms })
            }
            Connections {
                target: body.screens
                function onPeriodChanging() { pane.replace() }
            }
            SwipeArea {
                objectName: "trackpadSwipe"
                anchors.fill: parent
                visible: !body.still
                onStep: (s) => body.screens.go(s)
            }
            Component {
                id: stackComponent
                Column {
                    objectName: "periodStack"
                    width: pane.width
                    // Keeps the values shown now, for the way out.
                    function freeze() {
                        hero.h = hero.h
                        chartCard.chart = chartCard.chart
                        chartCard.legend = chartCard.legend
                        enabled = false
                    }
                    Hero { id: hero; screens: body.screens; width: parent.width }
                    ChartCard {
                        id: chartCard
                        objectName: "chartCard"
                        visible: !body.screens.tableShown
                        width: parent.width
                        screens: body.screens
                    }
                }
            }
            Component {
                id: moveComponent
                ParallelAnimation {
                    id: move
                    property Item stack
                    property real fromX
                    property real toX
                    property real fromOpacity
                    property real toOpacity
                    property int ms
                    property bool leaving: false
                    running: true
                    NumberAnimation { target: move.stack; property: "x"; from: move.fromX; to: move.toX; duration: move.ms; easing.type: Easing.OutCubic }
                    NumberAnimation { target: move.stack; property: "opacity"; from: move.fromOpacity; to: move.toOpacity; duration: move.ms; easing.type: Easing.OutCubic }
                    onFinished: {
                        if (leaving && stack) stack.destroy()
                        destroy()
                    }
                }
            }
        }
        Item { width: 1; height: 14 }
        Item {
            width: parent.width
            height: Math.max(toggle.implicitHeight, groups.implicitHeight)
            PlainButton {
                id: toggle
                objectName: "tableToggle"
                accessibleName: body.b.showTable || ""
                implicitWidth: toggleRow.implicitWidth
                implicitHeight: toggleRow.implicitHeight
                onClicked: body.screens.toggleTable()
                Row {
                    id: toggleRow
                    spacing: 5
                    Symbol {
                        objectName: "tableChevron"
                        name: "chevron.right"
                        size: 16
                        color: Theme.secondaryText
                        rotation: Rules.tableChevronRotation(body.screens.tableShown)
                        anchors.verticalCenter: parent.verticalCenter
                        Behavior on rotation { NumberAnimation { duration: body.toggleMs; easing.type: Easing.OutCubic } }
                    }
                    Label { text: body.b.showTable || ""; size: 14; color: Theme.secondaryText }
                }
            }
            PlainButton {
                id: groups
                objectName: "groupsSwitch"
                visible: body.b.showsGroupsSwitch === true
                accessibleName: body.b.groupsSwitchText || ""
                x: parent.width - width
                implicitWidth: groupsText.implicitWidth
                implicitHeight: groupsText.implicitHeight
                onClicked: body.screens.switchGroups()
                CrossFade {
                    id: groupsText
                    key: body.b.groupsSwitchText || ""
                    duration: body.motionMs
                    delegate: Label {
                        required property var value
                        text: value
                        size: 14
                        font.weight: Font.Medium
                        color: Theme.accentBlue
                    }
                }
            }
        }
        DataTable {
            objectName: "tableCard"
            visible: body.screens.tableShown
            width: parent.width
            screens: body.screens
        }
    }
    Item { width: 1; height: 8 }
    UpdatedLine { objectName: "updatedLine"; screens: body.screens; x: body.b.updatedInset || 18 }

    // 2-3. Most used.
    SectionHeader {
        objectName: "mostUsedHeader"
        width: body.width
        iphone: body.iphone
        text: body.b.mostUsed || ""
        link: body.b.listSwitch === undefined ? null : body.b.listSwitch
        fadeMs: body.motionMs
        onLinkActivated: body.screens.switchList()
    }
    Card {
        width: body.width
        iphone: body.iphone
        ListCard {
            objectName: "listCard"
            width: parent.width
            screens: body.screens
        }
    }

    // 4-5. Time of day.
    SectionHeader {
        objectName: "timeOfDayHeader"
        width: body.width
        iphone: body.iphone
        text: body.b.timeOfDay || ""
        link: body.b.distSwitch === undefined ? null : body.b.distSwitch
        fadeMs: body.motionMs
        onLinkActivated: body.screens.switchDist()
    }
    Card {
        width: body.width
        iphone: body.iphone
        TimeOfDayCard {
            objectName: "timeOfDayCard"
            width: parent.width
            screens: body.screens
        }
    }

    // 6. Pickups.
    SectionHeader {
        objectName: "pickupsHeader"
        visible: body.b.showsPickups === true
        width: body.width
        iphone: body.iphone
        text: body.b.pickups || ""
        info: body.b.pickupsInfo === undefined ? null : body.b.pickupsInfo
    }
    PickupsTiles {
        objectName: "pickupsCard"
        visible: body.b.showsPickups === true
        width: body.width
        screens: body.screens
    }

    // 7. Notifications note.
    SectionHeader {
        objectName: "notificationsHeader"
        visible: body.b.showsNotifications === true
        width: body.width
        iphone: body.iphone
        text: body.b.notifications || ""
    }
    Card {
        objectName: "notificationsCard"
        visible: body.b.showsNotifications === true
        width: body.width
        iphone: body.iphone
        Row {
            spacing: 10
            width: parent.width
            Symbol { name: "bell.slash"; size: 17; color: Theme.tertiaryText }
            Label {
                width: parent.width - 27
                text: body.b.notificationsText || ""
                size: 14
                color: Theme.secondaryText
                elide: Text.ElideRight
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Rules.minimumPixelSize(14, 0.8)
            }
        }
    }

    // 8-9. Data check.
    SectionHeader {
        objectName: "dataCheckHeader"
        width: body.width
        iphone: body.iphone
        text: body.b.dataCheck || ""
    }
    Card {
        objectName: "dataCheckCard"
        width: body.width
        iphone: body.iphone
        Repeater {
            model: body.b.checks || []
            delegate: Item {
                id: check
                required property var modelData
                required property int index
                readonly property var look: Rules.checkRowLook(body.iphone)
                // On the narrow look a short value is sized before the key;
                // otherwise the key is, and the value shrinks and truncates.
                readonly property var widths: Rules.checkRowWidths(body.iphone, modelData.valueFirst, width, modelData.hasInfo,
                                                                   infoButton.implicitWidth, key.implicitWidth, value.implicitWidth)
                objectName: "checkRow"
                width: parent ? parent.width : 0
                implicitHeight: Math.max(key.implicitHeight, value.implicitHeight) + 2 * look.pad
                Label {
                    id: key
                    y: check.look.pad
                    width: check.widths.key
                    text: check.modelData.k
                    size: check.look.fontSize
                    elide: Text.ElideMiddle
                    fontSizeMode: check.look.fit
                    minimumPixelSize: check.look.keyMinimumPixelSize
                }
                Label {
                    id: value
                    objectName: "checkValue"
                    anchors.baseline: key.baseline
                    x: check.width - check.widths.infoRoom - width
                    width: check.widths.value
                    text: check.modelData.v
                    size: check.look.fontSize
                    color: Theme.secondaryText
                    elide: Text.ElideRight
                    fontSizeMode: check.look.fit
                    minimumPixelSize: check.look.valueMinimumPixelSize
                }
                InfoButton {
                    id: infoButton
                    objectName: "checkInfo"
                    visible: check.modelData.hasInfo
                    text: check.modelData.infoText
                    size: 13
                    x: check.width - implicitWidth
                    anchors.baseline: key.baseline
                }
                Rectangle {
                    objectName: "checkDivider"
                    visible: !check.modelData.last
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: Theme.separatorColor
                }
            }
        }
    }
}
