// One row of the options menu: a button, a switch (checkable), a divider
// line or a line of text, as the model's roles say. Its title shows as
// written (a plain text: "&" is no mnemonic); rows are as tall as their
// text and padding, not the style's 40, so the whole menu fits the smallest
// window.
import QtQuick
import QtQuick.Controls.Basic as C
import Dwellbook.Menu

C.MenuItem {
    id: row
    required property int index
    required property string title
    required property bool switchedOn
    required checkable
    required property bool actionable
    required property bool separator
    required property string checkMark
    property OptionsMenu options

    Accessible.name: title
    checked: switchedOn
    enabled: actionable
    // A line to read (the status line, the hint) is dimmer than a button.
    // Set here: a row the Instantiator inserts takes the menu's colours
    // but not its disabled ones.
    palette.disabled.windowText: OptionsButtonLook.menuDimText
    height: options.rowHeight(index, implicitContentHeight, topPadding, bottomPadding)
    // The model runs buttons only; a switch reports through onToggled.
    onTriggered: options.trigger(index)
    // A click flips `checked` itself: report the user's choice, then follow
    // the model again.
    onToggled: {
        options.setChecked(index, checked)
        checked = Qt.binding(() => row.switchedOn)
    }

    contentItem: Text {
        leftPadding: row.options.titleInset(row.checkable, row.indicator.width, row.spacing)
        text: row.title
        textFormat: Text.PlainText
        font: row.font
        color: row.palette.windowText
        verticalAlignment: Text.AlignVCenter
    }

    // A plain check mark: the style's own is an image, whose texture the
    // software renderer keeps after the window is gone.
    indicator: Text {
        x: row.leftPadding
        width: 20
        height: row.height
        visible: row.checkable
        text: row.checkMark
        color: row.palette.windowText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    Rectangle {
        visible: row.separator
        x: 8
        width: row.width - 16
        height: 1
        anchors.verticalCenter: parent.verticalCenter
        color: row.palette.mid
    }
}
