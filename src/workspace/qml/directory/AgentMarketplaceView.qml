// The agent marketplace: a header with "Create agent", the search capsule and the category pills,
// then the example catalogue as a grid of cards, or the unavailable notice where there is none.
// Adding, creating and searching do not act yet: their controls are there, unavailable, and say
// why. The view model decides; this file lays out.
//
//   AgentMarketplaceView { anchors.fill: parent; viewModel: canvas.marketplace }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"
import "../conversation"

Item {
    id: page

    required property AgentMarketplaceViewModel viewModel
    readonly property real columnWidth: Math.min(1120, width) - 96

    objectName: "agent-marketplace"

    // A control that cannot act yet: dimmed, with its reason as tooltip and description.
    component Unavailable: ButtonBase {
        enabled: false
        disabledOpacity: 0.45
        // A disabled button takes no hover; the reason shows while the pointer rests on it.
        HoverHandler { id: hover }
        ToolTip.visible: hover.hovered
        ToolTip.text: unavailableReason
        ToolTip.delay: 600
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 56
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: column
            x: Math.max(48, (page.width - Math.min(1120, page.width)) / 2 + 48)
            width: page.columnWidth
            topPadding: 44
            spacing: 0

            Item {
                width: parent.width
                height: titles.height
                Column {
                    id: titles
                    spacing: 10
                    Text {
                        objectName: "marketplace-title"
                        text: qsTr("Explore agents")
                        font.family: Theme.serifFamily
                        font.pixelSize: 34
                        color: Theme.primaryText
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        text: qsTr("Bring specialized help into this workspace")
                        font: Theme.roundedFont(15, "regular")
                        color: Theme.secondaryText
                    }
                }
                Unavailable {
                    objectName: "create-agent"
                    visible: page.viewModel.createShown
                    anchors.right: parent.right
                    text: qsTr("Create agent")
                    unavailableReason: page.viewModel.createHelp
                    implicitWidth: createLabel.implicitWidth + 40
                    implicitHeight: createLabel.implicitHeight + 22
                    contentColor: Theme.accentForeground
                    background: Rectangle {
                        radius: Theme.capsuleRadius(height)
                        color: Theme.lightCardInk
                    }
                    contentItem: Text {
                        id: createLabel
                        text: qsTr("Create agent")
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font: Theme.roundedFont(13.5, "medium")
                        color: Theme.accentForeground
                    }
                }
            }

            Item { width: 1; height: 44 }

            Item {
                width: parent.width
                height: Math.max(search.height, pills.height)
                Unavailable {
                    id: search
                    objectName: "marketplace-search"
                    width: Math.min(360, parent.width - pills.width - 28)
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Search agents")
                    unavailableReason: page.viewModel.searchHelp
                    implicitHeight: 40
                    background: Rectangle {
                        radius: Theme.capsuleRadius(height)
                        color: Theme.current.frost(0.92)
                        border.width: 1
                        border.color: Theme.current.hairline(0.07)
                    }
                    contentItem: Row {
                        leftPadding: 15
                        spacing: 9
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "magnifyingglass"
                            size: 13
                            color: Theme.tertiaryText
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Search agents")
                            font: Theme.roundedFont(13.5, "regular")
                            color: Theme.tertiaryText
                        }
                    }
                }
                Row {
                    id: pills
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Repeater {
                        model: page.viewModel.categories
                        ButtonBase {
                            id: pill
                            required property string title
                            required property bool active
                            objectName: "category:" + title
                            text: title
                            hoverScale: 1.02
                            implicitWidth: pillLabel.implicitWidth + 32
                            implicitHeight: pillLabel.implicitHeight + 18
                            Accessible.checkable: true
                            Accessible.checked: active
                            // A change of category eases over 0.16 s.
                            background: Rectangle {
                                radius: Theme.capsuleRadius(height)
                                color: pill.active ? Theme.tiffanyBlueFill : Theme.current.frost(0.9)
                                border.width: pill.active ? 0 : 1
                                border.color: Theme.dark ? Theme.current.whiteInk(0.096)
                                                         : Theme.current.blackInk(0.06)
                                Behavior on color { ColorAnimation { duration: 160; easing.type: Easing.InOutQuad } }
                            }
                            contentItem: Text {
                                id: pillLabel
                                text: pill.title
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                font: Theme.roundedFont(13, pill.active ? "medium" : "regular")
                                color: pill.active ? Theme.tiffanyBlueForeground : Theme.secondaryText
                                Behavior on color { ColorAnimation { duration: 160; easing.type: Easing.InOutQuad } }
                            }
                            onClicked: page.viewModel.selectCategory(title)
                        }
                    }
                }
            }

            Item { width: 1; height: 34 }

            TruthStateNotice {
                objectName: "marketplace-notice"
                visible: page.viewModel.showsNotice
                width: parent.width
                notice: page.viewModel.notice
            }

            Grid {
                id: grid
                visible: !page.viewModel.showsNotice
                columns: 3
                columnSpacing: 22
                rowSpacing: 24
                readonly property real cellWidth: (column.width - 2 * columnSpacing) / 3
                Repeater {
                    model: page.viewModel.cards
                    SoftGlassCard {
                        id: card
                        required property string entryID
                        required property string name
                        required property string blurb
                        required property var toolIcons
                        required property string satelliteSeed
                        required property string addHelp
                        objectName: "card:" + entryID
                        width: grid.cellWidth
                        height: cardContent.height + 48
                        radius: 20
                        fillOpacity: 0.9
                        shadowOpacity: 0.025

                        Column {
                            id: cardContent
                            x: 24
                            y: 24
                            width: card.width - 48
                            Item {
                                width: 118
                                height: 92
                                ZaviAvatar { y: 4; seed: card.name; size: 84 }
                                ZaviAvatar { x: 60; y: 26; seed: card.satelliteSeed; size: 54 }
                            }
                            Text {
                                topPadding: 20
                                width: parent.width
                                text: card.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font: Theme.font("sectionTitle")
                                color: Theme.primaryText
                            }
                            Text {
                                topPadding: 7
                                width: parent.width
                                height: topPadding + 2 * Math.ceil(fontInfo.pixelSize * 1.2 + 2.5)
                                text: card.blurb
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                lineHeightMode: Text.FixedHeight
                                lineHeight: Math.ceil(fontInfo.pixelSize * 1.2 + 2.5)
                                font: Theme.font("caption")
                                color: Theme.secondaryText
                            }
                            Item {
                                width: parent.width
                                height: 22 + add.height
                                Row {
                                    anchors.bottom: parent.bottom
                                    anchors.bottomMargin: (add.height - 14) / 2
                                    spacing: 14
                                    Repeater {
                                        model: card.toolIcons
                                        Icon {
                                            required property string modelData
                                            name: modelData
                                            size: 14
                                            color: Theme.secondaryText
                                        }
                                    }
                                }
                                Unavailable {
                                    id: add
                                    objectName: "add:" + card.entryID
                                    anchors.right: parent.right
                                    anchors.bottom: parent.bottom
                                    text: qsTr("Add")
                                    accessibleName: qsTr("Add %1").arg(card.name)
                                    unavailableReason: card.addHelp
                                    implicitWidth: addLabel.implicitWidth + 52
                                    implicitHeight: addLabel.implicitHeight + 20
                                    background: Rectangle {
                                        radius: Theme.capsuleRadius(height)
                                        color: Theme.detailPanelFill
                                        border.width: 1
                                        border.color: Theme.dark ? Theme.current.whiteInk(0.144)
                                                                 : Theme.current.blackInk(0.09)
                                    }
                                    contentItem: Text {
                                        id: addLabel
                                        text: qsTr("Add")
                                        horizontalAlignment: Text.AlignHCenter
                                        verticalAlignment: Text.AlignVCenter
                                        font: Theme.roundedFont(13, "medium")
                                        color: Theme.primaryText
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
