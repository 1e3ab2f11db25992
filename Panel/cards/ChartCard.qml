// The summary card's chart block: the period's usage chart and its legend.
// A click on a bar sends {"BarClicked": index}.
import QtQuick
import Dwellbook.Panel
import Dwellbook.Cards

Column {
    id: card
    required property Screens screens
    readonly property var dash: screens.vm && screens.vm.dash ? screens.vm.dash : null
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
        chart: card.dash ? card.dash.chart : null
        growMs: Rules.motionMs("chartGrow", card.still)
        changeMs: Rules.motionMs("body", card.still)
        hoverMs: Rules.motionMs("chartHover", card.still)
        Accessible.role: Accessible.Chart
        Accessible.name: aria
        onBarClicked: (index) => card.screens.send({ "BarClicked": index })
    }
    Legend {
        objectName: "legend"
        width: card.width
        items: card.dash ? card.dash.legend : []
        iphone: card.screens.iphone
        rollMs: Rules.motionMs("body", card.still)
        fadeMs: Rules.motionMs("crossFade", card.still)
    }
}
