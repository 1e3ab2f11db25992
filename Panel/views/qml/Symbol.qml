// A named symbol ("chevron.left") drawn from the panel's icon font.
import QtQuick
import Dwellbook.Panel

Text {
    property string name
    property real size: 14
    text: Theme.glyph(name)
    font: Theme.symbolFont(size)
    color: Theme.tertiaryText
    textFormat: Text.PlainText
    Accessible.ignored: true
}
