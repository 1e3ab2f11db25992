// One part of the day: its name (and hours on the Mac look), its total, its
// top app or category, and the fill bar of its share of use. Every row but
// the first has a line along its top.
import QtQuick
import Dwellbook.Panel
import Dwellbook.Cards

Item {
    id: sliceRow
    property var slice
    property bool first: false
    property bool iphone: false
    property var environment: null
    // The body's spring for this view model's changes (the total rolls, the
    // top app fades), and the fill bar's own spring, which runs for every
    // change of its level.
    property int motionMs: 0
    property int fillMs: 0
    readonly property var look: CardRules.sliceRowLook(iphone)
    readonly property var texts: CardRules.slice(slice, iphone)

    objectName: "sliceRow"
    implicitHeight: Math.max(title.implicitHeight, subCell.implicitHeight, 20) + 14

    Rectangle {
        objectName: "sliceLine"
        visible: !sliceRow.first
        width: sliceRow.width
        height: 1
        color: Theme.separatorColor
    }
    Row {
        id: content
        y: 7
        height: sliceRow.height - 14
        spacing: sliceRow.look.spacing
        Item {
            width: sliceRow.look.titleWidth
            height: content.height
            Label {
                id: title
                objectName: "sliceName"
                anchors.verticalCenter: parent.verticalCenter
                width: sliceRow.look.nameWidth
                text: sliceRow.texts.name
                size: 14
                color: Theme.tertiaryText
                elide: Text.ElideRight
            }
            Label {
                objectName: "sliceHours"
                visible: sliceRow.look.showsHours && sliceRow.texts.hours !== null
                x: sliceRow.look.nameWidth + 6
                anchors.verticalCenter: parent.verticalCenter
                width: sliceRow.look.titleWidth - x
                text: visible ? sliceRow.texts.hours : ""
                size: 14
                color: Theme.tertiaryText
                elide: Text.ElideRight
            }
        }
        Item {
            visible: sliceRow.look.showsValue
            width: sliceRow.look.valueWidth
            height: content.height
            RollingText {
                objectName: "sliceValue"
                anchors.verticalCenter: parent.verticalCenter
                text: sliceRow.slice.value
                size: 14
                weight: Font.DemiBold
                duration: sliceRow.motionMs
            }
        }
        // The top app or category fades to the next one, keyed by `sub`.
        CrossFade {
            id: subCell
            width: sliceRow.width - x - sliceRow.look.minSpacer - sliceRow.look.fillBarWidth
            height: content.height
            key: sliceRow.slice.sub
            value: sliceRow.slice
            duration: sliceRow.motionMs
            Accessible.role: Accessible.StaticText
            Accessible.name: sliceRow.texts.accessibleSub
            delegate: Item {
                id: subLine
                required property var value
                readonly property var texts: CardRules.slice(value, sliceRow.iphone)
                readonly property bool hasIcon: sliceRow.look.showsIcon && value.icon !== null
                width: subCell.width
                height: subCell.height
                implicitHeight: subText.implicitHeight
                AppIcon {
                    visible: subLine.hasIcon
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    icon: subLine.hasIcon ? subLine.value.icon : null
                    environment: sliceRow.environment
                }
                Label {
                    id: subText
                    objectName: "sliceSub"
                    x: subLine.hasIcon ? 26 : 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, subLine.width - x)
                    text: subLine.texts.sub
                    size: 14
                    color: Theme.secondaryText
                    elide: Text.ElideRight
                }
            }
        }
    }
    FillBar {
        objectName: "fillBar"
        x: sliceRow.width - width
        anchors.verticalCenter: content.verticalCenter
        width: sliceRow.look.fillBarWidth
        height: 10
        fill: sliceRow.slice.fill
        changeMs: sliceRow.fillMs
        environment: sliceRow.environment
        Accessible.role: Accessible.ProgressBar
        Accessible.name: accessibleLabel
    }
}
