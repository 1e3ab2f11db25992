// The copy-as-JSON button a host may place anywhere: the copy button's
// label, disabled while the view model says so, the copy hint as tooltip;
// not drawn without a view model or on the setup screen.
import QtQuick
import Dwellbook.Panel

PlainButton {
    id: button
    required property Screens screens
    readonly property var c: screens.copyButton
    objectName: "copyExportButton"
    visible: c.shown === true
    enabledButton: c.shown === true && c.disabled !== true
    opacity: enabledButton ? 1 : 0.6
    accessibleName: c.label || ""
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    onClicked: screens.copyJson()
    PanelToolTip {
        visible: hover.hovered && (button.c.hint || "") !== ""
        text: button.c.hint || ""
    }
    HoverHandler { id: hover }
    PlainButtonLabel { id: label; text: button.c.label || "" }
}
