// The time-of-day card's content: the heat map, the show-all button and the
// parts of the day, one slice row each.
import QtQuick
import Dwellbook.Panel
import Dwellbook.Cards

Column {
    id: card
    required property Screens screens
    readonly property var dist: screens.dist
    readonly property bool still: screens.dashEnv.still
    readonly property bool iphone: screens.iphone

    objectName: "timeOfDayCard"
    spacing: 0

    HeatMap {
        id: heat
        objectName: "heatMapCard"
        width: card.width
        height: implicitHeight
        z: 1  // its tip stands over the slices
        environment: card.screens.dashEnv
        dist: card.dist
        changeMs: card.screens.bodyMotionMs
        hoverMs: Rules.motionMs("chartHover", card.still)
        // One accessible element per row, named by the row's label.
        Repeater {
            model: heat.rowPlaces
            delegate: Item {
                required property var modelData
                y: modelData.y
                width: heat.width
                height: modelData.height
                Accessible.role: Accessible.Row
                Accessible.name: modelData.label
            }
        }
    }
    Item {
        visible: card.dist !== null && card.dist.more !== null
        width: card.width
        height: moreButton.implicitHeight + 12
        PlainButton {
            id: moreButton
            objectName: "distMore"
            y: 12
            accessibleName: moreLabel.text
            onClicked: card.screens.send("ToggleDistAll")
            Label { id: moreLabel; text: card.dist && card.dist.more !== null ? card.dist.more : ""; color: Theme.accentBlue }
        }
    }
    Column {
        objectName: "slices"
        visible: card.dist !== null && card.dist.slices.length > 0
        width: card.width
        topPadding: 14
        // Slices are identified by position: a new top app fades in place.
        Repeater {
            model: PositionalModel { items: card.dist ? card.dist.slices : [] }
            delegate: SliceRow {
                required property var item
                required property int index
                width: card.width
                slice: item
                first: index === 0
                iphone: card.iphone
                environment: card.screens.dashEnv
                motionMs: card.screens.bodyMotionMs
                fillMs: Rules.motionMs("body", card.still)
            }
        }
    }
}
