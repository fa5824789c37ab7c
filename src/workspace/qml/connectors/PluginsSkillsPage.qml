// The plugins and skills page: two tabs the pane switches, a title and subtitle per tab, the
// search field (unavailable on the plugins tab until a plugin catalogue exists), and either the
// plugin catalogue note or the built-in skills in two columns, made as they scroll into view.
//
//   PluginsSkillsPage { page: canvas.pluginsSkills; anchors.fill: parent }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// The page scrolls as the skill grid: everything above the skills is the grid's header.
GridView {
    id: root

    required property PluginsSkillsPageViewModel page
    // The exit command: the pane leaves the page.
    signal escapeRequested()
    // The content column: at most 980 wide, 48 inside the page's edges, centred.
    readonly property real columnWidth: Math.min(width - 96, 980)
    readonly property real columnX: Math.max(48, (width - columnWidth) / 2)
    // Two equal columns, never narrower than 260, 32 apart.
    readonly property real skillWidth: Math.max(260, (columnWidth - 32) / 2)
    readonly property bool showsSkills: page.tab === PluginsSkillsPageViewModel.Skills
                                        && page.hasMatches

    objectName: "plugins-skills-page"
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    keyNavigationEnabled: false
    // No current cell, and one model for the page's life (the plugins tab lists no skills): a
    // view given a model, or losing its current cell, hands the new current cell the keyboard,
    // away from the search field.
    currentIndex: -1
    // Always two cells across; each places its row in its column of the content.
    cellWidth: width / 2
    cellHeight: 52 + 22
    model: page.skills
    Keys.onEscapePressed: root.escapeRequested()

    header: Item {
        width: root.width
        height: column.implicitHeight + 28

        Column {
            id: column

            x: root.columnX
            y: 28
            width: root.columnWidth

            Row {
                spacing: 6

                Repeater {
                    model: [{ tab: PluginsSkillsPageViewModel.Plugins, name: "plugins", title: qsTr("Plugins") },
                            { tab: PluginsSkillsPageViewModel.Skills, name: "skills", title: qsTr("Skills") }]

                    delegate: ButtonBase {
                        id: tabButton

                        required property var modelData
                        readonly property bool active: root.page.tab === modelData.tab

                        objectName: "tab:" + modelData.name
                        implicitHeight: 38
                        implicitWidth: tabLabel.implicitWidth + 32
                        // It draws its own focus ring, the accent border.
                        showsFocusRing: false
                        // The plain style: a press neither shrinks nor fades the tab.
                        pressFeedback: false
                        readonly property int accessibleRole: Accessible.PageTab
                        Accessible.role: accessibleRole
                        accessibleName: modelData.title
                        Accessible.selected: active
                        onClicked: root.page.pressTab(modelData.name)

                        background: Rectangle {
                            radius: 11
                            color: tabButton.active
                                   ? Theme.current.wash(0.055)
                                   : "transparent"
                            border.width: tabButton.visualFocus ? 2 : 0
                            border.color: Theme.settingsAccent
                        }
                        contentItem: Text {
                            id: tabLabel
                            text: tabButton.modelData.title
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font: Theme.roundedFont(14, tabButton.active ? "medium" : "regular")
                            color: tabButton.active ? Theme.primaryText : Theme.secondaryText
                        }
                    }
                }
            }

            Text {
                topPadding: 54
                text: root.page.title
                textFormat: Text.PlainText
                font.family: Theme.roundedFamily
                font.pixelSize: 34
                color: Theme.primaryText
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                topPadding: 12
                text: root.page.subtitle
                textFormat: Text.PlainText
                font.family: Theme.roundedFamily
                font.pixelSize: 16
                color: Theme.secondaryText
            }

            Item { width: 1; height: 30 }
            Rectangle {
                id: searchBox

                width: column.width
                height: 48
                radius: 14
                opacity: root.page.searchAvailable ? 1 : 0.55
                color: Theme.current.wash(0.035)
                border.width: 1
                border.color: Theme.current.hairline(0.09)

                Row {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 12

                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "magnifyingglass"
                        size: 15
                        color: Theme.tertiaryText
                    }
                    TextField {
                        id: field

                        objectName: "skills-search"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 60
                        enabled: root.page.searchAvailable
                        text: root.page.query
                        placeholderText: root.page.searchAvailable
                                         ? root.page.searchPrompt
                                         : root.page.searchPrompt + " \u2014 " + root.page.searchUnavailableReason
                        font.family: Theme.roundedFamily
                        font.pixelSize: 14
                        color: Theme.primaryText
                        background: null
                        Accessible.name: root.page.searchPrompt
                        Accessible.description: root.page.searchAvailable ? "" : root.page.searchUnavailableReason
                        onTextEdited: root.page.query = text
                    }
                    PlainButton {
                        objectName: "skills-search-clear"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.page.showsClearButton && root.page.searchAvailable
                        symbol: "xmark.circle.fill"
                        symbolColor: Theme.tertiaryText
                        // Only the glyph: a press neither shrinks nor fades it.
                        pressFeedback: false
                        accessibleName: qsTr("Clear search")
                        onClicked: root.page.clearSearch()
                    }
                }
            }

            Item { width: 1; height: 34 }
            Rectangle {
                width: column.width
                height: 1
                color: Theme.settingsRowSeparator
                opacity: 0.55
            }
            Item { width: 1; height: 28 }

            Column {
                visible: root.page.tab !== PluginsSkillsPageViewModel.Skills
                width: column.width
                height: visible ? Math.max(170, implicitHeight) : 0
                spacing: 8

                Text {
                    text: qsTr("Plugin catalog")
                    font: Theme.font("sectionTitle")
                    color: Theme.primaryText
                }
                Text {
                    width: parent.width
                    text: qsTr("Connect a workspace plugin catalog to browse and manage plugins here.")
                    wrapMode: Text.WordWrap
                    font: Theme.font("body")
                    color: Theme.secondaryText
                }
            }

            Column {
                visible: root.page.tab === PluginsSkillsPageViewModel.Skills && !root.page.hasMatches
                spacing: 8

                Text {
                    text: qsTr("No matching skills")
                    font: Theme.font("sectionTitle")
                    color: Theme.primaryText
                }
                Text {
                    text: qsTr("Try a different name or category.")
                    font: Theme.font("body")
                    color: Theme.secondaryText
                }
            }

            Column {
                visible: root.showsSkills
                width: column.width
                bottomPadding: 22

                Text {
                    text: qsTr("Built in")
                    font: Theme.font("sectionTitle")
                    color: Theme.primaryText
                }
            }
        }
    }
    // 56 below the content; a row of the grid already brings 22 of it.
    footer: Item { width: root.width; height: root.showsSkills ? 56 - 22 : 56 }

    delegate: Item {
        id: cell

        required property int index
        required property string skillId
        required property string name
        required property string blurb
        required property string symbol

        width: root.cellWidth
        height: root.cellHeight

        Row {
            objectName: "skill:" + cell.skillId
            x: root.columnX + (cell.index % 2) * (root.skillWidth + 32) - (cell.index % 2) * root.cellWidth
            width: root.skillWidth
            height: 52
            spacing: 14
            // One element that says its children; none of them is heard again under it.
            Accessible.role: Accessible.StaticText
            Accessible.name: cell.name + ", " + cell.blurb + ", " + qsTr("Built in")

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 42
                height: 42
                radius: 12
                color: Theme.current.wash(0.035)

                Icon {
                    anchors.centerIn: parent
                    name: cell.symbol
                    size: 16
                    color: Theme.primaryText
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 56 - 26
                spacing: 4

                Text {
                    width: parent.width
                    text: cell.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Theme.font("bodyMedium")
                    color: Theme.primaryText
                }
                Text {
                    width: parent.width
                    text: cell.blurb
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Theme.font("caption")
                    color: Theme.secondaryText
                }
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "checkmark"
                size: 12
                color: Theme.secondaryText
                // Its label, "Built in", is said by the row.
            }
        }
    }
}
