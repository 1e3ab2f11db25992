// The period's headline figure, its optional second figure, the info
// button and the change line, in the Mac look or the narrow iPhone look.
import QtQuick
import Dwellbook.Panel

Item {
    id: hero
    required property Screens screens
    // The hero's values; the period pane freezes them in the stack it moves
    // out.
    property var h: screens.hero
    readonly property bool iphone: screens.iphone
    // Figures roll, and the change line counts, with the body's spring.
    readonly property int rollMs: screens.bodyMotionMs

    implicitHeight: iphone ? narrow.implicitHeight + 2 : macLook.implicitHeight
    implicitWidth: iphone ? narrow.implicitWidth : macLook.implicitWidth

    // The Mac look.
    Column {
        id: macLook
        visible: !hero.iphone
        width: hero.width
        Row {
            width: parent.width
            Column {
                id: mainColumn
                Label { objectName: "heroLabel"; text: hero.h.label || ""; size: 17; color: Theme.tertiaryText }
                Row {
                    spacing: 8
                    topPadding: 2
                    bottomPadding: 2
                    RollingText {
                        id: mainValue
                        objectName: "heroValue"
                        text: hero.h.value || ""
                        size: 44
                        tracking: -0.96
                        duration: hero.rollMs
                    }
                    InfoButton {
                        objectName: "heroInfo"
                        visible: hero.h.info !== null && hero.h.info !== undefined
                        text: visible ? hero.h.info : ""
                        size: 15
                        anchors.baseline: mainValue.baseline
                    }
                }
            }
            Item {
                visible: hero.h.side !== null && hero.h.side !== undefined
                width: Math.max(16, parent.width - mainColumn.width - sideColumn.width)
                height: 1
            }
            Column {
                id: sideColumn
                objectName: "heroSide"
                visible: hero.h.side !== null && hero.h.side !== undefined
                Label { text: sideColumn.visible ? hero.h.side.label : ""; size: 17; color: Theme.tertiaryText }
                RollingText {
                    topPadding: 2
                    bottomPadding: 2
                    text: sideColumn.visible ? hero.h.side.value : ""
                    size: 44
                    tracking: -0.96
                    duration: hero.rollMs
                }
            }
        }
        CountingText {
            objectName: "heroDelta"
            width: parent.width
            text: hero.h.delta || " "
            duration: hero.rollMs
            size: 14
            color: Theme.secondaryText
            elide: Text.ElideRight
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.floor(14 * 0.75)
        }
    }

    // The iPhone look.
    Item {
        id: narrow
        visible: hero.iphone
        width: hero.width
        implicitHeight: Math.max(mainNarrow.implicitHeight, sideNarrow.visible ? sideNarrow.implicitHeight : 0)
        implicitWidth: mainNarrow.implicitWidth + (sideNarrow.visible ? 8 + sideNarrow.implicitWidth : 0)

        // The widest figure the side column gets: "888h 88m" in the value
        // font, measured once and kept by the body.
        Label {
            id: sizing
            visible: false
            text: "888h 88m"
            size: 28
            font.weight: Font.Medium
            onImplicitWidthChanged: hero.screens.sideWidth = implicitWidth
            Component.onCompleted: hero.screens.sideWidth = implicitWidth
        }

        HeroColumn {
            id: mainNarrow
            objectName: "heroMainColumn"
            spacing: 1
            Row {
                spacing: 5
                Label { objectName: "heroLabel"; text: hero.h.label || ""; size: 17; color: Theme.tertiaryText }
                InfoButton {
                    objectName: "heroInfo"
                    visible: (hero.h.side === null || hero.h.side === undefined) && hero.h.info !== null && hero.h.info !== undefined
                    text: visible ? hero.h.info : ""
                    size: 14
                }
            }
            RollingText { objectName: "heroValue"; text: hero.h.value || ""; size: 28; duration: hero.rollMs }
            HeroChange { objectName: "heroChange"; wording: hero.h.mainChange === undefined ? null : hero.h.mainChange }
        }
        HeroColumn {
            id: sideNarrow
            objectName: "heroSideColumn"
            visible: hero.h.side !== null && hero.h.side !== undefined
            spacing: 1
            x: hero.width - Math.min(implicitWidth, hero.screens.sideWidth > 0 ? hero.screens.sideWidth : implicitWidth)
            Row {
                spacing: 5
                Label { text: sideNarrow.visible ? hero.h.side.label : ""; size: 17; color: Theme.tertiaryText }
                InfoButton {
                    objectName: "heroSideInfo"
                    visible: sideNarrow.visible && hero.h.info !== null && hero.h.info !== undefined
                    text: visible ? hero.h.info : ""
                    size: 14
                }
            }
            RollingText { text: sideNarrow.visible ? hero.h.side.value : ""; size: 28; duration: hero.rollMs }
            HeroChange { wording: sideNarrow.visible ? hero.h.side.change : null }
        }
    }
}
