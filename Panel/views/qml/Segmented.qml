// The panel's picker of a small set of values: capsule options on a capsule
// track; the selected one sits on a raised capsule that glides to a newly
// picked option. It keeps no value: a press on another option reports it
// through `picked`, and the caller redraws it with the new value.
import QtQuick
import Dwellbook.Panel

Rectangle {
    id: control
    property string value
    property var options: []        // [{value, label}]
    property bool fill: false
    property int glideMs: 0
    signal picked(string value)

    property var measured: []       // the labels' natural widths
    readonly property var layout: Rules.segmented(measured, fill, fill ? width : 0)
    readonly property int selectedIndex: Rules.segmentedIndex(options, value)
    readonly property var thumbPlace: Rules.segmentPlace(layout, selectedIndex)
    function labelWidths() {
        let out = []
        for (let i = 0; i < repeater.count; ++i) { const item = repeater.itemAt(i); out.push(item ? item.labelWidth : 0) }
        return out
    }

    // The natural width (labels and paddings); a filling control is given
    // its width by its row.
    implicitWidth: Rules.segmented(measured, false, 0).width
    implicitHeight: 30 + 6
    radius: height / 2
    color: Theme.controlTrack
    border.color: Qt.rgba(Theme.separatorColor.r, Theme.separatorColor.g, Theme.separatorColor.b, 0.6)
    border.width: 0.5

    Rectangle {
        id: thumb
        objectName: "segmentedThumb"
        visible: control.thumbPlace.shown
        x: control.thumbPlace.x
        y: 3
        width: control.thumbPlace.width
        height: control.height - 6
        radius: height / 2
        color: Theme.controlThumb
        Behavior on x { NumberAnimation { duration: control.glideMs; easing.type: Easing.OutCubic } }
        Behavior on width { NumberAnimation { duration: control.glideMs; easing.type: Easing.OutCubic } }
        Rectangle { z: -1; anchors.fill: parent; anchors.topMargin: 1; anchors.bottomMargin: -1; radius: parent.radius; color: Qt.rgba(0, 0, 0, 0.18) }
    }

    Repeater {
        id: repeater
        model: control.options
        delegate: PlainButton {
            required property var modelData
            required property int index
            readonly property var place: Rules.segmentPlace(control.layout, index)
            readonly property var look: Rules.segmentLook(index, control.selectedIndex)
            readonly property real labelWidth: label.implicitWidth
            onLabelWidthChanged: control.measure()
            Component.onCompleted: control.measure()
            objectName: "option_" + modelData.value
            accessibleName: modelData.label
            x: place.x
            y: 3
            width: place.width
            height: control.height - 6
            onClicked: if (Rules.picks(control.value, modelData.value)) control.picked(modelData.value)
            Accessible.checkable: true
            Accessible.checked: look.selected
            Label {
                id: label
                anchors.centerIn: parent
                text: modelData.label
                size: 14
                font.weight: look.weight
            }
        }
    }
    function measure() { measured = labelWidths() }
}
