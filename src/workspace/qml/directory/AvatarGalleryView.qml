// The avatar gallery: the header with the Agents and Shuffle pills and the count, the family
// pills, the chosen family's description, and the avatars in a seven-column grid; a click opens
// the avatar's passport panel at the trailing edge over an invisible scrim. White pills and the
// panel are fixed surfaces, so their text is the fixed dark ink in either appearance. The view
// model decides; this file lays out.
//
//   AvatarGalleryView { anchors.fill: parent; viewModel: canvas.gallery }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

Item {
    id: page

    required property AvatarGalleryViewModel viewModel
    readonly property real columnWidth: width - 96

    objectName: "avatar-gallery"

    component Capsule: ButtonBase {
        id: capsule
        property bool chosen: false
        // A family pill eases into and out of being chosen, as the grid changes family.
        property bool easesChoice: false
        // The header's pills are edged white in the dark appearance; the family pills black in
        // both.
        property bool adaptiveEdge: !easesChoice
        property real sidePadding: 16
        property real iconSize: 12
        implicitHeight: 36
        implicitWidth: capsuleRow.implicitWidth + 2 * sidePadding
        contentColor: chosen ? Theme.inkCapsuleForeground : Theme.lightCardInk
        fillColor: chosen ? Theme.inkCapsuleFill : Theme.lightCardFill
        // Label, fill and edge turn together over the filter's 0.2 s ease-in-out.
        Behavior on contentColor {
            enabled: capsule.easesChoice
            ColorAnimation { duration: 200; easing.type: Easing.InOutQuad }
        }
        background: Rectangle {
            radius: Theme.capsuleRadius(height)
            color: capsule.fillColor
            Behavior on color {
                enabled: capsule.easesChoice
                ColorAnimation { duration: 200; easing.type: Easing.InOutQuad }
            }
            border.width: 1
            border.color: capsule.chosen ? Theme.current.blackInk(0)
                        : Theme.dark && capsule.adaptiveEdge ? Theme.current.whiteInk(0.152)
                                                             : Theme.current.blackInk(0.08)
            Behavior on border.color {
                enabled: capsule.easesChoice
                ColorAnimation { duration: 200; easing.type: Easing.InOutQuad }
            }
        }
        contentItem: Item {
            Row {
                id: capsuleRow
                anchors.centerIn: parent
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: capsule.symbol.length > 0
                    name: capsule.symbol
                    size: capsule.iconSize
                    color: capsule.contentColor
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: capsule.text
                    textFormat: Text.PlainText
                    font: Theme.font("bodyMedium")
                    color: capsule.contentColor
                }
            }
        }
    }

    GridView {
        id: grid
        objectName: "gallery-grid"
        anchors.fill: parent
        leftMargin: 48
        // The last column's gap hangs into the margin, so seven columns fit the page's width.
        rightMargin: 30
        bottomMargin: 44
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        cellWidth: Math.floor((page.columnWidth + 18) / 7)
        cellHeight: 64 + 10 + 34 + 26
        model: page.viewModel.cells
        // The header sits above the first row of cells, and the grid keeps that row where it was
        // when the header's height changes (the family's description line coming and going),
        // which would slide the header under a still page. Like a page that scrolls as one, what
        // lies below the header moves instead: the distance scrolled from the top is kept.
        property real scrolledFromTop: 0
        property bool keepingScroll: false
        onContentYChanged: if (!keepingScroll) scrolledFromTop = contentY - originY
        onOriginYChanged: {
            keepingScroll = true
            contentY = originY + scrolledFromTop
            keepingScroll = false
        }
        header: Column {
            width: page.columnWidth
            topPadding: 34


            Item {
                width: parent.width
                height: Math.max(titles.height, actions.height + 10) + 26
                Column {
                    id: titles
                    width: parent.width - actions.width - 24
                    spacing: 8
                    Text {
                        objectName: "gallery-title"
                        text: qsTr("Avatar gallery")
                        font: Theme.font("serifDisplay")
                        color: Theme.primaryText
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: qsTr("Soft gradient avatars: 6 shape families, 40 palettes, deterministic variants.")
                        font: Theme.font("pageSubtitle")
                        color: Theme.secondaryText
                    }
                }
                Row {
                    id: actions
                    y: 10
                    anchors.right: parent.right
                    spacing: 10
                    Capsule {
                        objectName: "gallery-agents"
                        text: qsTr("Agents")
                        symbol: "chevron.left"
                        iconSize: 11
                        sidePadding: 14
                        onClicked: page.viewModel.showAgents()
                    }
                    Capsule {
                        objectName: "gallery-shuffle"
                        text: qsTr("Shuffle")
                        symbol: "shuffle"
                        onClicked: page.viewModel.shuffle()
                    }
                    Text {
                        objectName: "gallery-count"
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.viewModel.countText
                        font: Theme.font("caption")
                        color: Theme.secondaryText
                    }
                }
            }
            Row {
                objectName: "gallery-filters"
                spacing: 10
                bottomPadding: page.viewModel.descriptionShown ? 12 : 26
                Behavior on bottomPadding {
                    NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
                }
                Repeater {
                    model: page.viewModel.pills
                    Capsule {
                        required property string label
                        required property int familyIndex
                        required property bool selected
                        objectName: "family:" + label
                        implicitHeight: 34
                        text: label
                        chosen: selected
                        easesChoice: true
                        // The chosen family is checked.
                        readonly property bool accessibleChecked: selected
                        onClicked: page.viewModel.selectFamily(familyIndex)
                    }
                }
            }
            Row {
                id: description
                objectName: "gallery-description"
                readonly property bool shown: page.viewModel.descriptionShown
                // The last family's words, kept while the line fades out after "All".
                property string name
                property string text
                Binding on name {
                    when: description.shown
                    value: page.viewModel.descriptionName
                    restoreMode: Binding.RestoreNone
                }
                Binding on text {
                    when: description.shown
                    value: page.viewModel.descriptionText
                    restoreMode: Binding.RestoreNone
                }
                // Fades in and out with the family's choice, its room opening and closing with it.
                visible: shown || opacity > 0
                opacity: shown ? 1 : 0
                height: shown ? implicitHeight + 24 : 0
                Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
                Behavior on height { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
                spacing: 8
                Text {
                    text: description.name
                    font: Theme.roundedFont(14, "semibold")
                    color: Theme.primaryText
                }
                Text {
                    text: description.text
                    font: Theme.roundedFont(13, "regular")
                    color: Theme.secondaryText
                }
            }
        }
        delegate: HoverScaleButton {
            id: cell
            required property string itemID
            required property int familyIndex
            required property int paletteIndex
            required property string familyName
            required property string paletteName
            required property string cellLabel
            objectName: "avatar:" + itemID
            width: grid.cellWidth - 18
            height: grid.cellHeight - 26
            accessibleName: cell.cellLabel
            contentItem: Column {
                spacing: 10
                ZaviAvatar {
                    anchors.horizontalCenter: parent.horizontalCenter
                    familyIndex: cell.familyIndex
                    paletteIndex: cell.paletteIndex
                    size: 64
                }
                Column {
                    width: parent.width
                    spacing: 2
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: cell.familyName
                        font: Theme.roundedFont(12, "semibold")
                        color: Theme.primaryText
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        text: cell.paletteName
                        font: Theme.roundedFont(12, "regular")
                        color: Theme.secondaryText
                    }
                }
            }
            onClicked: page.viewModel.select(itemID)
        }
    }

    // The passport layer: an invisible scrim that closes the panel, and the panel.
    MouseArea {
        objectName: "gallery-scrim"
        anchors.fill: parent
        visible: page.viewModel.panelOpen
        onClicked: page.viewModel.closePanel()
    }
    AvatarPassportPanel {
        id: panel
        objectName: "avatar-passport-panel"
        width: 404
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        // How far the panel is in, eased: the slide follows opening and closing only, not the
        // page's width, which is 0 when the page is made and would sweep a closed panel across it.
        property real openness: page.viewModel.panelOpen ? 1 : 0
        x: page.width + 24 - openness * (width + 32)
        visible: page.viewModel.panelOpen || openness > 0
        viewModel: page.viewModel
        focus: page.viewModel.panelOpen
        // Opening and closing slide on the sidebar spring, with reduce motion on as well.
        Behavior on openness {
            // The sidebar spring, as a curve fitted to it: QML has no spring of that form.
            NumberAnimation {
                id: slide
                duration: Theme.sidebarSpringMs
                easing.type: Easing.BezierSpline
                easing.bezierCurve: Theme.sidebarSpringCurve
            }
        }
    }
}
