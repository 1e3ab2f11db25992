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
    property var environment: null
    property int rollMs: 0
    readonly property var look: CardRules.appRowLook(iphone)
    readonly property real topSpace: place.topSpace ? look.padding : 0

    objectName: "appRow"
    implicitHeight: topSpace + content.implicitHeight + look.padding

    Row {
        id: content
        y: appRow.topSpace
        width: appRow.width
        spacing: 12
        AppIcon {
            objectName: "appRowIcon"
            anchors.verticalCenter: parent.verticalCenter
            width: appRow.look.iconSize
            height: appRow.look.iconSize
            icon: appRow.row.icon
            environment: appRow.environment
        }
        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: content.width - appRow.look.iconSize - 12
            spacing: appRow.look.textBarSpacing
            Item {
                width: texts.width
                height: name.implicitHeight
                Label {
                    id: name
                    objectName: "appRowName"
                    width: Math.min(implicitWidth, texts.width - (sub.visible ? sub.implicitWidth + 5 : 0))
                    text: CardRules.shortName(appRow.iphone, appRow.row.name)
                    size: 17
                    elide: Text.ElideRight
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: Math.floor(17 * appRow.look.nameMinimumScale)
                }
                Label {
                    id: sub
                    objectName: "appRowSub"
                    visible: appRow.look.showsSub && appRow.row.sub !== null
                    x: name.width + 5
                    anchors.baseline: name.baseline
                    text: visible ? appRow.row.sub : ""
                    size: 12
                    color: Theme.tertiaryText
                }
            }
            ValueBar {
                objectName: "appRowBar"
                width: texts.width
                fraction: appRow.place.fraction
                color: CardRules.hex(appRow.row.color, CardRules.dark)
                reserve: 70
                RollingText {
                    text: appRow.row.dur
                    size: 14
                    weight: Font.Normal
                    color: Theme.tertiaryText
                    duration: appRow.rollMs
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
