// One setup step: its tile, title and status, explanatory lines and action
// buttons; a blocked step is dimmed to 45 %, its buttons still work.
import QtQuick
import Dwellbook.Panel

Item {
    id: step
    required property Screens screens
    property var s: ({})
    property int stepIndex: 0
    property int springMs: 0

    objectName: "stepRow"
    opacity: s.opacity === undefined ? 1 : s.opacity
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
        color: Theme.named(step.s.tint || "accentBlue")
        Symbol { anchors.centerIn: parent; name: step.s.symbol || "checklist"; size: 18; color: "white" }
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
                text: step.s.title || ""
                size: 17
                font.weight: Font.Medium
                wrapMode: Text.Wrap
            }
            Item {
                id: statusBox
                x: parent.width - width
                width: step.s.checkmark ? check.implicitWidth : statusText.implicitWidth
                height: title.height
                Label {
                    id: statusText
                    objectName: "stepStatus"
                    visible: !step.s.checkmark
                    anchors.baseline: parent.top
                    anchors.baselineOffset: title.baselineOffset
                    text: step.s.statusLabel || ""
                    size: 12
                    font.weight: Font.Medium
                    color: Theme.named(step.s.statusColor || "tertiaryText")
                }
                Symbol {
                    id: check
                    objectName: "stepCheck"
                    visible: step.s.checkmark === true
                    y: (title.baselineOffset - implicitHeight) / 2 + 4
                    name: "checkmark.circle.fill"
                    size: 20
                    color: Theme.greenColor
                    Accessible.ignored: false
                    Accessible.name: step.s.statusLabel || ""
                    scale: visible ? 1 : 0.00001
                    Behavior on scale { NumberAnimation { duration: step.springMs } }
                }
            }
        }
        Repeater {
            model: step.s.lines || []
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
        Item { width: 1; height: 10; visible: (step.s.buttons || []).length > 0 }
        FlowLayout {
            objectName: "stepButtons"
            visible: (step.s.buttons || []).length > 0
            width: texts.width
            spacing: 8
            lineSpacing: 8
            Repeater {
                model: step.s.buttons || []
                delegate: PlainButton {
                    required property var modelData
                    required property int index
                    objectName: "stepButton"
                    accessibleName: modelData.label
                    implicitWidth: modelData.primary ? primary.implicitWidth : plain.implicitWidth
                    implicitHeight: modelData.primary ? primary.implicitHeight : plain.implicitHeight
                    onClicked: step.screens.pressSetupButton(step.stepIndex, index)
                    PrimaryLabel { id: primary; visible: modelData.primary; text: modelData.label }
                    Rectangle {
                        id: plain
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
