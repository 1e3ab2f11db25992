// The title row: the title (28 points, bold) and its buttons (the donation
// link, an optional extra link and copy button, the host's accessory) on
// one row when that fits the width, else under the title in wrapping rows.
import QtQuick
import Dwellbook.Panel

Item {
    id: header
    property string title
    property var extra: null          // the extra link's title, or null
    property var copy: null           // {label, disabled}, or null
    property string copyHint
    property Item accessory: null
    signal extraActivated()
    signal copyActivated()

    // The donation link: {label, page}, a setting of the application the
    // screens hand down; no link without a label.
    property var donation: ({ label: "", page: "" })

    readonly property real wideWidth: titleText.implicitWidth + 12 + 8 + 12 + buttons.implicitWidth
    readonly property bool wide: Rules.fitFirst([wideWidth, titleText.implicitWidth], width) === 0
    implicitHeight: 4 + (wide ? Math.max(titleText.implicitHeight, buttons.implicitHeight)
                              : titleText.implicitHeight + 10 + buttons.implicitHeight) + 16

    Label {
        id: titleText
        objectName: "headerTitle"
        y: 4 + (header.wide ? (Math.max(implicitHeight, buttons.implicitHeight) - implicitHeight) / 2 : 0)
        text: header.title
        size: 28
        font.bold: true
        font.letterSpacing: -0.28
        color: Theme.primaryText
        Accessible.role: Accessible.Heading
    }
    FlowLayout {
        id: buttons
        objectName: "headerButtons"
        spacing: 8
        lineSpacing: 8
        x: header.wide ? header.width - implicitWidth : 0
        y: header.wide ? 4 + (Math.max(titleText.implicitHeight, implicitHeight) - implicitHeight) / 2
                       : 4 + titleText.implicitHeight + 10
        width: header.wide ? implicitWidth : header.width

        PlainButton {
            objectName: "donateLink"
            visible: header.donation.label !== ""
            accessibleName: header.donation.label
            implicitWidth: donate.implicitWidth
            implicitHeight: donate.implicitHeight
            onClicked: Qt.openUrlExternally(header.donation.page)
            PlainButtonLabel { id: donate; text: header.donation.label }
        }
        PlainButton {
            objectName: "extraLink"
            visible: header.extra !== null
            accessibleName: header.extra || ""
            implicitWidth: extraLabel.implicitWidth
            implicitHeight: extraLabel.implicitHeight
            onClicked: header.extraActivated()
            PlainButtonLabel { id: extraLabel; text: header.extra || "" }
        }
        PlainButton {
            objectName: "copyButton"
            visible: header.copy !== null
            enabledButton: header.copy !== null && !header.copy.disabled
            opacity: enabledButton ? 1 : 0.6
            accessibleName: header.copy ? header.copy.label : ""
            implicitWidth: copyLabel.implicitWidth
            implicitHeight: copyLabel.implicitHeight
            onClicked: header.copyActivated()
            // An empty hint gives no tooltip.
            PanelToolTip {
                visible: copyHover.hovered && header.copyHint !== ""
                text: header.copyHint
            }
            HoverHandler { id: copyHover }
            PlainButtonLabel { id: copyLabel; text: header.copy ? header.copy.label : "" }
        }
        AccessorySlot {
            objectName: "headerAccessory"
            visible: header.accessory !== null
            accessory: header.accessory
        }
    }
}
