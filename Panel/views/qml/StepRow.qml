// One setup step: its tile, title and status, explanatory lines and action
// buttons; a blocked step is dimmed to 45 %, its buttons still work.
import QtQuick
import Dwellbook.Panel

Item {
    id: step
    required property Screens screens
    property var s                  // one step of Screens.setup
    property int stepIndex: 0
    property int springMs: 0

    objectName: "stepRow"
    opacity: s.opacity
    implicitHeight: Math.max(30, texts.implicitHeight) + 24

    Rectangle {
        id: tile
        objectName: "stepTile"
        x: 16
        // Its centre sits 6 above the title's first baseline.
        y: 12 + title.baselineOffset - 6 - 15
        width: 30
        height: 30
        radius: 7
        color: Theme.named(step.s.tint)
        Symbol { anchors.centerIn: parent; name: step.s.symbol; size: 18; color: "white" }
    }
    Column {
        id: texts
        x: 16 + 30 + 12
        y: 12
        width: step.width - x - 16
        spacing: 0
        Item {
            width: parent.width
            implicitHeight: title.implicitHeight
            Label {
                id: title
                width: parent.width - statusBox.width - 10 - 8
                text: step.s.title
                size: 17
                font.weight: Font.Medium
                wrapMode: Text.Wrap
            }
            // As wide as the one of the status text and the check mark
            // that shows.
            Row {
                id: statusBox
                x: parent.width - width
                height: title.height
                Label {
                    id: statusText
                    objectName: "stepStatus"
                    visible: !step.s.checkmark
                    anchors.baseline: parent.top
                    anchors.baselineOffset: title.baselineOffset
                    text: step.s.statusLabel
                    size: 12
                    font.weight: Font.Medium
                    color: Theme.named(step.s.statusColor)
                }
                Symbol {
                    id: check
                    objectName: "stepCheck"
                    visible: step.s.checkmark
                    y: (title.baselineOffset - implicitHeight) / 2 + 4
                    name: "checkmark.circle.fill"
                    size: 20
                    color: Theme.greenColor
                    Accessible.ignored: false
                    Accessible.name: step.s.statusLabel
                    scale: visible ? 1 : 0.00001
                    Behavior on scale { NumberAnimation { duration: step.springMs } }
                }
            }
        }
        Repeater {
            model: step.s.lines
            delegate: Label {
                required property string modelData
                width: texts.width
                topPadding: 3
                text: modelData
                size: 14
                color: Theme.secondaryText
                wrapMode: Text.Wrap
            }
        }
        Item { width: 1; height: 10; visible: step.s.hasButtons }
        FlowLayout {
            objectName: "stepButtons"
            visible: step.s.hasButtons
            width: texts.width
            spacing: 8
            lineSpacing: 8
            Repeater {
                model: step.s.buttons
                delegate: PlainButton {
                    required property var modelData
                    required property int index
                    objectName: "stepButton"
                    accessibleName: modelData.label
                    // Sized by the one of the two looks that shows.
                    implicitWidth: looks.implicitWidth
                    implicitHeight: looks.implicitHeight
                    onClicked: step.screens.pressSetupButton(step.stepIndex, index)
                    Row {
                        id: looks
                        PrimaryLabel { visible: modelData.primary; text: modelData.label }
                        Rectangle {
                            visible: !modelData.primary
                            radius: 8
                            color: Theme.stepButtonFill
                            implicitWidth: plainText.implicitWidth + 24
                            implicitHeight: plainText.implicitHeight + 12
                            Label { id: plainText; anchors.centerIn: parent; text: modelData.label; size: 14; font.weight: Font.Medium }
                        }
                    }
                }
            }
        }
    }
}
