// A 1-point separator line, indented by `inset` on the leading side.
import QtQuick
import Dwellbook.Panel

Item {
    property real inset: 0
    implicitHeight: 1
    Rectangle { x: parent.inset; width: parent.width - parent.inset; height: 1; color: Theme.separatorColor }
}
