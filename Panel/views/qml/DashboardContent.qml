// The dashboard column: the panel header, then either the categories screen
// or the controls row (device and period pickers, date navigation), the
// banner and the dashboard body (or the loading text). At most 720 wide,
// centred. Announces the look to the core each time it comes into view.
import QtQuick
import QtQuick.Layouts
import Dwellbook.Panel

Item {
    id: content
    required property Screens screens
    property bool showsHeader: true
    // While true the categories screen is laid out whole (a still picture);
    // the live panel scrolls it as a list of its own (CategoriesPage).
    property bool categoriesInline: true
    readonly property var f: screens.frame
    readonly property bool iphone: screens.iphone
    readonly property real columnWidth: Math.min(width, 720)

    implicitHeight: column.implicitHeight + (showsHeader ? 20 : 8) + 48
    Component.onCompleted: screens.dashboardAppeared()

    Column {
        id: column
        objectName: "dashboardColumn"
        x: (content.width - content.columnWidth) / 2 + 16
        y: content.showsHeader ? 20 : 8
        width: content.columnWidth - 32
        spacing: 0

        PanelHeader {
            objectName: "panelHeader"
            visible: content.showsHeader
            width: parent.width
            title: content.f.title || ""
            donation: content.screens.donation
            accessory: content.screens.env.accessory
        }
        Loader {
            objectName: "categoriesLoader"
            active: content.f.showsCategories === true && content.categoriesInline
            visible: active
            width: parent.width
            sourceComponent: CategoriesContent { screens: content.screens; width: column.width }
        }
        Column {
            id: stack
            objectName: "dashboardStack"
            visible: content.f.showsCategories !== true
            width: parent.width
            spacing: 0

            // The controls row.
            Item {
                width: parent.width
                implicitHeight: (content.iphone ? narrowControls.implicitHeight : wideControls.implicitHeight) + 12
                ColumnLayout {
                    id: narrowControls
                    visible: content.iphone
                    width: parent.width
                    spacing: 8
                    Segmented {
                        objectName: "devicePicker"
                        visible: content.f.showsDevicePicker === true
                        value: content.f.device || ""
                        options: content.f.deviceOptions || []
                        glideMs: Rules.motionMs("segmented", content.screens.env.still)
                        onPicked: (v) => content.screens.pickDevice(v)
                    }
                    Segmented {
                        objectName: "modePicker"
                        visible: content.f.showsModePicker === true
                        Layout.fillWidth: true
                        fill: true
                        value: content.f.mode || ""
                        options: content.f.modeOptions || []
                        glideMs: Rules.motionMs("segmented", content.screens.env.still)
                        onPicked: (v) => content.screens.pickMode(v)
                    }
                    DateNav { objectName: "dateNav"; visible: content.iphone; Layout.fillWidth: true; screens: content.screens }
                }
                ColumnLayout {
                    id: wideControls
                    visible: !content.iphone
                    width: parent.width
                    spacing: 10
                    // The two pickers on one line, 8 + at least 8 + 8 apart,
                    // the period picker at the trailing edge; where the
                    // column is too narrow for both (the smallest window,
                    // longer labels) the period picker wraps under the
                    // device picker.
                    FlowLayout {
                        objectName: "pickersRow"
                        Layout.fillWidth: true
                        spacing: 24
                        lineSpacing: 8
                        justify: true
                        // Holds the device picker's place, empty without it,
                        // so the period picker stays at the trailing edge.
                        Item {
                            implicitWidth: devicePicker.visible ? devicePicker.implicitWidth : 0
                            implicitHeight: devicePicker.implicitHeight
                            Segmented {
                                id: devicePicker
                                objectName: "devicePicker"
                                visible: content.f.showsDevicePicker === true
                                value: content.f.device || ""
                                options: content.f.deviceOptions || []
                                glideMs: Rules.motionMs("segmented", content.screens.env.still)
                                onPicked: (v) => content.screens.pickDevice(v)
                            }
                        }
                        Segmented {
                            objectName: "modePicker"
                            value: content.f.mode || ""
                            options: content.f.modeOptions || []
                            glideMs: Rules.motionMs("segmented", content.screens.env.still)
                            onPicked: (v) => content.screens.pickMode(v)
                        }
                    }
                    DateNav { objectName: "dateNav"; visible: !content.iphone; Layout.fillWidth: true; screens: content.screens }
                }
            }

            // The banner.
            Item {
                objectName: "banner"
                visible: opacity > 0
                opacity: content.f.banner !== null && content.f.banner !== undefined ? 1 : 0
                width: parent.width
                implicitHeight: bannerBox.implicitHeight + 12
                Behavior on opacity { NumberAnimation { duration: Rules.motionMs("banner", content.screens.env.still) } }
                Rectangle {
                    id: bannerBox
                    width: parent.width
                    implicitHeight: bannerColumn.implicitHeight + 20
                    radius: 10
                    color: Theme.bannerBackground
                    Column {
                        id: bannerColumn
                        x: 12
                        y: 10
                        width: parent.width - 24
                        spacing: 8
                        Label {
                            objectName: "bannerText"
                            width: parent.width
                            text: content.f.banner || ""
                            size: 14
                            color: Theme.bannerText
                            wrapMode: Text.Wrap
                        }
                        PlainButton {
                            objectName: "bannerButton"
                            visible: content.f.bannerButton !== null && content.f.bannerButton !== undefined
                            accessibleName: content.f.bannerButton || ""
                            implicitWidth: bannerLabel.implicitWidth
                            implicitHeight: bannerLabel.implicitHeight
                            onClicked: content.screens.pressBanner()
                            PrimaryLabel { id: bannerLabel; text: content.f.bannerButton || "" }
                        }
                    }
                }
            }

            Loader {
                objectName: "bodyLoader"
                active: content.f.hasDash === true && content.f.showsCategories !== true
                visible: active
                width: parent.width
                sourceComponent: DashBody { screens: content.screens; width: stack.width }
            }
            Label {
                objectName: "loadingText"
                visible: content.f.hasDash !== true
                topPadding: 24
                bottomPadding: 24
                leftPadding: 4
                rightPadding: 4
                text: content.f.loading || ""
                color: Theme.tertiaryText
            }
        }
    }
}
