import QtQuick
import QtQuick.Controls
import Velnor
import "../design"
import "../shell"
import "../sidebar"

// The bar above a channel, 76 points high: the channel's identity mark and name (a "Public" badge
// for a public channel), the four workspace tabs, the refresh button, and the members chip and
// invite button, which open the people page. A full-page surface hides the chip and the button.
//
//   WorkspaceHeaderView { width: parent.width; viewModel: canvas.header
//                         refreshButton: canvas.refreshButton }
Item {
    id: header

    required property WorkspaceHeaderViewModel viewModel
    required property WorkspaceRefreshButtonViewModel refreshButton
    // Whether the members popover on the chip is shown; nothing in the header sets it.
    property bool isMembersPresented: false

    objectName: "workspace-header"
    implicitHeight: 76

    // A round control on the soft glass card, with the press feedback of the kit.
    component GlassControl: HoverScaleButton {
        hoverScale: 1
        height: 34
        cornerRadius: 17
        background: SoftGlassCard {
            radius: 17
            fillOpacity: 0.36
            shadowOpacity: 0.012
        }
    }

    Row {
        id: leading

        anchors.left: parent.left
        anchors.leftMargin: 26
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, trailing.x - 28 - x)
        clip: true

        ChannelIdentityMark {
            objectName: "workspace-header-mark"
            anchors.verticalCenter: parent.verticalCenter
            // The title beside it already says what the channel is.
            Accessible.ignored: true
            visible: header.viewModel.hasChannel
            size: 18
            kind: header.viewModel.markKind
            glyph: header.viewModel.markGlyph
            symbol: header.viewModel.markSymbol
            memberName: header.viewModel.markMemberName
            memberIsAgent: header.viewModel.markMemberIsAgent
            memberAvatarStyle: header.viewModel.markMemberAvatarStyle
            memberAvatarURL: header.viewModel.markMemberAvatarURL
        }
        Item { width: header.viewModel.hasChannel ? 8 : 0; height: 1 }
        Text {
            id: title

            objectName: "workspace-header-title"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, leading.width - (header.viewModel.hasChannel ? 26 : 0)
                            - (badge.visible ? badge.width + 10 : 0))
            elide: Text.ElideRight
            maximumLineCount: 1
            text: header.viewModel.title
            textFormat: Text.PlainText
            font: Theme.roundedFont(15, "semibold")
            color: Theme.primaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: header.viewModel.titleAccessibleName
        }
        Item { width: badge.visible ? 10 : 0; height: 1 }
        Rectangle {
            id: badge

            objectName: "workspace-header-public"
            anchors.verticalCenter: parent.verticalCenter
            visible: header.viewModel.showsPublicBadge
            width: badgeText.implicitWidth + 20
            height: 24
            radius: 12
            color: Theme.current.frost(0.6)
            border.width: 1
            border.color: Theme.current.hairline(0.08)
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: header.viewModel.publicBadge
                textFormat: Text.PlainText
                font: Theme.roundedFont(12, "medium")
                color: Theme.secondaryText
            }
        }
    }

    Row {
        id: trailing

        anchors.right: parent.right
        anchors.rightMargin: 26
        anchors.verticalCenter: parent.verticalCenter

        Row {
            objectName: "workspace-header-tabs"
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12

            Repeater {
                model: header.viewModel.tabs
                delegate: PlainButton {
                    id: tab

                    required property var model
                    required property int index
                    objectName: "workspace-tab-" + model.tabID
                    width: Math.max(model.minimumWidth, tabTitle.implicitWidth + 16)
                    height: 44
                    // A plain button: a press neither shrinks nor fades it. The shown tab is
                    // selected to assistive technology as it is drawn.
                    pressFeedback: false
                    accessibleName: model.title
                    Accessible.selected: model.selected
                    onClicked: header.viewModel.selectTab(index)
                    contentItem: Item {
                        Text {
                            id: tabTitle
                            anchors.centerIn: parent
                            text: tab.model.title
                            textFormat: Text.PlainText
                            font: Theme.roundedFont(14, tab.model.selected ? "semibold" : "regular")
                            color: tab.model.selected ? Theme.primaryText : Theme.secondaryText
                            opacity: tab.model.selected ? 1 : 0.86
                        }
                    }
                }
            }
        }

        Item {
            width: refreshHolder.visible ? refresh.width + header.viewModel.refreshTrailingPadding
                                         : 0
            height: 34
            anchors.verticalCenter: parent.verticalCenter
            Item {
                id: refreshHolder
                visible: header.viewModel.showsRefresh
                anchors.fill: parent
                WorkspaceRefreshButton {
                    id: refresh
                    viewModel: header.refreshButton
                }
            }
        }

        Row {
            objectName: "workspace-header-controls"
            anchors.verticalCenter: parent.verticalCenter
            visible: header.viewModel.showsMemberControls
            leftPadding: 12
            spacing: 8

            GlassControl {
                id: members

                objectName: "workspace-header-members"
                width: membersRow.implicitWidth + 24
                // Heard by what it shows, the count (the symbol says nothing); "Channel members"
                // is only its help.
                accessibleName: countText.text
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: header.viewModel.membersHelp
                onClicked: header.viewModel.toggleMembers()

                // The channel's members, attached to the chip and shown while the header's
                // `isMembersPresented` says so; the chip's click opens the people page instead.
                // Made only once presented.
                Loader {
                    active: header.isMembersPresented
                    sourceComponent: Popup {
                        parent: members
                        x: members.width - width
                        y: members.height + 6
                        padding: 0
                        visible: true
                        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
                        onClosed: header.isMembersPresented = false
                        background: Rectangle {
                            radius: 12
                            color: Theme.detailPanelFill
                            border.width: 1
                            border.color: Theme.current.hairline(0.08)
                        }
                        contentItem: MembersPopover {
                            viewModel: header.viewModel.membersPopover
                        }
                    }
                }
                contentItem: Item {
                    Row {
                        id: membersRow
                        anchors.centerIn: parent
                        spacing: 6
                        opacity: 0.82
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "person.2"
                            size: 13
                            color: Theme.primaryText
                        }
                        Text {
                            id: countText
                            objectName: "workspace-header-member-count"
                            anchors.verticalCenter: parent.verticalCenter
                            text: header.viewModel.memberCount
                            textFormat: Text.PlainText
                            font: Theme.roundedFont(13, "medium")
                            color: Theme.primaryText
                        }
                    }
                }
            }
            GlassControl {
                objectName: "workspace-header-invite"
                width: 34
                accessibleName: header.viewModel.inviteHelp
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: header.viewModel.inviteHelp
                onClicked: header.viewModel.invite()
                contentItem: Item {
                    Icon {
                        anchors.centerIn: parent
                        name: "point.3.connected.trianglepath.dotted"
                        size: 13
                        color: Theme.primaryText
                        opacity: 0.78
                    }
                }
            }
        }
    }
}
