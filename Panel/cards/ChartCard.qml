// The summary card's chart block: the period's usage chart and its legend.
// A click on a bar sends {"BarClicked": index}.
import QtQuick
import Dwellbook.Panel
import Dwellbook.Cards

Column {
    id: card
    required property Screens screens
    // The chart and the legend drawn; the period pane freezes them in the
    // stack it moves out.
    property var chart: screens.chart
    property var legend: screens.legend
    readonly property bool still: screens.dashEnv.still

    objectName: "chartCard"
    spacing: 0
    topPadding: 8

    UsageChart {
        id: chart
        objectName: "usageChart"
        width: card.width
        height: implicitHeight
        z: 1  // its tip stands over the legend
        environment: card.screens.dashEnv
        chart: card.chart
        growMs: Rules.motionMs("chartGrow", card.still)
        changeMs: card.screens.bodyMotionMs
        hoverMs: Rules.motionMs("chartHover", card.still)
        Accessible.role: Accessible.Chart
        Accessible.name: aria
        onBarClicked: (index) => card.screens.send({ "BarClicked": index })
    }
    Legend {
        objectName: "legend"
        width: card.width
        items: card.legend || []
        iphone: card.screens.iphone
        rollMs: card.screens.bodyMotionMs
        fadeMs: card.screens.bodyMotionMs
    }
}
