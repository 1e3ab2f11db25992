// One row of the most-used list: the icon, the name (with its secondary text
// on the Mac look) and a bar of the row's share with its duration.
import QtQuick
import Dwellbook.Panel
import Dwellbook.Cards

Item {
    id: appRow
    property var row
    property var place  // {fraction, textKey, topSpace, divider}
    property bool iphone: false
    // The room the bar keeps for the duration, the same in every row.
    property real durationReserve: 0
    property var environment: null
    // The body's spring for this view model's changes.
    property int motionMs: 0
    readonly property var look: CardRules.appRowLook(iphone)
    readonly property real topSpace: place.topSpace ? look.padding : 0

    objectName: "appRow"
    implicitHeight: topSpace + content.implicitHeight + look.padding

    Row {
        id: content
        y: appRow.topSpace
        width: appRow.width
        spacing: 12
        // The icon fades to another app's, keyed by the name.
        CrossFade {
            anchors.verticalCenter: parent.verticalCenter
            width: appRow.look.iconSize
            height: appRow.look.iconSize
            key: appRow.row.name
            value: appRow.row.icon
            duration: appRow.motionMs
            delegate: AppIcon {
                required property var value
                objectName: "appRowIcon"
                width: appRow.look.iconSize
                height: appRow.look.iconSize
                icon: value
                environment: appRow.environment
            }
        }
        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: content.width - appRow.look.iconSize - 12
            spacing: appRow.look.textBarSpacing
            // The name and its secondary text fade together, keyed by both;
            // the name shrinks, then is cut, in the room the fade gives it.
            CrossFade {
                id: textLine
                width: texts.width
                key: appRow.place.textKey
                value: appRow.row
                duration: appRow.motionMs
                delegate: Item {
                    id: line
                    required property var value
                    width: textLine.width
                    implicitHeight: name.implicitHeight
                    Label {
                        id: name
                        objectName: "appRowName"
                        width: CardRules.nameWidthBesideSub(implicitWidth, line.width, sub.visible,
                                                            sub.implicitWidth, appRow.look.subGap)
                        text: CardRules.shortName(appRow.iphone, line.value.name)
                        size: appRow.look.nameSize
                        elide: Text.ElideRight
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: appRow.look.nameMinimumPixelSize
                    }
                    Label {
                        id: sub
                        objectName: "appRowSub"
                        visible: appRow.look.showsSub && line.value.sub !== null
                        x: name.width + appRow.look.subGap
                        anchors.baseline: name.baseline
                        text: visible ? line.value.sub : ""
                        size: 12
                        color: Theme.tertiaryText
                    }
                }
            }
            ValueBar {
                objectName: "appRowBar"
                width: texts.width
                fraction: appRow.place.fraction
                color: CardRules.hex(appRow.row.color, CardRules.dark)
                reserve: appRow.durationReserve
                RollingText {
                    objectName: "appRowDuration"
                    text: appRow.row.dur
                    size: 14
                    weight: Font.Normal
                    color: Theme.tertiaryText
                    duration: appRow.motionMs
                }
            }
        }
    }
    InsetDivider {
        objectName: "appRowDivider"
        visible: appRow.place.divider
        width: appRow.width
        anchors.bottom: parent.bottom
        inset: appRow.look.dividerInset
    }
}
