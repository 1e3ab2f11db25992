// An app opened first after a pickup: its icon, its name and a bar of its
// count. A row with an app key toggles that app's selection when clicked;
// a selected row is tinted.
import QtQuick
import Dwellbook.Panel
import Dwellbook.Cards

Item {
    id: firstRow
    property var row
    property var place  // {position, fraction, selected, divider}
    property color tint
    property bool iphone: false
    property var environment: null
    // The body's spring for this view model's changes.
    property int motionMs: 0
    readonly property var look: CardRules.firstRowLook(iphone)
    signal toggled(string appKey)

    objectName: "firstRow"
    implicitHeight: content.implicitHeight + 2 * look.verticalPadding
    Accessible.role: Accessible.Button
    Accessible.name: row.name
    Accessible.selectable: true
    Accessible.selected: place.selected

    Rectangle {
        objectName: "firstRowBackground"
        x: -6
        width: firstRow.width + 12
        height: firstRow.height
        radius: 10
        color: firstRow.place.selected ? Qt.rgba(firstRow.tint.r, firstRow.tint.g, firstRow.tint.b, 0.14) : "transparent"
    }
    Row {
        id: content
        y: firstRow.look.verticalPadding
        width: firstRow.width
        spacing: 12
        // The icon fades to another app's, keyed by the app (or its name).
        CrossFade {
            anchors.verticalCenter: parent.verticalCenter
            width: firstRow.look.iconSize
            height: firstRow.look.iconSize
            key: firstRow.row.id !== null ? firstRow.row.id : firstRow.row.name
            value: firstRow.row.icon
            duration: firstRow.motionMs
            delegate: AppIcon {
                required property var value
                width: firstRow.look.iconSize
                height: firstRow.look.iconSize
                icon: value
                environment: firstRow.environment
            }
        }
        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: content.width - firstRow.look.iconSize - 12
            spacing: firstRow.look.nameBarSpacing
            // The name fades to the next, shrinking, then cut, in its room.
            CrossFade {
                id: nameFade
                width: texts.width
                key: firstRow.row.name
                duration: firstRow.motionMs
                delegate: Label {
                    required property var value
                    objectName: "firstRowName"
                    width: CardRules.nameWidthBesideSub(implicitWidth, nameFade.width, false, 0, 0)
                    text: CardRules.shortName(firstRow.iphone, value)
                    size: firstRow.look.nameSize
                    elide: Text.ElideRight
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: firstRow.look.nameMinimumPixelSize
                }
            }
            ValueBar {
                width: texts.width
                fraction: firstRow.place.fraction
                color: firstRow.tint
                reserve: 40
                RollingText {
                    text: String(firstRow.row.count)
                    size: 14
                    weight: Font.Normal
                    color: Theme.tertiaryText
                    duration: firstRow.motionMs
                }
            }
        }
    }
    MouseArea {
        x: -6
        width: firstRow.width + 12
        height: firstRow.height
        cursorShape: firstRow.row.id !== null ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (firstRow.row.id !== null) firstRow.toggled(firstRow.row.id)
    }
    InsetDivider {
        objectName: "firstRowDivider"
        visible: firstRow.place.divider
        width: firstRow.width
        anchors.bottom: parent.bottom
        inset: firstRow.look.dividerInset
    }
}
