// A one-line text that counts to its next text: when `text` changes while
// `duration` is above 0, the old text leaves upward, fading out, while the
// new one comes in from below, fading in, inside the text's own box. The
// text keeps its fitting on the way (it shrinks, then is cut, as told).
// Without a duration the new text shows at once.
import QtQuick
import Dwellbook.Panel

Item {
    id: counting
    property string text
    property int duration: 0
    property alias size: current.size
    property alias color: current.color
    property alias weight: current.font.weight
    property alias horizontalAlignment: current.horizontalAlignment
    property alias verticalAlignment: current.verticalAlignment
    property alias elide: current.elide
    property alias fontSizeMode: current.fontSizeMode
    property alias minimumPixelSize: current.minimumPixelSize
    property string shownText
    // The old text is on its way out.
    readonly property bool moving: count.running

    implicitWidth: current.implicitWidth
    implicitHeight: current.implicitHeight
    baselineOffset: current.baselineOffset
    clip: count.running
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Label {
        id: previous
        visible: count.running
        width: counting.width
        height: counting.height
        size: current.size
        color: current.color
        font.weight: current.font.weight
        horizontalAlignment: current.horizontalAlignment
        verticalAlignment: current.verticalAlignment
        elide: current.elide
        fontSizeMode: current.fontSizeMode
        minimumPixelSize: current.minimumPixelSize
        Accessible.ignored: true
    }
    Label {
        id: current
        width: counting.width
        height: counting.height
        text: counting.shownText
        Accessible.ignored: true
    }
    Component.onCompleted: shownText = text
    onTextChanged: {
        previous.text = shownText
        shownText = text
        if (duration <= 0) return
        count.stop()
        for (let i = 0; i < count.animations.length; ++i) count.animations[i].duration = duration
        count.start()
    }
    ParallelAnimation {
        id: count
        NumberAnimation { target: current; property: "y"; from: counting.height; to: 0 }
        NumberAnimation { target: current; property: "opacity"; from: 0; to: 1 }
        NumberAnimation { target: previous; property: "y"; from: 0; to: -counting.height }
        NumberAnimation { target: previous; property: "opacity"; from: 1; to: 0 }
    }
}
