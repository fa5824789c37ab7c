// The people-and-access page in the detail column: the title, the controls row (search, role
// filter, invite button), the notice of a failed action, then the member roster and the pending
// invitations, each a header over one card; without a roster store, the unavailable card alone.
// The content is a column at most 1180 points wide, centred, 36 points inside its edges. Each
// time the page comes on screen the lists reload.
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

    // A plain stack in a scroll view: the header, the controls, the notice, then the two
    // sections, each a header over one card.
    Flickable {
        id: list

        objectName: "people-list"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: content.height + 48
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: content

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
                    // Reached by Tab; a click only opens the invite window and leaves the
                    // keyboard where it was.
                    focusPolicy: Qt.TabFocus
                    disabledOpacity: 0.45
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
                // One element, heard by its message; the dismiss mark stays its own button.
                Accessible.role: Accessible.StaticText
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

                    objectName: "people-notice-text"
                    anchors.left: noticeIcon.right
                    anchors.leftMargin: 10
                    anchors.right: dismiss.left
                    // The row's 10 falls on both sides of the flexible gap before the mark.
                    anchors.rightMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    wrapMode: Text.Wrap
                    text: page.viewModel.notice
                    textFormat: Text.PlainText
                    font: Theme.font("caption")
                    color: Theme.tiffanyBlueForeground
                    // Heard through the banner's own name.
                    Accessible.ignored: true
                }
                PlainButton {
                    id: dismiss

                    objectName: "people-notice-dismiss"
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    // The plain style: the button is its 10-point glyph.
                    width: 10
                    height: 10
                    padding: 0
                    symbol: "xmark"
                    symbolSize: 10
                    symbolColor: Theme.tiffanyBlueForeground
                    // A press neither shrinks nor fades it.
                    pressFeedback: false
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

            // The roster: its header, then one card of the column titles and the members (or
            // the empty line), and "Load more people" while further pages exist.
            Item { width: 1; height: 22; visible: page.viewModel.available }
            Item {
                id: membersSection

                objectName: "people-members-section"
                visible: page.viewModel.available
                width: parent.width
                height: membersHeader.height + membersCard.height
                // A container of its header and rows, which are read one by one; no label of its own.
                Accessible.role: Accessible.Grouping

                PeopleSectionHeader {
                    id: membersHeader

                    width: parent.width
                    title: qsTr("Members")
                    count: page.viewModel.memberCount
                }
                SoftGlassCard {
                    id: membersCard

                    objectName: "people-members-card"
                    y: membersHeader.height
                    width: parent.width
                    height: membersColumn.height
                    radius: 16
                    fillOpacity: 0.82
                    shadowOpacity: 0.025

                    Column {
                        id: membersColumn

                        width: parent.width

                        Item {
                            width: parent.width
                            height: columnTitles.implicitHeight + 30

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
                        }
                        Rectangle {
                            width: parent.width
                            height: 1
                            color: Theme.current.wash(0.06)
                        }
                        Repeater {
                            model: page.viewModel.available ? page.viewModel.memberCard : null

                            delegate: DelegateChooser {
                                role: "kind"

                                DelegateChoice {
                                    roleValue: PeopleAccessViewModel.Member

                                    MemberRow {
                                        viewModel: page.viewModel
                                        width: membersColumn.width
                                        height: implicitHeight
                                    }
                                }
                                DelegateChoice {
                                    roleValue: PeopleAccessViewModel.MembersEmpty

                                    PeopleEmptyRow {
                                        objectName: "people-members-empty"
                                        width: membersColumn.width
                                    }
                                }
                                DelegateChoice {
                                    roleValue: PeopleAccessViewModel.MembersMore

                                    PeopleLoadMoreRow {
                                        objectName: "people-load-more-members"
                                        width: membersColumn.width
                                        onActivated: page.viewModel.loadMoreMembers()
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // The pending invitations, only for a member who may see them.
            Item {
                width: 1
                height: 26
                visible: page.viewModel.available && page.viewModel.showsInvitations
            }
            Item {
                objectName: "people-invitations-section"
                visible: page.viewModel.available && page.viewModel.showsInvitations
                width: parent.width
                height: invitationsHeader.height + invitationsCard.height
                // A container of its header and rows, which are read one by one; no label of its own.
                Accessible.role: Accessible.Grouping

                PeopleSectionHeader {
                    id: invitationsHeader

                    width: parent.width
                    title: qsTr("Pending invitations")
                    subtitle: qsTr("Invitations expire after seven days.")
                    count: page.viewModel.invitationCount
                }
                SoftGlassCard {
                    id: invitationsCard

                    objectName: "people-invitations-card"
                    y: invitationsHeader.height
                    width: parent.width
                    height: invitationsColumn.height
                    radius: 16
                    fillOpacity: 0.82
                    shadowOpacity: 0.025

                    Column {
                        id: invitationsColumn

                        width: parent.width

                        Repeater {
                            model: page.viewModel.available ? page.viewModel.invitationCard : null

                            delegate: DelegateChooser {
                                role: "kind"

                                DelegateChoice {
                                    roleValue: PeopleAccessViewModel.Invitation

                                    InvitationRow {
                                        viewModel: page.viewModel
                                        width: invitationsColumn.width
                                        height: implicitHeight
                                    }
                                }
                                DelegateChoice {
                                    roleValue: PeopleAccessViewModel.InvitationsEmpty

                                    PeopleEmptyRow {
                                        objectName: "people-invitations-empty"
                                        width: invitationsColumn.width
                                    }
                                }
                                DelegateChoice {
                                    roleValue: PeopleAccessViewModel.InvitationsMore

                                    PeopleLoadMoreRow {
                                        objectName: "people-load-more-invitations"
                                        width: invitationsColumn.width
                                        onActivated: page.viewModel.loadMoreInvitations()
                                    }
                                }
                            }
                        }
                    }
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
