// The people-and-access page in the detail column: the title, the controls row (search, role
// filter, invite button), the notice of a failed action, then the member roster and the pending
// invitations as one scrolling list of card slices; without a roster store, the unavailable card
// alone. The content is a column at most 1180 points wide, centred, 36 points inside its edges.
// Each time the page comes on screen the lists reload.
import QtQuick
import QtQuick.Controls
import Qt.labs.qmlmodels
import Velnor
import "../design"

Item {
    id: page

    required property PeopleAccessViewModel viewModel
    readonly property real blockWidth: Math.min(width, 1180)
    readonly property real columnWidth: blockWidth - 72
    readonly property real columnX: (width - blockWidth) / 2 + 36

    objectName: "people-page"
    Component.onCompleted: viewModel.appeared()

    ListView {
        id: list

        objectName: "people-list"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false
        reuseItems: true
        model: page.viewModel.available ? page.viewModel.rows : null
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        header: Item {
            width: list.width
            height: top.implicitHeight + 22

            Column {
                id: top

                x: page.columnX
                width: page.columnWidth

                Item { width: 1; height: 8 }
                Text {
                    objectName: "people-title"
                    width: parent.width
                    text: qsTr("People & access")
                    textFormat: Text.PlainText
                    font: Theme.font("pageTitle")
                    color: Theme.primaryText
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Item { width: 1; height: 8 }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: qsTr("Manage who can access this workspace and their permissions.")
                    textFormat: Text.PlainText
                    font: Theme.font("caption")
                    color: Theme.tertiaryText
                }

                Item { width: 1; height: 34; visible: page.viewModel.available }
                Row {
                    id: controls

                    objectName: "people-controls"
                    visible: page.viewModel.available
                    width: parent.width
                    height: 40
                    spacing: 12

                    RosterSearchField {
                        id: search

                        viewModel: page.viewModel
                    }
                    Item {
                        width: Math.max(12, controls.width - search.width - filter.width
                                            - inviteButton.width - 3 * controls.spacing)
                        height: 1
                    }
                    RoleFilterMenu {
                        id: filter

                        viewModel: page.viewModel
                    }
                    ButtonBase {
                        id: inviteButton

                        objectName: "people-invite-button"
                        text: qsTr("Invite people")
                        accessibleName: text
                        enabled: page.viewModel.canInvite
                        disabledOpacity: 0.45
                        hoverScale: 1.02
                        implicitWidth: inviteLabel.implicitWidth + 40
                        implicitHeight: 40
                        padding: 0
                        // A near-black capsule with white ink in both appearances.
                        fillColor: Qt.rgba(0.1, 0.1, 0.11, 1)
                        contentColor: "white"
                        ToolTip.visible: hoverArea.hovered
                        ToolTip.text: page.viewModel.inviteHelp
                        ToolTip.delay: 600
                        HoverHandler { id: hoverArea }
                        background: Rectangle {
                            radius: Theme.capsuleRadius(height)
                            color: inviteButton.fillColor
                        }
                        contentItem: Item {
                            Row {
                                id: inviteLabel

                                anchors.centerIn: parent
                                spacing: 8

                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "person.badge.plus"
                                    size: 13
                                    color: inviteButton.contentColor
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: inviteButton.text
                                    textFormat: Text.PlainText
                                    font: Theme.roundedFont(13, "semibold")
                                    color: inviteButton.contentColor
                                }
                            }
                        }
                        onClicked: page.viewModel.invite()
                    }
                }

                Item { width: 1; height: 14; visible: notice.visible }
                Rectangle {
                    id: notice

                    objectName: "people-notice"
                    visible: page.viewModel.available && page.viewModel.notice.length > 0
                    width: parent.width
                    height: noticeText.implicitHeight + 20
                    radius: 12
                    color: Theme.tiffanyBlueFill
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: page.viewModel.notice

                    Icon {
                        id: noticeIcon

                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        name: "exclamationmark.circle"
                        size: 13
                        color: Theme.tiffanyBlueForeground
                    }
                    Text {
                        id: noticeText

                        anchors.left: noticeIcon.right
                        anchors.leftMargin: 10
                        anchors.right: dismiss.left
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        wrapMode: Text.Wrap
                        text: page.viewModel.notice
                        textFormat: Text.PlainText
                        font: Theme.font("caption")
                        color: Theme.tiffanyBlueForeground
                    }
                    PlainButton {
                        id: dismiss

                        objectName: "people-notice-dismiss"
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        symbol: "xmark"
                        symbolSize: 10
                        symbolColor: Theme.tiffanyBlueForeground
                        accessibleName: qsTr("Dismiss message")
                        onClicked: page.viewModel.dismissNotice()
                    }
                }

                Item { width: 1; height: 30; visible: !page.viewModel.available }
                SoftGlassCard {
                    objectName: "people-roster-unavailable"
                    visible: !page.viewModel.available
                    width: parent.width
                    height: unavailableText.implicitHeight + 40
                    radius: 16
                    fillOpacity: 0.82
                    shadowOpacity: 0.025
                    Accessible.role: Accessible.StaticText
                    Accessible.name: unavailableTitle.text + ". " + unavailableBody.text

                    Column {
                        id: unavailableText

                        x: 20
                        y: 20
                        width: parent.width - 40
                        spacing: 8

                        Text {
                            id: unavailableTitle

                            text: qsTr("Roster unavailable")
                            textFormat: Text.PlainText
                            font: Theme.font("cardTitle")
                            color: Theme.primaryText
                        }
                        Text {
                            id: unavailableBody

                            width: parent.width
                            wrapMode: Text.Wrap
                            text: qsTr("This workspace isn't connected to the Velnor backend on this computer, so there's no member list to show.")
                            textFormat: Text.PlainText
                            font: Theme.font("caption")
                            color: Theme.secondaryText
                        }
                    }
                }
            }
        }
        footer: Item { width: list.width; height: 48 }

        delegate: DelegateChooser {
            role: "kind"

            DelegateChoice {
                roleValue: PeopleAccessViewModel.MembersHeader

                Item {
                    required property int sectionCount

                    objectName: "people-members-section"
                    x: page.columnX
                    width: page.columnWidth
                    height: membersHeader.height + columns.height

                    PeopleSectionHeader {
                        id: membersHeader

                        width: parent.width
                        title: qsTr("Members")
                        count: parent.sectionCount
                    }
                    PeopleCardSlice {
                        id: columns

                        y: membersHeader.height
                        width: parent.width
                        height: columnTitles.implicitHeight + 31
                        roundsTop: true

                        Row {
                            id: columnTitles

                            x: 20
                            y: 15
                            width: parent.width - 40

                            Repeater {
                                model: [
                                    { title: qsTr("Member"), width: columnTitles.width - 190 - 150 - 44 },
                                    { title: qsTr("Role"), width: 190 },
                                    { title: qsTr("Access"), width: 150 }
                                ]
                                Text {
                                    required property var modelData

                                    width: modelData.width
                                    text: modelData.title
                                    textFormat: Text.PlainText
                                    font: Theme.font("label")
                                    color: Theme.secondaryText
                                }
                            }
                        }
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 1
                            color: Theme.current.wash(0.06)
                        }
                    }
                }
            }
            DelegateChoice {
                roleValue: PeopleAccessViewModel.Member

                MemberRow {
                    viewModel: page.viewModel
                    x: page.columnX
                    width: page.columnWidth
                    height: implicitHeight
                }
            }
            DelegateChoice {
                roleValue: PeopleAccessViewModel.MembersEmpty

                PeopleEmptyRow {
                    objectName: "people-members-empty"
                    x: page.columnX
                    width: page.columnWidth
                }
            }
            DelegateChoice {
                roleValue: PeopleAccessViewModel.MembersMore

                PeopleLoadMoreRow {
                    objectName: "people-load-more-members"
                    x: page.columnX
                    width: page.columnWidth
                    onActivated: page.viewModel.loadMoreMembers()
                }
            }
            DelegateChoice {
                roleValue: PeopleAccessViewModel.MembersEnd

                PeopleCardEnd {
                    x: page.columnX
                    width: page.columnWidth
                    gap: 26
                }
            }
            DelegateChoice {
                roleValue: PeopleAccessViewModel.InvitationsHeader

                PeopleSectionHeader {
                    required property string sectionTitle
                    required property string sectionSubtitle
                    required property int sectionCount

                    objectName: "people-invitations-section"
                    x: page.columnX
                    width: page.columnWidth
                    height: implicitHeight
                    title: sectionTitle
                    subtitle: sectionSubtitle
                    count: sectionCount
                }
            }
            DelegateChoice {
                roleValue: PeopleAccessViewModel.Invitation

                InvitationRow {
                    viewModel: page.viewModel
                    x: page.columnX
                    width: page.columnWidth
                    height: implicitHeight
                    roundsTop: invitationFirst
                }
            }
            DelegateChoice {
                roleValue: PeopleAccessViewModel.InvitationsEmpty

                PeopleEmptyRow {
                    objectName: "people-invitations-empty"
                    x: page.columnX
                    width: page.columnWidth
                    roundsTop: true
                }
            }
            DelegateChoice {
                roleValue: PeopleAccessViewModel.InvitationsMore

                PeopleLoadMoreRow {
                    objectName: "people-load-more-invitations"
                    x: page.columnX
                    width: page.columnWidth
                    onActivated: page.viewModel.loadMoreInvitations()
                }
            }
            DelegateChoice {
                roleValue: PeopleAccessViewModel.InvitationsEnd

                PeopleCardEnd {
                    x: page.columnX
                    width: page.columnWidth
                    gap: 0
                }
            }
        }
    }

    // Made while a confirmation is asked for, dropped when it is answered.
    Loader {
        active: page.viewModel.confirming
        sourceComponent: ConfirmationDialog {
            shown: page.viewModel.confirming
            title: page.viewModel.confirmationTitle
            message: page.viewModel.confirmationMessage
            actionTitle: page.viewModel.confirmationAction
            destructive: page.viewModel.confirmationDestructive
            onConfirmed: page.viewModel.confirm()
            onCancelled: page.viewModel.cancelConfirmation()
        }
    }
}
