// The Members section, read-only: the workspace roster (its loading row, failure, empty state or
// rows with remote avatars), the local people where fixture content is allowed, or why there is
// no roster.
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

Column {
    id: pane

    required property SettingsMembersViewModel viewModel
    readonly property int content: pane.viewModel.content

    spacing: 0

    SettingsCard {
        objectName: "settings-members-card"
        width: pane.width

        Row {
            visible: pane.content === SettingsMembersViewModel.Loading
            spacing: 12
            Spinner {
                anchors.verticalCenter: parent.verticalCenter
                size: 14
                running: parent.visible
                // The platform's indeterminate indicator: it turns whatever the desktop asks.
                followsReducedMotion: false
                color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: pane.viewModel.loadingText
                textFormat: Text.PlainText
                font: Theme.font("body")
                color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
            }
        }
        SettingsNotice {
            width: parent.width
            visible: pane.viewModel.notice.title !== undefined
            notice: pane.viewModel.notice
        }
        SettingsList {
            objectName: "settings-members"
            width: parent.width
            visible: pane.content === SettingsMembersViewModel.Roster
                     || pane.content === SettingsMembersViewModel.Local
            model: visible ? pane.viewModel.rows : null
            delegate: Column {
                id: member
                required property int index
                required property string name
                required property string detail
                required property string pill
                required property string avatarURL
                required property string avatarStyle
                required property bool isAgent
                required property string accessibleName
                width: parent ? parent.width : 0

                SettingsDivider { width: parent.width; visible: member.index > 0 }
                Item {
                    objectName: "settings-member-row"
                    width: parent.width
                    // As tall as its tallest part (two lines of text outgrow the 30-point
                    // avatar) and 4 points more above and below.
                    height: Math.max(stack.implicitHeight, pill.implicitHeight) + 8
                    // A roster row is read as one element (name, role, access), nothing in it
                    // on its own; a local row has no label of its own, its texts are read as
                    // drawn.
                    readonly property bool combined: pane.content === SettingsMembersViewModel.Roster
                    Accessible.role: Accessible.StaticText
                    Accessible.name: member.accessibleName
                    Accessible.ignored: !combined
                    Row {
                        id: stack
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 12
                        RemoteAvatar {
                            anchors.verticalCenter: parent.verticalCenter
                            address: member.avatarURL
                            size: 30
                            placeholder: Component {
                                MemberAvatar {
                                    name: member.name
                                    isAgent: member.isAgent
                                    avatarStyle: member.avatarStyle
                                    size: 30
                                    // Inside the row's one element, not on its own.
                                    Accessible.ignored: pane.content
                                                        === SettingsMembersViewModel.Roster
                                }
                            }
                        }
                        Column {
                            objectName: "settings-member-texts"
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Text {
                                text: member.name
                                textFormat: Text.PlainText
                                font: Theme.font("bodyMedium")
                                color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
                            }
                            Text {
                                text: member.detail
                                textFormat: Text.PlainText
                                font: Theme.font("label")
                                color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.lightCardTertiaryInk
                            }
                        }
                    }
                    PillTag {
                        id: pill
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: member.pill
                        Accessible.ignored: parent.combined
                    }
                }
            }
        }
    }
}
