// Content keyed by a text: `delegate` made for `value` (it declares
// `required property var value` and gets it once, when it is made). When
// `key` changes while `duration` is above 0, the content made for the old
// value fades out while the content made for the new one fades in, both at
// the top left; without a duration the content is replaced at once. A new
// `value` under the same key reaches the content shown. The content lays
// itself out in the fade's width (a name that shrinks or is cut keeps doing
// so through the fade), and the fade takes the content's ideal size.
import QtQuick

Item {
    id: fade
    property string key
    property var value: key
    property Component delegate
    property int duration: 0
    // The content made for the current key.
    property Item shown: null
    property string shownKey

    implicitWidth: shown ? shown.implicitWidth : 0
    implicitHeight: shown ? shown.implicitHeight : 0
    baselineOffset: shown ? shown.baselineOffset : 0

    function make() {
        return delegate ? delegate.createObject(fade, { value: fade.value }) : null
    }
    // Runs once the key and the value of one change have both arrived,
    // whichever order their bindings took.
    function sync() {
        if (shownKey === key) {
            if (shown) shown.value = value
            return
        }
        const old = shown
        shownKey = key
        shown = make()
        if (!old) return
        if (duration > 0 && shown) {
            leaving.createObject(fade, { target: old, duration: duration })
            entering.createObject(fade, { target: shown, duration: duration })
        } else {
            old.destroy()
        }
    }
    Component.onCompleted: { shownKey = key; shown = make() }
    onKeyChanged: Qt.callLater(sync)
    onValueChanged: Qt.callLater(sync)
    onDelegateChanged: if (shown) { shown.destroy(); shown = make() }

    Component {
        id: leaving
        NumberAnimation {
            property: "opacity"
            to: 0
            running: true
            onFinished: { target.destroy(); destroy() }
        }
    }
    Component {
        id: entering
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            running: true
            onFinished: destroy()
        }
    }
}
