// A named symbol ("chevron.left") drawn from the panel's icon font. Its
// font is set whole: a caller that set one of its parts (font.bold) would
// replace the icon font with the application's, so weight is a property.
import QtQuick
import Dwellbook.Panel

Text {
    property string name
    property real size: 14
    property bool bold: false
    text: Theme.glyph(name)
    font: Theme.symbolFont(size, bold)
    color: Theme.tertiaryText
    textFormat: Text.PlainText
    Accessible.ignored: true
}
