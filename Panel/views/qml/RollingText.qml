// A figure whose characters roll upward when they change: one cell per
// character counted from the end (Rules.rollingCells), so the last digit
// keeps its cell when digits come or go at the front and only the cells
// whose character changed roll. One accessible element named by the whole
// text.
import QtQuick
import Dwellbook.Panel

Row {
    id: rolling
    property string text
    property real size: 44
    property int weight: Font.Medium
    property real tracking: 0
    property color color: Theme.primaryText
    property int duration: 0
    property string shownText
    property string previousText

    spacing: 0
    baselineOffset: metric.baselineOffset
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    Component.onCompleted: { shownText = text; previousText = text }
    onTextChanged: { previousText = shownText; shownText = text }

    // Measures the baseline of the figure's font (not laid out).
    Label { id: metric; visible: false; text: "0"; size: rolling.size; font.weight: rolling.weight }
    Repeater {
        model: Rules.rollingCells(rolling.shownText, rolling.previousText)
        delegate: Item {
            required property var modelData
            width: glyph.implicitWidth
            height: glyph.implicitHeight
            clip: roll.running
            Label {
                id: glyph
                text: modelData.character
                size: rolling.size
                font.weight: rolling.weight
                font.letterSpacing: rolling.tracking
                color: rolling.color
                Accessible.ignored: true
            }
            ParallelAnimation {
                id: roll
                running: rolling.duration > 0 && modelData.changed
                NumberAnimation { target: glyph; property: "y"; from: glyph.implicitHeight; to: 0; duration: rolling.duration }
                NumberAnimation { target: glyph; property: "opacity"; from: 0; to: 1; duration: rolling.duration }
            }
        }
    }
}
