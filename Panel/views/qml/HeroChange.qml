// The change line of the narrow hero: an up or down arrow and the longest
// wording of the comparison that fits the width offered.
import QtQuick
import Dwellbook.Panel

Item {
    id: change
    // {shown, arrow, wordings: [full, shorter, first word]}; blank wordings
    // while no change shows.
    property var wording
    property real size: 12

    TextMetrics { id: m0; font: shown.font; text: change.wording.wordings[0] }
    TextMetrics { id: m1; font: shown.font; text: change.wording.wordings[1] }
    TextMetrics { id: m2; font: shown.font; text: change.wording.wordings[2] }
    readonly property real arrowRoom: Rules.heroChangeArrowRoom(wording.shown, arrow.implicitWidth)

    implicitWidth: arrowRoom + m0.advanceWidth
    implicitHeight: shown.implicitHeight

    Symbol {
        id: arrow
        visible: change.wording.shown
        name: change.wording.arrow
        size: change.size + 2
        color: Theme.tertiaryText
        anchors.verticalCenter: shown.verticalCenter
    }
    Label {
        id: shown
        objectName: "heroChangeText"
        x: change.arrowRoom
        width: change.width - change.arrowRoom
        visible: change.wording.shown
        text: Rules.heroChangeText(change.wording.wordings, [m0.advanceWidth, m1.advanceWidth, m2.advanceWidth],
                                   change.width - change.arrowRoom)
        size: change.size
        color: Theme.secondaryText
        elide: Text.ElideRight
    }
}
