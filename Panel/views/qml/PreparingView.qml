// The preparing sheet laid over the panel while names and icons of a fresh
// history are fetched: the application's icon, title, note, a progress bar
// (a gliding capsule while the total is unknown), the count and percentage,
// and the time remaining. It takes every click so nothing reaches the
// screen below. Without a blur to frost it, the sheet is the panel's
// background, opaque, so nothing of the screen below reads through; it
// keeps its last texts while it fades out.
import QtQuick
import Dwellbook.Panel

Rectangle {
    id: sheet
    required property Screens screens
    property var p: screens.preparingSheet
    readonly property bool still: screens.env.still
    readonly property bool known: p !== null && p !== undefined && p.fraction !== null && p.fraction !== undefined

    objectName: "preparingView"
    color: Theme.panelBackground
    Accessible.role: Accessible.StaticText
    Accessible.name: p ? [p.title, p.note, p.count || "", p.percent || "", p.remaining].join(" ") : ""

    MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons; onWheel: (w) => w.accepted = true }

    Column {
        id: column
        width: 320
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -20
        spacing: 0
        AppMark { width: 72; height: 72; anchors.horizontalCenter: parent.horizontalCenter }
        Item { width: 1; height: 18 }
        Label { objectName: "preparingTitle"; width: parent.width; horizontalAlignment: Text.AlignHCenter; text: sheet.p ? sheet.p.title : ""; size: 19; font.weight: Font.DemiBold }
        Label {
            objectName: "preparingNote"
            width: parent.width
            topPadding: 6
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: sheet.p ? sheet.p.note : ""
            size: 14
            color: Theme.secondaryText
        }
        Item { width: 1; height: 22 }
        Item {
            id: track
            objectName: "progressTrack"
            width: parent.width
            height: 6
            Rectangle { anchors.fill: parent; radius: 3; color: Theme.separatorColor }
            Rectangle {
                id: fill
                objectName: "progressFill"
                visible: sheet.known
                height: 6
                radius: 3
                color: Theme.accentBlue
                width: Rules.progressFillWidth(sheet.known ? sheet.p.fraction : null, track.width)
                Behavior on width { NumberAnimation { duration: Rules.motionMs("progress", sheet.still) } }
            }
            Rectangle {
                id: glide
                objectName: "progressGlide"
                visible: !sheet.known
                height: 6
                radius: 3
                color: Theme.accentBlue
                width: Rules.slidingWidth(track.width)
                SequentialAnimation on x {
                    running: glide.visible && !sheet.still
                    loops: Animation.Infinite
                    NumberAnimation { from: 0; to: Rules.slidingShift(track.width); duration: Rules.motionMs("sliding", false); easing.type: Easing.InOutQuad }
                    NumberAnimation { from: Rules.slidingShift(track.width); to: 0; duration: Rules.motionMs("sliding", false); easing.type: Easing.InOutQuad }
                }
            }
        }
        Item {
            width: parent.width
            height: countText.implicitHeight + 8
            Label { id: countText; objectName: "preparingCount"; y: 8; text: sheet.p && sheet.p.count ? sheet.p.count : " "; size: 12; color: Theme.secondaryText }
            Label { objectName: "preparingPercent"; y: 8; x: parent.width - width; text: sheet.p && sheet.p.percent ? sheet.p.percent : ""; size: 12; color: Theme.secondaryText }
        }
        Item { width: 1; height: 2 }
        CrossFade {
            objectName: "preparingRemaining"
            anchors.horizontalCenter: parent.horizontalCenter
            key: sheet.p ? sheet.p.remaining : ""
            duration: Rules.motionMs("crossFade", sheet.still)
            delegate: Label {
                required property var value
                text: value
                size: 12
                color: Theme.tertiaryText
            }
        }
    }
}
