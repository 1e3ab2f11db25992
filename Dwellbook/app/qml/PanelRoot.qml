// The panel window's stand-in root: lays out the texts PanelRootModel
// decides. Nothing here computes or words anything.
import QtQuick

Rectangle {
    id: frame
    required property QtObject root

    color: root.background

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        spacing: 10

        Text {
            objectName: "title"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: frame.root.title
            color: frame.root.primaryText
            font.pixelSize: 22
            font.weight: Font.DemiBold
            wrapMode: Text.WordWrap
        }
        Text {
            objectName: "caption"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: frame.root.caption
            color: frame.root.secondaryText
            font.pixelSize: 14
            wrapMode: Text.WordWrap
        }
        Text {
            objectName: "headline"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            visible: frame.root.showsFigure
            text: frame.root.headline
            color: frame.root.secondaryText
            font.pixelSize: 14
        }
        Text {
            objectName: "figure"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            visible: frame.root.showsFigure
            text: frame.root.figure
            color: frame.root.primaryText
            font.pixelSize: 40
            font.weight: Font.Bold
        }
    }

    // Where the options button goes (placed from C++), top right.
    Item {
        objectName: "optionsSlot"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 12
        width: childrenRect.width
        height: childrenRect.height
    }
}
