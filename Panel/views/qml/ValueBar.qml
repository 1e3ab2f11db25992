// An 18-high bar: a capsule 6 high of max(5, (W - reserve) × fraction) and,
// a gap after it, the value view.
import QtQuick
import Dwellbook.Panel

Item {
    id: bar
    property real fraction: 0
    property color color: Theme.accentBlue
    property real reserve: 0
    default property alias value: valueHolder.data

    implicitHeight: 18
    Rectangle {
        id: capsule
        objectName: "valueBarCapsule"
        anchors.verticalCenter: parent.verticalCenter
        height: 6
        radius: 3
        width: Rules.valueBarWidth(bar.fraction, bar.width, bar.reserve)
        color: bar.color
    }
    Item {
        id: valueHolder
        x: capsule.width + Rules.valueBarGap()
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
