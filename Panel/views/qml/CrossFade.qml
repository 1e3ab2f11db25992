// Shows `text`; when the text changes while `duration` is above 0 the old
// text fades out while the new one fades in, both placed at the top left.
import QtQuick

Item {
    id: fade
    property string text
    property int duration: 0
    property alias size: current.size
    property alias color: current.color
    property alias weight: current.font.weight
    property string shownText
    baselineOffset: current.baselineOffset
    implicitWidth: current.implicitWidth
    implicitHeight: current.implicitHeight

    Label { id: previous; size: current.size; color: current.color; font.weight: current.font.weight; opacity: 0 }
    Label { id: current; text: fade.shownText }
    Component.onCompleted: shownText = text
    onTextChanged: {
        previous.text = shownText
        shownText = text
        if (duration > 0) { outAnim.restart(); inAnim.restart() }
    }
    NumberAnimation { id: inAnim; target: current; property: "opacity"; from: 0; to: 1; duration: fade.duration }
    NumberAnimation { id: outAnim; target: previous; property: "opacity"; from: 1; to: 0; duration: fade.duration }
}
