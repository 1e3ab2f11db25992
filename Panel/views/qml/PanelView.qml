// The panel window's whole content: a spinner until the first view model,
// then the setup screen or the dashboard, with the preparing sheet laid over
// either while the view model says so. Starts the core once and reports
// whether a window of the application is active.
import QtQuick
import QtQuick.Controls.Basic as C
import Dwellbook.Panel

Rectangle {
    id: root
    required property Screens screens
    readonly property string screen: screens.screen
    readonly property bool preparing: screens.preparing !== null && screens.preparing !== undefined

    objectName: "panelView"
    color: Theme.panelBackground
    Component.onCompleted: screens.start()

    C.BusyIndicator {
        objectName: "spinner"
        anchors.centerIn: parent
        visible: root.screen === "spinner"
        running: visible
    }
    Loader {
        objectName: "setupLoader"
        anchors.fill: parent
        active: root.screen === "setup"
        sourceComponent: SetupView { screens: root.screens }
    }
    Loader {
        objectName: "dashboardLoader"
        anchors.fill: parent
        active: root.screen === "dashboard"
        sourceComponent: DashboardView { screens: root.screens }
    }
    Loader {
        id: sheet
        objectName: "preparingLoader"
        anchors.fill: parent
        active: root.preparing || opacity > 0
        opacity: root.preparing ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Rules.motionMs("rootFade", root.screens.env.still); easing.type: Easing.OutQuad } }
        sourceComponent: PreparingView { screens: root.screens }
    }
    Connections {
        target: Qt.application
        function onStateChanged() { root.screens.setFocused(Qt.application.state === Qt.ApplicationActive) }
    }
}
