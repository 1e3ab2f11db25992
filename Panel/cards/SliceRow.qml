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
    property int motionMs: 0
    readonly property var look: CardRules.sliceRowLook(iphone)
    readonly property var texts: CardRules.slice(slice, iphone)
    readonly property bool hasIcon: look.showsIcon && slice.icon !== null

    objectName: "sliceRow"
    implicitHeight: Math.max(title.implicitHeight, subText.implicitHeight, 20) + 14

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
        Item {
            id: subCell
            width: sliceRow.width - x - sliceRow.look.minSpacer - sliceRow.look.fillBarWidth
            height: content.height
            Accessible.role: Accessible.StaticText
            Accessible.name: sliceRow.texts.accessibleSub
            AppIcon {
                id: subIcon
                visible: sliceRow.hasIcon
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                icon: sliceRow.hasIcon ? sliceRow.slice.icon : null
                environment: sliceRow.environment
            }
            Label {
                id: subText
                objectName: "sliceSub"
                x: sliceRow.hasIcon ? 26 : 0
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, subCell.width - x)
                text: sliceRow.texts.sub
                size: 14
                color: Theme.secondaryText
                elide: Text.ElideRight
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
        changeMs: sliceRow.motionMs
        environment: sliceRow.environment
        Accessible.role: Accessible.ProgressBar
        Accessible.name: accessibleLabel
    }
}
