// A text of the panel: the pinned family, sizes in points, one line unless
// told otherwise.
import QtQuick
import Dwellbook.Panel

Text {
    property real size: 17
    font.family: Theme.fontFamily
    font.pixelSize: size
    color: Theme.primaryText
    textFormat: Text.PlainText
}
