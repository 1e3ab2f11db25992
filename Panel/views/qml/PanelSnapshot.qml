// The panel drawn still at a fixed width, for pictures: the setup screen or
// the dashboard of the current view model (nothing without one), charts at
// their final sizes, every event dropped.
import QtQuick
import Dwellbook.Panel

Rectangle {
    id: snapshot
    required property Screens screens
    objectName: "panelSnapshot"
    color: Theme.panelBackground
    implicitHeight: loader.item ? loader.item.implicitHeight : 0

    Loader {
        id: loader
        width: snapshot.width
        sourceComponent: snapshot.screens.screen === "setup" ? setupComponent
                       : snapshot.screens.screen === "dashboard" ? dashboardComponent : null
    }
    Component { id: setupComponent; SetupContent { screens: snapshot.screens; width: snapshot.width; showsHeader: true } }
    Component { id: dashboardComponent; DashboardContent { screens: snapshot.screens; width: snapshot.width; showsHeader: true } }
}
