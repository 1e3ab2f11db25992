// The change line of the narrow hero: an up or down arrow and the longest
// wording of the comparison that fits the width offered.
import QtQuick
import Dwellbook.Panel

Item {
    id: change
    property var wording: null   // {up, wordings: [full, shorter, first word]} or null
    property real size: 12
    readonly property var candidates: wording ? wording.wordings : [" "]

    TextMetrics { id: m0; font: shown.font; text: change.candidates[0] }
    TextMetrics { id: m1; font: shown.font; text: change.candidates.length > 1 ? change.candidates[1] : "" }
    TextMetrics { id: m2; font: shown.font; text: change.candidates.length > 2 ? change.candidates[2] : "" }
    readonly property real arrowRoom: wording ? arrow.implicitWidth + 3 : 0
    readonly property int choice: wording ? Rules.fitFirst([m0.advanceWidth, m1.advanceWidth, m2.advanceWidth], width - arrowRoom) : 0

    implicitWidth: arrowRoom + m0.advanceWidth
    implicitHeight: shown.implicitHeight

    Symbol {
        id: arrow
        visible: change.wording !== null
        name: change.wording && change.wording.up ? "arrow.up.circle.fill" : "arrow.down.circle.fill"
        size: change.size + 2
        color: Theme.tertiaryText
        anchors.verticalCenter: shown.verticalCenter
    }
    Label {
        id: shown
        objectName: "heroChangeText"
        x: change.arrowRoom
        width: change.width - change.arrowRoom
        visible: change.wording !== null
        text: change.candidates[Math.max(0, change.choice)]
        size: change.size
        color: Theme.secondaryText
        elide: Text.ElideRight
    }
}
