// One statistic of the pickups card: its label, its value (after the first
// pickup's arrow when marked) and its optional sub-line; an empty cell 1
// point high keeps the grid's columns when there is no statistic.
import QtQuick
import Dwellbook.Panel
import Dwellbook.Cards

Item {
    id: tile
    property var stat: null
    property bool iphone: false
    property int rollMs: 0
    readonly property real minimumScale: CardRules.firstRowLook(iphone).statsMinimumScale

    objectName: stat ? "statTile" : "statFiller"
    implicitHeight: stat ? lines.implicitHeight : 1

    Column {
        id: lines
        visible: tile.stat !== null
        width: tile.width
        spacing: 2
        Label {
            width: Math.min(implicitWidth, tile.width)
            text: tile.stat ? tile.stat.label : ""
            size: 14
            color: Theme.tertiaryText
            elide: Text.ElideRight
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Rules.minimumPixelSize(14, tile.minimumScale)
        }
        Row {
            spacing: 3
            FirstPickupMark {
                objectName: "firstPickupMark"
                visible: tile.stat !== null && tile.stat.mark === true
                anchors.verticalCenter: parent.verticalCenter
            }
            RollingText {
                text: tile.stat ? tile.stat.value : ""
                size: 17
                weight: Font.Normal
                duration: tile.rollMs
            }
        }
        Label {
            visible: tile.stat !== null && tile.stat.sub !== null
            width: Math.min(implicitWidth, tile.width)
            text: visible ? tile.stat.sub : ""
            size: 12
            color: Theme.tertiaryText
            elide: Text.ElideRight
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Rules.minimumPixelSize(12, tile.minimumScale)
        }
    }
}
