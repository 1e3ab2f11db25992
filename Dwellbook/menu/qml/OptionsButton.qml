// The panel's options button: the "ellipsis" symbol in its rounded frame,
// tooltip "Options"; a press opens the options menu below it, one row per
// item of `options` (the application's OptionsMenu), as wide as its widest
// row within the window; the menu and the tooltip in the panel's colours.
import QtQuick
import QtQuick.Controls.Basic as C
import QtQml.Models
import Dwellbook.Menu

C.AbstractButton {
    id: button
    required property OptionsMenu options
    readonly property alias menu: popup

    implicitWidth: OptionsButtonLook.width
    implicitHeight: OptionsButtonLook.height
    hoverEnabled: true
    Accessible.name: OptionsButtonLook.tooltip
    onClicked: {
        button.options.refresh()
        popup.popup(button, 0, button.height)
    }

    background: Rectangle {
        radius: OptionsButtonLook.radius
        color: OptionsButtonLook.background
    }
    contentItem: Text {
        text: OptionsButtonLook.glyph
        font: OptionsButtonLook.font
        color: OptionsButtonLook.glyphColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }

    C.ToolTip {
        objectName: "optionsTip"
        visible: button.hovered && !popup.visible
        text: OptionsButtonLook.tooltip
        palette.toolTipBase: OptionsButtonLook.menuBackground
        palette.toolTipText: OptionsButtonLook.menuText
        palette.dark: OptionsButtonLook.menuLine
    }

    C.Menu {
        id: popup
        objectName: "optionsMenu"
        palette.window: OptionsButtonLook.menuBackground
        palette.windowText: OptionsButtonLook.menuText
        palette.light: OptionsButtonLook.menuHighlight
        palette.midlight: OptionsButtonLook.menuLine
        palette.mid: OptionsButtonLook.menuLine
        palette.dark: OptionsButtonLook.menuLine
        onAboutToShow: width = OptionsButtonLook.menuWidth(popup, button.Window.width)
    }
    // The status line may grow while the menu is open.
    Connections {
        target: button.options
        function onStatusLineChanged() { popup.width = OptionsButtonLook.menuWidth(popup, button.Window.width) }
    }
    // Rows come and go with the model (the hint); an Instantiator places
    // each where the model has it.
    Instantiator {
        model: button.options
        delegate: OptionsMenuRow { options: button.options }
        onObjectAdded: (index, object) => popup.insertItem(index, object)
        onObjectRemoved: (index, object) => popup.takeItem(index)
    }
}
