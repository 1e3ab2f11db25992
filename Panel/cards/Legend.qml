// The chart's legend: each series in its colour with its total. A wrapping
// flow on the Mac look; on the iPhone look the first arrangement of lines
// that fits the width, with short values.
import QtQuick
import Dwellbook.Panel
import Dwellbook.Cards

Item {
    id: legend
    property var items: []
    property bool iphone: false
    property int rollMs: 0
    property int fadeMs: 0
    readonly property var layout: CardRules.legendLayout(items, iphone, width)
    readonly property int arrangement: layout.arrangement

    implicitHeight: 12 + looks.implicitHeight

    // The look's own arrangement; the other one is hidden and takes no room.
    Column {
        id: looks
        y: 12
        width: legend.width
        FlowLayout {
            id: flow
            visible: !legend.iphone
            width: legend.width
            spacing: 22
            lineSpacing: 8
            justify: false
            // Entries are identified by position: a series changed in place
            // cross-fades its name and rolls its value.
            Repeater {
                model: PositionalModel { items: legend.layout.flowItems }
                delegate: LegendEntry {
                    required item
                    iphone: false
                    rollMs: legend.rollMs
                    fadeMs: legend.fadeMs
                }
            }
        }

        Column {
            id: phone
            visible: legend.iphone
            width: legend.width
            spacing: 10
            Repeater {
                model: legend.layout.lines
                delegate: Row {
                    id: line
                    required property var modelData
                    spacing: 16
                    Repeater {
                        model: line.modelData.entries
                        delegate: LegendEntry {
                            required property var modelData
                            required property int index
                            item: legend.items[modelData]
                            iphone: true
                            rollMs: legend.rollMs
                            fadeMs: legend.fadeMs
                            width: CardRules.legendEntryWidth(line.modelData, index, implicitWidth)
                            clip: line.modelData.clips
                        }
                    }
                }
            }
        }
    }
}
