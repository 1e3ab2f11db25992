// The setup screen's column: the header (accessory row, app mark, title),
// the introduction, the card of steps, the continue button and the note
// that setup is rechecked. At most 600 wide, centred.
import QtQuick
import Dwellbook.Panel

Item {
    id: setup
    required property Screens screens
    property bool showsHeader: true
    readonly property var s: screens.setup
    readonly property real columnWidth: Math.min(width, 600) - 32
    readonly property int springMs: Rules.motionMs("setup", screens.env.still)

    implicitHeight: column.implicitHeight + (showsHeader ? 16 : 8) + 48

    Column {
        id: column
        objectName: "setupColumn"
        x: (setup.width - setup.columnWidth) / 2
        y: setup.showsHeader ? 16 : 8
        width: setup.columnWidth
        spacing: 0

        Item {
            objectName: "accessoryRow"
            visible: setup.showsHeader
            width: parent.width
            height: Math.max(28, accessoryHolder.height)
            AccessorySlot {
                id: accessoryHolder
                x: parent.width - width
                width: implicitWidth
                height: implicitHeight
                accessory: setup.screens.env.accessory
            }
        }
        AppMark { visible: setup.showsHeader; width: 72; height: 72; anchors.horizontalCenter: parent.horizontalCenter }
        Label {
            objectName: "setupTitle"
            visible: setup.showsHeader
            topPadding: 14
            anchors.horizontalCenter: parent.horizontalCenter
            text: setup.s.title || ""
            size: 28
            font.bold: true
            Accessible.role: Accessible.Heading
        }
        Label {
            objectName: "setupIntro"
            topPadding: 6
            width: Math.min(parent.width, 460)
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: setup.s.intro || ""
            size: 14
            color: Theme.secondaryText
        }
        Item { width: 1; height: 24 }
        Rectangle {
            objectName: "stepsCard"
            width: parent.width
            height: steps.implicitHeight
            radius: 12
            color: Theme.cardBackground
            Column {
                id: steps
                width: parent.width
                Repeater {
                    model: setup.s.steps || []
                    delegate: Column {
                        required property var modelData
                        required property int index
                        width: steps.width
                        InsetDivider { objectName: "stepSeparator"; visible: index > 0; inset: 58; width: parent.width; height: 0.5 }
                        StepRow { screens: setup.screens; s: modelData; stepIndex: index; width: parent.width; springMs: setup.springMs }
                    }
                }
            }
        }
        Item { width: 1; height: 28 }
        PlainButton {
            objectName: "continueButton"
            anchors.horizontalCenter: parent.horizontalCenter
            enabledButton: setup.s.ready === true
            opacity: setup.s.ready === true ? 1 : 0.35
            accessibleName: setup.s.continueLabel || ""
            implicitWidth: Math.max(220, continueText.implicitWidth + 40)
            implicitHeight: continueText.implicitHeight + 22
            onClicked: setup.screens.continueSetup()
            Behavior on opacity { NumberAnimation { duration: setup.springMs } }
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: Theme.accentBlue
                Label { id: continueText; anchors.centerIn: parent; text: setup.s.continueLabel || ""; size: 17; font.weight: Font.DemiBold; color: "white" }
            }
        }
        Label {
            objectName: "setupChecking"
            topPadding: 10
            anchors.horizontalCenter: parent.horizontalCenter
            text: setup.s.checking || ""
            size: 12
            color: Theme.tertiaryText
        }
    }
}
