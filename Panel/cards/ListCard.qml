// The most-used card's content: the list's note or its filter (with the
// button that clears it), one row per app or category, the show-all button
// and the empty text.
import QtQuick
import Dwellbook.Panel
import Dwellbook.Cards

Column {
    id: card
    required property Screens screens
    readonly property var list: screens.list
    readonly property var header: CardRules.listHeader(list)
    readonly property bool iphone: screens.iphone
    // Every row's bar keeps the same room for its duration, so the bars
    // keep their proportions and the longest duration fits.
    readonly property real durationReserve: CardRules.durationReserve(list, Rules.valueBarGap())
    // Rows change under the body's spring.
    readonly property int motionMs: screens.bodyMotionMs

    objectName: "listCard"
    spacing: 0

    Item {
        objectName: "listHeader"
        visible: card.header.shown
        width: card.width
        height: headerRow.implicitHeight + 4
        Row {
            id: headerRow
            spacing: 6
            Label {
                objectName: "listHeaderText"
                anchors.verticalCenter: parent.verticalCenter
                text: card.header.text
                size: 14
                color: Theme.secondaryText
            }
            PlainButton {
                objectName: "clearFilter"
                visible: card.header.filtered
                anchors.verticalCenter: parent.verticalCenter
                accessibleName: clearLabel.text
                onClicked: card.screens.send("ClearHour")
                Label { id: clearLabel; text: card.screens.body.clearFilter || ""; size: 14; color: Theme.accentBlue }
            }
        }
    }
    // Rows are identified by position: a row whose app changes fades to
    // the new icon and name, and its duration rolls.
    Repeater {
        model: PositionalModel { items: card.list ? card.list.rows : [] }
        delegate: AppRow {
            required property var item
            required property int index
            width: card.width
            row: item
            place: CardRules.listRow(item, index, card.list ? card.list.rows.length : 0, card.header.shown)
            iphone: card.iphone
            durationReserve: card.durationReserve
            environment: card.screens.dashEnv
            motionMs: card.motionMs
        }
    }
    Item {
        visible: card.list !== null && card.list.more !== null
        width: card.width
        height: moreButton.implicitHeight + 12
        PlainButton {
            id: moreButton
            objectName: "listMore"
            y: 12
            accessibleName: moreLabel.text
            onClicked: card.screens.send("ToggleShowAll")
            Label { id: moreLabel; text: card.list && card.list.more !== null ? card.list.more : ""; color: Theme.accentBlue }
        }
    }
    Label {
        objectName: "listEmpty"
        visible: card.list !== null && card.list.empty !== null
        width: card.width
        topPadding: 12
        bottomPadding: 12
        text: visible ? card.list.empty : ""
        size: 12
        color: Theme.tertiaryText
        wrapMode: Text.Wrap
    }
}
