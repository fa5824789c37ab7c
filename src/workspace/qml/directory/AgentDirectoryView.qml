// The agent directory: the header with the install, Gallery and Shuffle buttons and the count,
// then the department pills and the installed agents as cards, by section or as one grid; or
// the loading row, the empty state, or a notice saying why no agent is listed. White pills and
// buttons are fixed surfaces, so their text is the fixed dark ink in either appearance. The view
// model decides; this file lays out.
//
//   AgentDirectoryView { anchors.fill: parent; viewModel: canvas.directory }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"
import "../conversation"

Item {
    id: page

    required property AgentDirectoryViewModel viewModel
    readonly property real columnWidth: width - 96
    readonly property real cardWidth: (columnWidth - 5 * 16) / 6

    objectName: "agent-directory"

    // A white capsule of the header (Gallery, Shuffle) or a department pill.
    component Capsule: ButtonBase {
        id: capsule
        property bool chosen: false
        property real iconSize: 12
        // The header's buttons are edged a little more than the department pills: black in the
        // light appearance, white in the dark one.
        property real edgeOpacity: 0.08
        property real darkEdgeOpacity: 0.152
        implicitHeight: 36
        implicitWidth: capsuleRow.implicitWidth + 32
        // The capsule stays white in the dark appearance, where the light primary ink would not
        // read on it: the fixed dark card ink takes its place there.
        contentColor: chosen ? Theme.tiffanyBlueForeground
                             : (Theme.dark ? Theme.lightCardInk : Theme.primaryText)
        fillColor: chosen ? Theme.tiffanyBlueFill : Theme.lightCardFill
        background: Rectangle {
            radius: Theme.capsuleRadius(height)
            color: capsule.fillColor
            border.width: 1
            border.color: capsule.chosen ? Theme.current.withOpacity(Theme.tiffanyBlueForeground, 0.18)
                                         : Theme.dark ? Theme.current.whiteInk(capsule.darkEdgeOpacity)
                                                      : Theme.current.blackInk(capsule.edgeOpacity)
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

    // A lazy grid: the page scrolls as one list whose header is everything above the cards, and
    // whose lines (a section title, or a row of six cards) are made as they come into view.
    ListView {
        id: scroller
        objectName: "directory-grid"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: page.viewModel.content === AgentDirectoryViewModel.Listing ? page.viewModel.lines
                                                                          : null

        header: Item {
            width: scroller.width
            height: column.height
            Column {
                id: column
                x: 48
                width: page.columnWidth
                topPadding: 34

                // Header.
                Item {
                    width: parent.width
                    height: Math.max(titles.height, actions.height + 10) + 26
                    Column {
                        id: titles
                        width: parent.width - actions.width - 24
                        spacing: 8
                        Text {
                            objectName: "directory-title"
                            text: qsTr("Agents")
                            font: Theme.font("serifDisplay")
                            color: Theme.primaryText
                            // Heard as the text it is, not as a heading.
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Text {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: qsTr("Every agent in this workspace. Select one to open its passport.")
                            font: Theme.font("pageSubtitle")
                            color: Theme.secondaryText
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Row {
                            objectName: "directory-status"
                            visible: page.viewModel.statusShown
                            spacing: 6
                            readonly property color tone:
                                page.viewModel.statusTone === AgentDirectoryViewModel.Success
                                    ? Theme.current.withOpacity(Theme.systemTint("green"), 0.86)
                                : page.viewModel.statusTone === AgentDirectoryViewModel.Partial
                                    ? Theme.current.withOpacity(Theme.systemTint("orange"), 0.9)
                                : page.viewModel.statusTone === AgentDirectoryViewModel.Refused
                                    ? Theme.systemTint("orange")
                                : Theme.secondaryText
                            Accessible.role: Accessible.StaticText
                            Accessible.name: page.viewModel.statusMessage
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: page.viewModel.statusSymbol
                                size: 12
                                color: parent.tone
                            }
                            Text {
                                objectName: "directory-status-text"
                                anchors.verticalCenter: parent.verticalCenter
                                text: page.viewModel.statusMessage
                                textFormat: Text.PlainText
                                font: Theme.font("caption")
                                color: parent.tone
                            }
                        }
                    }
                    Row {
                        id: actions
                        y: 10
                        anchors.right: parent.right
                        spacing: 10
                        ButtonBase {
                            id: install
                            objectName: "directory-install"
                            text: page.viewModel.installText
                            enabled: page.viewModel.installEnabled
                            // Disabled while installing, but not dimmed: the capsule keeps its
                            // look around the spinner. Unavailable, it is dimmed all the same.
                            disabledOpacity: 1
                            unavailableReason: page.viewModel.installUnavailableReason
                            unavailableHint: page.viewModel.installUnavailableHint
                            implicitHeight: 36
                            implicitWidth: installRow.implicitWidth + 32
                            // White on the primary ink; in the dark appearance that ink is
                            // light, so the fixed dark card ink fills it there.
                            contentColor: Theme.inkCapsuleForeground
                            fillColor: Theme.dark ? Theme.lightCardInk : Theme.primaryText
                            HoverHandler { id: installHover }
                            ToolTip.visible: installHover.hovered
                            ToolTip.delay: 600
                            ToolTip.text: page.viewModel.installUnavailableReason.length > 0
                                          ? page.viewModel.installUnavailableReason
                                          : page.viewModel.installHelp
                            background: Rectangle {
                                radius: Theme.capsuleRadius(height)
                                color: install.fillColor
                            }
                            contentItem: Item {
                                Row {
                                    id: installRow
                                    anchors.centerIn: parent
                                    spacing: 7
                                    Spinner {
                                        anchors.verticalCenter: parent.verticalCenter
                                        visible: page.viewModel.installShowsProgress
                                        running: visible
                                        size: 12
                                        color: install.contentColor
                                        // Part of the button's label, which the button speaks.
                                        Accessible.ignored: true
                                    }
                                    Icon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        visible: !page.viewModel.installShowsProgress
                                        name: page.viewModel.installSymbol
                                        size: 12
                                        color: install.contentColor
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: install.text
                                        textFormat: Text.PlainText
                                        font: Theme.font("bodyMedium")
                                        color: install.contentColor
                                    }
                                }
                            }
                            onClicked: page.viewModel.installAllAgents()
                        }
                        Capsule {
                            objectName: "directory-gallery"
                            text: qsTr("Gallery")
                            symbol: "circle.hexagongrid.fill"
                            ToolTip.visible: hovered
                            ToolTip.delay: 600
                            ToolTip.text: qsTr("Open the full avatar gallery")
                            onClicked: page.viewModel.openGallery()
                        }
                        Capsule {
                            objectName: "directory-shuffle"
                            text: qsTr("Shuffle")
                            symbol: "shuffle"
                            onClicked: page.viewModel.shuffle()
                        }
                        Text {
                            objectName: "directory-count"
                            anchors.verticalCenter: parent.verticalCenter
                            text: page.viewModel.countText
                            font: Theme.font("caption")
                            color: Theme.secondaryText
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                }

                // Why nothing is listed.
                Item {
                    objectName: "directory-loading"
                    visible: page.viewModel.content === AgentDirectoryViewModel.Loading
                    width: parent.width
                    height: visible ? 190 : 0
                    Accessible.role: Accessible.StaticText
                    Accessible.name: page.viewModel.loadingText
                    Row {
                        anchors.centerIn: parent
                        spacing: 10
                        // The row is heard as one element: its spinner is drawn only.
                        Spinner {
                            anchors.verticalCenter: parent.verticalCenter
                            running: parent.parent.visible
                            size: 14
                            Accessible.ignored: true
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: page.viewModel.loadingText
                            font: Theme.font("body")
                            color: Theme.secondaryText
                        }
                    }
                }
                Item {
                    objectName: "directory-empty"
                    visible: page.viewModel.content === AgentDirectoryViewModel.Empty
                    width: parent.width
                    height: visible ? 210 : 0
                    Accessible.role: Accessible.StaticText
                    Accessible.name: qsTr("No agents installed") + ". " + emptyMessage.text
                    Column {
                        anchors.centerIn: parent
                        spacing: 10
                        Icon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: "person.2.badge.plus"
                            size: 24
                            color: Theme.secondaryText
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: qsTr("No agents installed")
                            font: Theme.font("sectionTitle")
                            color: Theme.primaryText
                        }
                        Text {
                            id: emptyMessage
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: qsTr("Install the published agent set for this workspace when you\u2019re ready.")
                            font: Theme.font("body")
                            color: Theme.secondaryText
                        }
                    }
                }
                TruthStateNotice {
                    objectName: "directory-notice"
                    visible: page.viewModel.content === AgentDirectoryViewModel.Unavailable
                             || page.viewModel.content === AgentDirectoryViewModel.Failed
                    width: parent.width
                    notice: page.viewModel.notice
                    onActionTriggered: page.viewModel.retry()
                }

                // Department pills.
                Flickable {
                    objectName: "directory-pills"
                    visible: page.viewModel.showsFilterRow
                             && page.viewModel.content === AgentDirectoryViewModel.Listing
                    width: parent.width
                    height: visible ? 38 + 30 : 0
                    contentWidth: pillRow.width
                    contentHeight: 38
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    flickableDirection: Flickable.HorizontalFlick
                    Row {
                        id: pillRow
                        y: 2
                        spacing: 10
                        Repeater {
                            model: page.viewModel.pills
                            Capsule {
                                required property string label
                                required property string department
                                required property bool selected
                                objectName: "department:" + label
                                implicitHeight: 34
                                edgeOpacity: 0.07
                                darkEdgeOpacity: 0.112
                                text: label
                                chosen: selected
                                // The chosen department is checked.
                                readonly property bool accessibleChecked: selected
                                onClicked: page.viewModel.selectDepartment(department)
                            }
                        }
                    }
                }
            }
        }
        footer: Item { width: scroller.width; height: 40 }

        // A section title with 14 below it; a line of cards 16 above the next, 30 above the
        // next section.
        delegate: Item {
            id: line
            required property int index
            required property int lineKind
            required property string title
            required property string subtitle
            required property var cards
            required property bool endsSection
            readonly property bool isHeader: lineKind === AgentDirectoryViewModel.SectionHeader
            width: scroller.width
            height: isHeader ? headerRow.height + 14
                             : cardRow.height + (endsSection ? 30
                                                 : index === scroller.count - 1 ? 0 : 16)
            Item {
                objectName: "section:" + line.title
                visible: line.isHeader
                x: 48
                width: page.columnWidth
                height: headerRow.height
                Row {
                    id: headerRow
                    spacing: 10
                    Text {
                        id: sectionTitle
                        text: line.title
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(17, "semibold")
                        color: Theme.primaryText
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        anchors.baseline: sectionTitle.baseline
                        text: line.subtitle
                        textFormat: Text.PlainText
                        font: Theme.font("caption")
                        color: Theme.secondaryText
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
            Row {
                id: cardRow
                visible: !line.isHeader
                x: 48
                spacing: 16
                Repeater {
                    model: line.isHeader ? [] : line.cards
                    HoverScaleButton {
                        id: card
                        required property var modelData
                        objectName: "card:" + modelData.title
                        width: page.cardWidth
                        accessibleName: modelData.accessibleName
                        // A card reached by Tab below the fold scrolls into view, and the lines
                        // after it are made as they come.
                        onActiveFocusChanged: if (activeFocus)
                            scroller.positionViewAtIndex(line.index, ListView.Contain)
                        implicitHeight: cardColumn.height + 32
                        cornerRadius: 18
                        // The rounded card alone takes the pointer, not the box's corners.
                        containmentMask: RoundedRectHitShape { target: card; radius: 18 }
                        background: Item {
                            SoftShadow {
                                objectName: "card-shadow"
                                anchors.fill: parent
                                radius: 18
                                blur: 12
                                offsetY: 4
                                color: Theme.current.shadowInk(0.025)
                            }
                            Rectangle {
                                anchors.fill: parent
                                radius: 18
                                color: Theme.current.frost(0.85)
                                border.width: 1
                                border.color: Theme.current.hairline(0.05)
                            }
                        }
                        contentItem: Item {
                            Column {
                                id: cardColumn
                                y: 16
                                width: parent.width
                                spacing: 9
                                MemberAvatar {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    name: card.modelData.title
                                    isAgent: card.modelData.isAgent
                                    avatarStyle: card.modelData.avatarStyle
                                    avatarURL: card.modelData.avatarURL
                                    size: 58
                                }
                                Column {
                                    width: parent.width
                                    spacing: 3
                                    Text {
                                        width: parent.width
                                        horizontalAlignment: Text.AlignHCenter
                                        text: card.modelData.title
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font: Theme.font("cardTitle")
                                        color: Theme.primaryText
                                    }
                                    Text {
                                        visible: card.modelData.subtitle.length > 0
                                        width: parent.width
                                        horizontalAlignment: Text.AlignHCenter
                                        text: card.modelData.subtitle
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font: Theme.font("label")
                                        color: Theme.secondaryText
                                    }
                                }
                            }
                        }
                        onClicked: page.viewModel.openProfile(card.modelData.memberID)
                    }
                }
            }
        }
    }
}
