// A tooltip in the panel's colours: the card's ground, the primary text and
// a separator outline, light or dark with the panel (the controls' own
// tooltip stays light).
import QtQuick
import QtQuick.Controls.Basic as C
import Dwellbook.Panel

C.ToolTip {
    palette.toolTipBase: Theme.cardBackground
    palette.toolTipText: Theme.primaryText
    palette.dark: Theme.separatorColor
}
