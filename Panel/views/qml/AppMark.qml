// The application's icon, stretched to its frame: the window icon the
// application set, else a tile with the application's initial.
import QtQuick
import Dwellbook.Panel

Item {
    objectName: "appMark"
    AppMarkImage { anchors.fill: parent }
}
