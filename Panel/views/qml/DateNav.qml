// The period navigation: a round back button, the range label (which opens
// the day picker) and a round forward button; Left and Right without
// modifiers step too.
import QtQuick
import QtQuick.Controls.Basic as C
import QtQuick.Layouts
import Dwellbook.Panel

RowLayout {
    id: nav
    required property Screens screens
    property bool wide: true
    readonly property var frame: screens.frame

    spacing: 4
    implicitHeight: 30

    component StepButton: PlainButton {
        id: step
        property string symbol
        property bool allowed: true
        enabledButton: allowed
        implicitWidth: 30
        implicitHeight: 30
        Rectangle {
            anchors.fill: parent
            radius: 15
            color: step.allowed ? Theme.accentBlue : Theme.fillColor
            Symbol {
                anchors.centerIn: parent
                name: step.symbol
                size: 18
                bold: true
                color: step.allowed ? "white" : Theme.tertiaryText
            }
        }
    }

    Item { Layout.fillWidth: nav.wide; visible: false }
    StepButton {
        objectName: "prevButton"
        symbol: "chevron.left"
        allowed: nav.frame.prevEnabled === true
        accessibleName: nav.frame.prevLabel || ""
        onClicked: nav.screens.go(-1)
    }
    PlainButton {
        id: rangeButton
        objectName: "rangeLabel"
        Layout.fillWidth: nav.wide
        Layout.preferredWidth: nav.wide ? -1 : 196
        implicitWidth: nav.wide ? rangeText.implicitWidth : 196
        implicitHeight: 30
        enabledButton: nav.frame.pickerEnabled === true
        accessibleName: nav.frame.rangeLabel || ""
        onClicked: picker.open()
        // The period's name counts to the next one with its own spring.
        CountingText {
            id: rangeText
            objectName: "rangeText"
            anchors.fill: parent
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: nav.frame.rangeLabel || ""
            duration: Rules.motionMs("rangeLabel", nav.screens.env.still)
            size: 14
            weight: Font.Medium
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Rules.minimumPixelSize(14, 0.8)
            elide: Text.ElideRight
        }
        C.Popup {
            id: picker
            objectName: "dayPopover"
            y: rangeButton.height + 4
            x: (rangeButton.width - width) / 2
            padding: 0
            closePolicy: C.Popup.CloseOnEscape | C.Popup.CloseOnPressOutsideParent
            background: Rectangle { color: Theme.cardBackground; radius: 10; border.color: Theme.separatorColor; border.width: 0.5 }
            contentItem: Loader {
                active: picker.visible
                sourceComponent: DayPicker {
                    screens: nav.screens
                    // The popover closes before the event leaves; the day
                    // already selected changes nothing and keeps it open.
                    onPicked: (y, m, d) => {
                        if (!nav.screens.dayPickable(y, m, d)) return
                        picker.close()
                        nav.screens.pickDay(y, m, d)
                    }
                }
            }
        }
    }
    StepButton {
        objectName: "nextButton"
        symbol: "chevron.right"
        allowed: nav.frame.nextEnabled === true
        accessibleName: nav.frame.nextLabel || ""
        onClicked: nav.screens.go(1)
    }
    Item { Layout.fillWidth: nav.wide; visible: false }

    Shortcut {
        sequences: ["Left"]
        enabled: nav.frame.prevEnabled === true && nav.visible
        onActivated: nav.screens.go(-1)
    }
    Shortcut {
        sequences: ["Right"]
        enabled: nav.frame.nextEnabled === true && nav.visible
        onActivated: nav.screens.go(1)
    }
}
