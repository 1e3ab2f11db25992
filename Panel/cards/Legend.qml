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
    readonly property var widths: iphone ? CardRules.legendEntryWidths(items, true) : []
    readonly property int arrangement: iphone ? CardRules.legendArrangement(widths, width) : 1
    readonly property var lines: iphone ? CardRules.legendLines(arrangement, items.length) : []

    implicitHeight: 12 + (iphone ? phone.implicitHeight : flow.implicitHeight)

    FlowLayout {
        id: flow
        visible: !legend.iphone
        y: 12
        width: legend.width
        spacing: 22
        lineSpacing: 8
        justify: false
        // Entries are identified by position: a series changed in place
        // cross-fades its name and rolls its value.
        Repeater {
            model: PositionalModel { items: legend.iphone ? [] : legend.items }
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
        y: 12
        width: legend.width
        spacing: 10
        Repeater {
            model: legend.lines
            delegate: Row {
                id: line
                required property var modelData
                readonly property var shrunk: legend.arrangement === 5
                    ? CardRules.shrunkWidths(modelData.map(i => legend.widths[i]), legend.width) : null
                spacing: 16
                Repeater {
                    model: line.modelData
                    delegate: LegendEntry {
                        required property var modelData
                        required property int index
                        item: legend.items[modelData]
                        iphone: true
                        rollMs: legend.rollMs
                        fadeMs: legend.fadeMs
                        width: line.shrunk ? line.shrunk[index] : implicitWidth
                        clip: line.shrunk !== null
                    }
                }
            }
        }
    }
}
