// One series of the legend: its name in its colour over its value.
import QtQuick
import Dwellbook.Panel
import Dwellbook.Cards

Column {
    id: entry
    property var item
    property bool iphone: false
    property int rollMs: 0
    property int fadeMs: 0

    objectName: "legendEntry"
    spacing: 1
    CrossFade {
        objectName: "legendName"
        key: entry.item ? entry.item.name : ""
        duration: entry.fadeMs
        delegate: Label {
            required property var value
            text: value
            size: 14
            font.weight: Font.Medium
            color: CardRules.seriesColor(entry.item ? entry.item.color : null, CardRules.dark)
        }
    }
    RollingText {
        objectName: "legendValue"
        text: entry.item ? CardRules.legendValue(entry.iphone, entry.item.value) : ""
        size: 14
        weight: Font.Normal
        color: Theme.primaryText
        duration: entry.rollMs
    }
}
