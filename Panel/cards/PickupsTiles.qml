// The pickups card: the small bar chart of the day's hours or the period's
// days, the statistics tiles, the optional note, and the apps opened first
// after a pickup; a click on an app's row sends {"TogglePickupApp": id}.
import QtQuick
import Dwellbook.Panel
import Dwellbook.Cards

Card {
    id: card
    required property Screens screens
    readonly property var p: screens.pickups
    readonly property var chart: screens.chart
    readonly property var note: screens.body.pickupsNote === undefined ? null : screens.body.pickupsNote
    readonly property bool still: screens.dashEnv.still
    readonly property color tint: CardRules.pickupsTint(p, CardRules.dark)
    readonly property var stats: p && p.stats !== null ? p.stats : []

    objectName: "pickupsCard"
    iphone: screens.iphone
    spacing: 0

    MiniBars {
        id: bars
        objectName: "pickupsChart"
        visible: hasChart
        width: parent.width
        height: implicitHeight
        z: 1  // its tip stands over the tiles
        environment: card.screens.dashEnv
        pickups: card.p
        marks: card.chart && card.chart.marks !== null ? card.chart.marks : []
        mode: card.screens.frame.mode || ""
        growMs: Rules.motionMs("chartGrow", card.still)
        changeMs: card.screens.bodyMotionMs
        hoverMs: Rules.motionMs("chartHover", card.still)
    }

    // The statistics: as many columns as fit, else two; the last row is
    // filled up with empty cells so every row keeps equal columns.
    Item {
        objectName: "pickupsStats"
        width: parent.width
        height: statsGrid.implicitHeight + (bars.visible ? 16 : 0)
        Grid {
            id: statsGrid
            readonly property real cellWidth: (width - 12 * (columns - 1)) / columns
            y: bars.visible ? 16 : 0
            width: parent.width
            columns: CardRules.statsColumns(card.iphone, CardRules.statTileWidths(card.stats), width)
            columnSpacing: 12
            rowSpacing: 14
            Repeater {
                model: CardRules.statsCells(card.stats.length, statsGrid.columns)
                delegate: StatTile {
                    required property int index
                    width: statsGrid.cellWidth
                    stat: index < card.stats.length ? card.stats[index] : null
                    iphone: card.iphone
                    rollMs: card.screens.bodyMotionMs
                }
            }
        }
    }

    Label {
        objectName: "pickupsNote"
        visible: card.note !== null
        width: parent.width
        topPadding: 6
        text: visible ? card.note : ""
        size: 12
        color: Theme.tertiaryText
        wrapMode: Text.Wrap
    }

    // The first apps after a pickup.
    Column {
        objectName: "firstApps"
        width: parent.width
        topPadding: 20
        Label {
            objectName: "firstLabel"
            width: parent.width
            text: card.p ? card.p.firstLabel : ""
            size: 17
            color: Theme.tertiaryText
            elide: Text.ElideRight
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Rules.minimumPixelSize(17, 0.8)
        }
        Item {
            width: parent.width
            height: 12
            Rectangle { y: 8; width: parent.width; height: 1; color: Theme.separatorColor }
        }
        Row {
            id: columnsRow
            readonly property int count: CardRules.firstColumns(card.iphone)
            width: parent.width
            spacing: 24
            Repeater {
                model: columnsRow.count
                delegate: Column {
                    id: firstColumn
                    required property int index
                    width: (columnsRow.width - 24 * (columnsRow.count - 1)) / columnsRow.count
                    // Rows are identified by position: another app at a
                    // position fades to its icon and name.
                    Repeater {
                        model: PositionalModel { items: card.p ? CardRules.firstColumn(card.p.first, firstColumn.index, card.iphone) : [] }
                        delegate: FirstRow {
                            required property var item
                            width: parent.width
                            row: item.row
                            place: item
                            tint: card.tint
                            iphone: card.iphone
                            environment: card.screens.dashEnv
                            motionMs: card.screens.bodyMotionMs
                            onToggled: (appKey) => card.screens.send({ "TogglePickupApp": appKey })
                        }
                    }
                }
            }
        }
        Label {
            objectName: "firstEmpty"
            visible: card.p !== null && card.p.empty !== null
            width: parent.width
            text: visible ? card.p.empty : ""
            size: 12
            color: Theme.tertiaryText
            wrapMode: Text.Wrap
        }
    }
}
