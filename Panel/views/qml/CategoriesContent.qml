// The categories screen laid out whole inside the dashboard column.
import QtQuick
import Dwellbook.Panel

CategoriesList {
    scrolls: false
    showsPanelHeader: false
    // Laid out whole: as high as its content, every row created.
    implicitHeight: contentHeight
    height: contentHeight
}
