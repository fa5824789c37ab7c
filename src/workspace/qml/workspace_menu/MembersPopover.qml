import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// The selected channel's members, 300 by 360 points: each with avatar, name, role and presence
// dot, which gains a ring while a run of the member is in progress (a still ring where motion is
// not wanted). Presence alone is not announced; a run is, as "Running now".
//
//   MembersPopover { viewModel: header.viewModel.membersPopover }
Item {
    id: popover

    required property MembersPopoverViewModel viewModel

    objectName: "members-popover"
    implicitWidth: 300
    implicitHeight: 360

    Column {
        anchors.fill: parent

        Text {
            objectName: "members-popover-title"
            leftPadding: 16
            rightPadding: 16
            topPadding: 14
            bottomPadding: 14
            text: popover.viewModel.title
            textFormat: Text.PlainText
            font: Theme.roundedFont(16, "semibold")
            color: Theme.primaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Rectangle {
            width: popover.width
            height: 1
            color: Theme.current.hairline(0.07)
        }
        ListView {
            objectName: "members-popover-list"
            width: popover.width
            height: popover.height - y
            clip: true
            spacing: 4
            topMargin: 6
            bottomMargin: 6
            model: popover.viewModel.members
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: Item {
                id: member

                required property var model
                objectName: "members-popover-row"
                width: ListView.view.width
                // As tall as its tallest part (the two lines of text outgrow the 28-point
                // avatar) and 6 points more above and below.
                height: rowStack.implicitHeight + 12

                Row {
                    id: rowStack
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 24
                    spacing: 10

                    MemberAvatar {
                        anchors.verticalCenter: parent.verticalCenter
                        name: member.model.name
                        isAgent: member.model.isAgent
                        avatarStyle: member.model.avatarStyle
                        avatarURL: member.model.avatarURL
                        size: 28
                    }
                    Column {
                        objectName: "members-popover-texts"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 28 - 15 - 2 * parent.spacing
                        spacing: 2
                        Text {
                            width: parent.width
                            elide: Text.ElideRight
                            text: member.model.name
                            textFormat: Text.PlainText
                            font: Theme.roundedFont(13, "medium")
                            color: Theme.primaryText
                        }
                        Text {
                            width: parent.width
                            elide: Text.ElideRight
                            text: member.model.role
                            textFormat: Text.PlainText
                            font: Theme.roundedFont(11, "regular")
                            color: Theme.secondaryText
                        }
                    }
                    // The presence dot, ringed while a run is in progress.
                    Item {
                        objectName: "presence-dot-" + member.model.memberID
                        anchors.verticalCenter: parent.verticalCenter
                        width: 15
                        height: 15
                        Accessible.role: Accessible.StaticText
                        Accessible.name: popover.viewModel.runningLabel
                        Accessible.ignored: !member.model.running

                        WorkingRing {
                            anchors.centerIn: parent
                            visible: member.model.running && popover.viewModel.animatesRing
                            size: 15
                        }
                        Rectangle {
                            anchors.fill: parent
                            visible: member.model.running && !popover.viewModel.animatesRing
                            radius: Theme.capsuleRadius(width)
                            color: "transparent"
                            border.width: 1.6
                            border.color: Theme.tiffanyBlueForeground
                        }
                        Rectangle {
                            anchors.centerIn: parent
                            width: 7
                            height: 7
                            radius: 3.5
                            color: Theme.current.systemTint(member.model.offline ? "gray" : "green")
                        }
                    }
                }
            }
        }
    }
}
