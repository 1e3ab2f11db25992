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
                Label { objectName: "heroLabel"; text: hero.h.label; size: 17; color: Theme.tertiaryText }
                Row {
                    spacing: 8
                    topPadding: 2
                    bottomPadding: 2
                    RollingText {
                        id: mainValue
                        objectName: "heroValue"
                        text: hero.h.value
                        size: 44
                        tracking: -0.96
                        duration: hero.rollMs
                    }
                    InfoButton {
                        objectName: "heroInfo"
                        visible: hero.h.hasInfo
                        text: hero.h.infoText
                        size: 15
                        anchors.baseline: mainValue.baseline
                    }
                }
            }
            Item {
                visible: hero.h.hasSide
                width: Rules.heroSideGap(parent.width, mainColumn.width, sideColumn.width)
                height: 1
            }
            Column {
                id: sideColumn
                objectName: "heroSide"
                visible: hero.h.hasSide
                Label { text: hero.h.sideLabel; size: 17; color: Theme.tertiaryText }
                RollingText {
                    topPadding: 2
                    bottomPadding: 2
                    text: hero.h.sideValue
                    size: 44
                    tracking: -0.96
                    duration: hero.rollMs
                }
            }
        }
        CountingText {
            objectName: "heroDelta"
            width: parent.width
            text: hero.h.delta
            duration: hero.rollMs
            size: 14
            color: Theme.secondaryText
            elide: Text.ElideRight
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Rules.minimumPixelSize(14, 0.75)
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
                Label { objectName: "heroLabel"; text: hero.h.label; size: 17; color: Theme.tertiaryText }
                InfoButton {
                    objectName: "heroInfo"
                    visible: hero.h.mainInfoShown
                    text: hero.h.infoText
                    size: 14
                }
            }
            RollingText { objectName: "heroValue"; text: hero.h.value; size: 28; duration: hero.rollMs }
            HeroChange { objectName: "heroChange"; wording: hero.h.mainChange }
        }
        HeroColumn {
            id: sideNarrow
            objectName: "heroSideColumn"
            visible: hero.h.hasSide
            spacing: 1
            x: Rules.heroSideX(hero.width, implicitWidth, hero.screens.sideWidth)
            Row {
                spacing: 5
                Label { text: hero.h.sideLabel; size: 17; color: Theme.tertiaryText }
                InfoButton {
                    objectName: "heroSideInfo"
                    visible: hero.h.sideInfoShown
                    text: hero.h.infoText
                    size: 14
                }
            }
            RollingText { text: hero.h.sideValue; size: 28; duration: hero.rollMs }
            HeroChange { wording: hero.h.sideChange }
        }
    }
}
