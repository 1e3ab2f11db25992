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
    // The months before and after the shown one, and whether the range
    // reaches them.
    readonly property var previous: screens.monthStep(year, month, -1)
    readonly property var next: screens.monthStep(year, month, 1)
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
                enabledButton: picker.previous.enabled
                implicitWidth: 24; implicitHeight: 24
                onClicked: { picker.year = picker.previous.year; picker.month = picker.previous.month }
                Symbol { objectName: "monthArrow"; anchors.centerIn: parent; name: "chevron.left"; size: 18; color: Theme.named(picker.previous.color) }
            }
            Label {
                objectName: "monthTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                size: 14
                font.weight: Font.DemiBold
                text: picker.screens.monthTitle(picker.year, picker.month)
            }
            PlainButton {
                objectName: "nextMonth"
                accessibleName: "next month"
                enabledButton: picker.next.enabled
                implicitWidth: 24; implicitHeight: 24
                onClicked: { picker.year = picker.next.year; picker.month = picker.next.month }
                Symbol { objectName: "monthArrow"; anchors.centerIn: parent; name: "chevron.right"; size: 18; color: Theme.named(picker.next.color) }
            }
        }
        C.DayOfWeekRow {
            Layout.fillWidth: true
            locale: Qt.locale(picker.range.locale)
            delegate: Label { text: shortName; size: 11; color: Theme.tertiaryText; horizontalAlignment: Text.AlignHCenter; required property string shortName }
        }
        C.MonthGrid {
            id: grid
            objectName: "monthGrid"
            Layout.fillWidth: true
            locale: Qt.locale(picker.range.locale)
            year: picker.year
            month: picker.month
            delegate: PlainButton {
                id: dayCell
                required property var model
                readonly property var look: picker.screens.dayCell(model.year, model.month, model.day, grid.year, grid.month)
                objectName: look.name
                enabledButton: look.selectable
                accessibleName: model.day
                implicitWidth: 32
                implicitHeight: 28
                onClicked: picker.picked(model.year, model.month, model.day)
                Rectangle {
                    anchors.centerIn: parent
                    width: 26; height: 26; radius: 13
                    visible: dayCell.look.selected
                    color: Theme.accentBlue
                }
                Label {
                    anchors.centerIn: parent
                    text: dayCell.model.day
                    size: 13
                    opacity: dayCell.look.textOpacity
                    color: Theme.named(dayCell.look.textColor)
                }
            }
        }
    }
}
