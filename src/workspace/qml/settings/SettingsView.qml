// The settings page, in place of the whole workspace canvas while the store presents it: the
// navigation column (the product mark, "Back to app", the two groups of sections, the signed-in
// account) and the content column with the selected section's header and pane. Laid out on the
// 1518 by 1036 design canvas and scaled uniformly into the window.
//
//   SettingsView { anchors.fill: parent; viewModel: root.settings }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

FocusScope {
    id: page

    required property SettingsViewModel viewModel

    // The workspace frame's rule: a size that gives no positive, finite scale (and layout) lays
    // out at the design size with a scale of 0.
    readonly property real designScale: {
        const s = Math.min(width / 1518, height / 1036)
        return s > 0 && isFinite(width / s) && isFinite(height / s) ? s : 0
    }

    objectName: "settings-page"

    AmbientBackground {
        objectName: "settings-backdrop"
        anchors.fill: parent
        themeIndex: page.viewModel.themeIndex
        // A swatch choice eases in and out over the pane's time.
        changeMs: page.viewModel.swatchChangeMs
    }

    Item {
        id: canvas
        width: page.designScale > 0 ? page.width / page.designScale : 1518
        height: page.designScale > 0 ? page.height / page.designScale : 1036
        scale: page.designScale
        transformOrigin: Item.TopLeft

        Column {
            id: navigation
            objectName: "settings-navigation"
            width: 312
            height: parent.height

            // The mark and "Back to app": 46 points from the top, 26 above the sections.
            Item {
                width: parent.width
                height: 46 + 35 + 26

                HoverScaleButton {
                    objectName: "settings-home"
                    x: 20
                    y: 46
                    width: 35
                    height: 35
                    cornerRadius: 10
                    accessibleName: qsTr("Velnor")
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Home")
                    ToolTip.delay: 600
                    onClicked: page.viewModel.goHome()
                    // The button is heard by the mark it shows; the mark is not heard again inside it.
                    contentItem: VelnorLogoMark { Accessible.ignored: true }
                }
                PlainButton {
                    id: backButton
                    objectName: "settings-back"
                    x: 20 + 35 + 12
                    y: 46 + (35 - height) / 2
                    accessibleName: qsTr("Back to app")
                    hoverEnabled: true
                    // The label itself stands 12 from the mark.
                    padding: 0
                    focus: true
                    onClicked: page.viewModel.back()
                    contentItem: Row {
                        spacing: 6
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "chevron.left"
                            size: 12
                            color: Theme.primaryText
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Back to app")
                            textFormat: Text.PlainText
                            font: Theme.font("bodyMedium")
                            color: Theme.primaryText
                        }
                    }
                }
            }

            Flickable {
                id: sections
                width: parent.width
                height: parent.height - 107 - footer.height - 12
                contentHeight: sectionColumn.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: sectionColumn
                    x: 14
                    width: sections.width - 28
                    spacing: 2

                    Repeater {
                        model: page.viewModel.navigation
                        Column {
                            id: entry
                            required property string title
                            required property string symbol
                            required property string groupHeader
                            required property bool startsGroup
                            required property bool firstGroup
                            required property bool selected
                            width: sectionColumn.width
                            spacing: 2
                            // Every group after the first stands 18 points below the last row.
                            SettingsSectionHeader {
                                objectName: "settings-group-header"
                                visible: entry.startsGroup
                                topPadding: entry.firstGroup ? 0 : 18
                                text: entry.groupHeader
                            }
                            SettingsRow {
                                objectName: "settings-row-" + entry.title
                                width: entry.width
                                title: entry.title
                                symbol: entry.symbol
                                selected: entry.selected
                                onClicked: page.viewModel.selectSection(entry.title)
                            }
                        }
                    }
                }
            }

            Item {
                id: footer
                width: parent.width
                height: 29 + 24 + 12
                Row {
                    x: 22
                    y: 12
                    spacing: 8
                    Item {
                        width: 29
                        height: 29
                        MemberAvatar {
                            anchors.fill: parent
                            name: page.viewModel.avatarName
                            avatarStyle: page.viewModel.avatarStyle
                            avatarURL: page.viewModel.avatarURL
                            size: 29
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: Theme.capsuleRadius(width)
                            color: "transparent"
                            border.width: 1
                            border.color: Theme.current.frostRim(0.75)
                        }
                    }
                    Text {
                        objectName: "settings-account-name"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 312 - 22 - 29 - 8 - 16
                        elide: Text.ElideRight
                        text: page.viewModel.accountName
                        textFormat: Text.PlainText
                        font: Theme.font("bodyMedium")
                        color: Theme.primaryText
                    }
                }
            }
        }

        // The content column on the floating panel, inset by the panel's room on each edge.
        FloatingPanel {
            id: content

            readonly property var insets:
                Theme.floatingContentPanelInsets(page.viewModel.themeIndex)

            objectName: "settings-content-panel"
            x: navigation.width + insets.leading
            y: insets.top
            width: parent.width - navigation.width - insets.leading - insets.trailing
            height: parent.height - insets.top - insets.bottom
            themeIndex: page.viewModel.themeIndex

            Flickable {
                id: scroller
                objectName: "settings-content"
                anchors.fill: parent
                contentHeight: contentColumn.implicitHeight + 62 + 40
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: contentColumn
                    x: 48
                    y: 62
                    width: Math.min(760, scroller.width - 96)
                    spacing: 0

                    Text {
                        objectName: "settings-pane-title"
                        width: parent.width
                        bottomPadding: 6
                        wrapMode: Text.Wrap
                        text: page.viewModel.paneTitle
                        textFormat: Text.PlainText
                        font: Theme.font("pageTitle")
                        color: Theme.primaryText
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        objectName: "settings-pane-subtitle"
                        width: parent.width
                        bottomPadding: 30
                        wrapMode: Text.Wrap
                        text: page.viewModel.paneSubtitle
                        textFormat: Text.PlainText
                        font: Theme.font("pageSubtitle")
                        color: Theme.secondaryText
                    }
                    Loader {
                        id: paneLoader
                        objectName: "settings-pane"
                        width: parent.width
                        sourceComponent: {
                            switch (page.viewModel.pane) {
                            case SettingsViewModel.Account: return accountPane
                            case SettingsViewModel.Language: return languagePane
                            case SettingsViewModel.Personalization: return personalizationPane
                            case SettingsViewModel.Security: return securityPane
                            case SettingsViewModel.Devices: return devicesPane
                            case SettingsViewModel.Invites: return invitesPane
                            case SettingsViewModel.Tokens: return tokensPane
                            case SettingsViewModel.Vault: return vaultPane
                            case SettingsViewModel.Connectors: return connectorsPane
                            case SettingsViewModel.General: return generalPane
                            case SettingsViewModel.Memory: return memoryPane
                            case SettingsViewModel.Usage: return usagePane
                            case SettingsViewModel.Subscriptions: return subscriptionsPane
                            case SettingsViewModel.Members: return membersPane
                            case SettingsViewModel.Channels: return channelsPane
                            case SettingsViewModel.ArchivedChannels: return archivedChannelsPane
                            case SettingsViewModel.Advanced: return advancedPane
                            case SettingsViewModel.LocalCoding: return localCodingPane
                            case SettingsViewModel.CodingTasks: return codingTasksPane
                            }
                            return personalizationPane
                        }
                    }
                }
            }
        }
    }

    Component { id: accountPane; AccountPane { viewModel: page.viewModel } }
    Component { id: languagePane; LanguagePane {} }
    Component { id: personalizationPane; PersonalizationPane { viewModel: page.viewModel } }
    Component { id: securityPane; SecurityPane { viewModel: page.viewModel } }
    Component { id: devicesPane; DevicesPane { viewModel: page.viewModel } }
    Component { id: invitesPane; InvitesPane { viewModel: page.viewModel } }
    Component { id: tokensPane; TokensPane { viewModel: page.viewModel } }
    Component { id: vaultPane; VaultPane { viewModel: page.viewModel } }
    Component { id: connectorsPane; ConnectorsPane { viewModel: page.viewModel } }
    Component { id: generalPane; GeneralPane { viewModel: page.viewModel } }
    Component { id: memoryPane; MemoryPane { viewModel: page.viewModel } }
    Component { id: usagePane; UsagePane { viewModel: page.viewModel } }
    Component { id: subscriptionsPane; SubscriptionsPane { viewModel: page.viewModel } }
    Component { id: membersPane; MembersPane { viewModel: page.viewModel.membersPane } }
    Component { id: channelsPane; ChannelsPane { viewModel: page.viewModel.channelsPane } }
    Component {
        id: archivedChannelsPane
        ArchivedChannelsPane { viewModel: page.viewModel.channelsPane }
    }
    Component { id: advancedPane; AdvancedPane { viewModel: page.viewModel } }
    Component { id: localCodingPane; LocalCodingPane { viewModel: page.viewModel.localCoding } }
    Component { id: codingTasksPane; CodingTasksPane { viewModel: page.viewModel.codingTasks } }
}
