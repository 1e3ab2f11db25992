// A figure whose characters roll upward when they change: one cell per
// character counted from the end (Rules.rollingCells), so the last digit
// keeps its cell when digits come or go at the front and only the cells
// whose character changed roll: the old character leaves through the top,
// fading, while the new one comes in from the bottom. One accessible
// element named by the whole text. A roll takes the `duration` set when the
// text changed, so a later change of the duration never stops it halfway.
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
    // The cells of the text shown, from its last character: {id, character,
    // previous, changed}, set at once for each new text.
    property var cells: []

    spacing: 0
    baselineOffset: metric.baselineOffset
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    Component.onCompleted: { shownText = text; cells = Rules.rollingCells(text, text).reverse() }
    onTextChanged: { cells = Rules.rollingCells(text, shownText).reverse(); shownText = text }

    // Measures the baseline of the figure's font (not laid out).
    Label { id: metric; visible: false; text: "0"; size: rolling.size; font.weight: rolling.weight }
    // Cells in slot order from the last character, laid out from the right:
    // a cell stays while its slot does, so a new figure only updates the
    // cells it changes and adds or drops cells at the front.
    layoutDirection: Qt.RightToLeft
    Repeater {
        model: PositionalModel { items: rolling.cells }
        delegate: Item {
            id: cell
            required property var item
            // 0 when a roll starts, 1 once the new character stands.
            property real progress: 1
            property int rollMs: 0
            objectName: "rollingCell"
            width: glyph.implicitWidth
            height: glyph.implicitHeight
            clip: progress < 1
            Label {
                id: leaving
                visible: cell.progress < 1
                y: -cell.progress * cell.height
                opacity: 1 - cell.progress
                text: visible ? cell.item.previous : ""
                size: rolling.size
                font.weight: rolling.weight
                font.letterSpacing: rolling.tracking
                color: rolling.color
                Accessible.ignored: true
            }
            Label {
                id: glyph
                y: (1 - cell.progress) * cell.height
                opacity: cell.progress
                text: cell.item.character
                size: rolling.size
                font.weight: rolling.weight
                font.letterSpacing: rolling.tracking
                color: rolling.color
                Accessible.ignored: true
            }
            NumberAnimation { id: roll; target: cell; property: "progress"; from: 0; to: 1; duration: cell.rollMs }
            // The duration is taken when the roll starts, so a later change
            // of it never stops a roll halfway.
            function rollIfChanged() {
                if (!item.changed || rolling.duration <= 0) return
                rollMs = rolling.duration
                roll.restart()
            }
            Component.onCompleted: rollIfChanged()
            onItemChanged: rollIfChanged()
        }
    }
}
