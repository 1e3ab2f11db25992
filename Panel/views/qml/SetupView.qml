// The setup screen as a scrolling page.
import QtQuick
import QtQuick.Controls.Basic as C
import Dwellbook.Panel

Flickable {
    id: page
    required property Screens screens
    objectName: "setupView"
    contentHeight: content.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    C.ScrollBar.vertical: C.ScrollBar { policy: C.ScrollBar.AsNeeded }
    SetupContent { id: content; screens: page.screens; width: page.width; showsHeader: true }
}
