// The dashboard as a scrolling page; while the categories screen is open the
// page is that screen's list, so its rows are created as they scroll in.
import QtQuick
import QtQuick.Controls.Basic as C
import Dwellbook.Panel

Item {
    id: view
    required property Screens screens
    objectName: "dashboardView"
    readonly property bool categories: screens.frame.showsCategories === true

    Flickable {
        id: page
        visible: !view.categories
        anchors.fill: parent
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        C.ScrollBar.vertical: C.ScrollBar { policy: C.ScrollBar.AsNeeded }
        DashboardContent { id: content; screens: view.screens; width: page.width; showsHeader: true; categoriesInline: false }
    }
    Loader {
        anchors.fill: parent
        active: view.categories
        sourceComponent: CategoriesList { screens: view.screens; scrolls: true; showsPanelHeader: true }
    }
}
