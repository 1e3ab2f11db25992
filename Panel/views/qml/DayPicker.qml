// The day picker: a month calendar (260 wide, padding 10) offering the days
// from the first recorded day to today, starting on the shown anchor.
import QtQuick
import QtQuick.Controls.Basic as C
import QtQuick.Layouts
import Dwellbook.Panel

Item {
    id: picker
    required property Screens screens
    readonly property var range: screens.dayRange()
    property int year: range.selected.year
    property int month: range.selected.month
    signal picked(int year, int month, int day)


    implicitWidth: 260 + 20
    implicitHeight: column.implicitHeight + 20

    ColumnLayout {
        id: column
        x: 10
        y: 10
        width: 260
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            PlainButton {
                objectName: "previousMonth"
                accessibleName: "previous month"
                enabledButton: picker.screens.monthHasDays(picker.year, picker.month - 1)
                implicitWidth: 24; implicitHeight: 24
                onClicked: { if (picker.month === 0) { picker.month = 11; picker.year-- } else picker.month-- }
                Symbol { anchors.centerIn: parent; name: "chevron.left"; size: 18; color: parent.enabledButton ? Theme.accentBlue : Theme.tertiaryText }
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                size: 14
                font.weight: Font.DemiBold
                text: Qt.locale("en_US").standaloneMonthName(picker.month) + " " + picker.year
            }
            PlainButton {
                objectName: "nextMonth"
                accessibleName: "next month"
                enabledButton: picker.screens.monthHasDays(picker.year, picker.month + 1)
                implicitWidth: 24; implicitHeight: 24
                onClicked: { if (picker.month === 11) { picker.month = 0; picker.year++ } else picker.month++ }
                Symbol { anchors.centerIn: parent; name: "chevron.right"; size: 18; color: parent.enabledButton ? Theme.accentBlue : Theme.tertiaryText }
            }
        }
        C.DayOfWeekRow {
            Layout.fillWidth: true
            locale: Qt.locale("en_US")
            delegate: Label { text: shortName; size: 11; color: Theme.tertiaryText; horizontalAlignment: Text.AlignHCenter; required property string shortName }
        }
        C.MonthGrid {
            id: grid
            objectName: "monthGrid"
            Layout.fillWidth: true
            locale: Qt.locale("en_US")
            year: picker.year
            month: picker.month
            delegate: PlainButton {
                id: dayCell
                required property var model
                readonly property bool inMonth: model.month === grid.month
                readonly property bool selectable: inMonth && picker.screens.daySelectable(model.year, model.month, model.day)
                readonly property bool selected: model.year === picker.range.selected.year && model.month === picker.range.selected.month
                                                 && model.day === picker.range.selected.day
                objectName: inMonth ? "day_" + model.day : ""
                enabledButton: selectable
                accessibleName: model.day
                implicitWidth: 32
                implicitHeight: 28
                onClicked: picker.picked(model.year, model.month, model.day)
                Rectangle {
                    anchors.centerIn: parent
                    width: 26; height: 26; radius: 13
                    color: dayCell.selected ? Theme.accentBlue : "transparent"
                }
                Label {
                    anchors.centerIn: parent
                    text: dayCell.model.day
                    size: 13
                    opacity: dayCell.inMonth ? 1 : 0
                    color: dayCell.selected ? "white" : dayCell.selectable ? Theme.primaryText : Theme.tertiaryText
                }
            }
        }
    }
}
