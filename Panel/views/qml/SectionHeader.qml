// A section's title row: the title (19 / 17 points, semibold, shrinking to
// 75% before it truncates), an optional info button at spacing 5, a space
// of at least 8 and an optional link at its full width.
import QtQuick
import Dwellbook.Panel

Item {
    id: header
    property string text
    property var link: null       // the link's title, or null
    property var info: null       // the info text, or null
    property bool iphone: false
    property int fadeMs: 0
    signal linkActivated()

    readonly property real side: iphone ? 14 : 18
    readonly property real topGap: iphone ? 20 : 30
    readonly property real bottomGap: iphone ? 6 : 10
    implicitHeight: topGap + Math.max(title.implicitHeight, linkButton.implicitHeight) + bottomGap

    Label {
        id: title
        objectName: "sectionTitle"
        x: header.side
        y: header.topGap
        width: Math.min(implicitWidth, header.width - 2 * header.side - (infoButton.visible ? infoButton.width + 5 : 0)
                        - (linkButton.visible ? linkButton.width : 0) - 8)
        text: header.text
        size: header.iphone ? 17 : 19
        font.weight: Font.DemiBold
        color: Theme.tertiaryText
        elide: Text.ElideRight
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Rules.minimumPixelSize(size, 0.75)
    }
    InfoButton {
        id: infoButton
        objectName: "sectionInfo"
        visible: header.info !== null
        text: header.info === null ? "" : header.info
        size: 14
        x: title.x + title.width + 5
        anchors.baseline: title.baseline
    }
    PlainButton {
        id: linkButton
        objectName: "sectionLink"
        visible: header.link !== null
        accessibleName: header.link === null ? "" : header.link
        x: header.width - header.side - width
        anchors.baseline: title.baseline
        implicitWidth: linkText.implicitWidth
        implicitHeight: linkText.implicitHeight
        baselineOffset: linkText.baselineOffset
        onClicked: header.linkActivated()
        CrossFade {
            id: linkText
            key: header.link === null ? "" : header.link
            duration: header.fadeMs
            delegate: Label {
                required property var value
                text: value
                size: 17
                font.weight: header.iphone ? Font.DemiBold : Font.Normal
                color: Theme.accentBlue
            }
        }
    }
}
