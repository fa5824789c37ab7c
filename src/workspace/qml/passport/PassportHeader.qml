// The top of an agent's passport: the avatar with the working indicator, the message and close
// buttons, the name with its "Agent" badge, and the readiness chips. The page's surface is a
// fixed light card, so the texts take the inks the page hands in.
//
//   PassportHeader { width: body.width; viewModel: page.viewModel; ink: page.ink; inkSecondary: page.inkSecondary }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

Column {
    id: header

    required property AgentPassportViewModel viewModel
    required property color ink
    required property color inkSecondary
    // Adaptive: black in the light appearance, white in the dark one.
    readonly property color buttonCircle: Theme.dark ? Theme.current.whiteInk(0.08)
                                                     : Theme.current.blackInk(0.05)

    spacing: 0

    // Avatar with the working indicator, then the message and close buttons.
    Item {
        width: header.width
        height: 100

        Item {
            width: 99.84
            height: 99.84

            // The working indicator: shown at once when a run starts, settling away when it
            // ends. The kind it had while the run lasted stays while it settles.
            Item {
                id: indicator

                objectName: "agent-passport-working-indicator"
                property bool glow: false
                anchors.fill: parent
                opacity: 0
                visible: opacity > 0
                states: State {
                    name: "running"
                    when: header.viewModel.isRunning
                    PropertyChanges { target: indicator; opacity: 1 }
                }
                transitions: Transition {
                    from: "running"
                    to: ""
                    NumberAnimation {
                        property: "opacity"
                        duration: Theme.runTerminalSettleMs
                        easing.type: Easing.OutQuad
                    }
                }
                Binding {
                    target: indicator
                    property: "glow"
                    value: header.viewModel.showsGlow
                    when: header.viewModel.isRunning
                    restoreMode: Binding.RestoreNone
                }

                GlowAura {
                    anchors.centerIn: parent
                    size: 78
                    visible: indicator.glow
                }
                Rectangle {
                    objectName: "agent-passport-resting-ring"
                    anchors.centerIn: parent
                    visible: !indicator.glow
                    width: 78 * 1.12
                    height: width
                    radius: Theme.capsuleRadius(width)
                    color: "transparent"
                    border.width: Math.max(78 * 0.07, 1.6)
                    border.color: Theme.current.withOpacity(header.viewModel.tint, 0.85)
                    Accessible.ignored: true
                }
            }
            MemberAvatar {
                anchors.centerIn: parent
                name: header.viewModel.name
                isAgent: true
                avatarStyle: header.viewModel.avatarStyle
                avatarURL: header.viewModel.avatarURL
                size: 78
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 8

            // Offered, dimmed with its reason, or refused, as the one capability gate says.
            CapabilityGated {
                id: messageGate
                gate: header.viewModel.messageGate
                PlainButton {
                    id: messageButton

                    objectName: "agent-passport-message"
                    width: 28
                    height: 28
                    symbol: "bubble"
                    symbolSize: 12
                    symbolColor: header.inkSecondary
                    enabled: header.viewModel.messageEnabled
                    accessibleName: header.viewModel.messageAccessibleName
                    Accessible.role: messageGate.announcedAsButton ? Accessible.Button
                                                           : Accessible.StaticText
                    Accessible.description: header.viewModel.messageAnnouncement
                                        || messageGate.gate.accessibleHint || ""
                    hoverEnabled: true
                    ToolTip.visible: hovered
                    ToolTip.text: header.viewModel.messageHelp
                    onClicked: header.viewModel.activateMessage()
                    background: Rectangle { radius: 14; color: header.buttonCircle }
                }
            }
            PlainButton {
                objectName: "agent-passport-close"
                width: 28
                height: 28
                symbol: "xmark"
                symbolSize: 12
                symbolColor: header.inkSecondary
                accessibleName: qsTr("Close passport")
                onClicked: header.viewModel.close()
                background: Rectangle { radius: 14; color: header.buttonCircle }
            }
        }
    }
    Item { width: 1; height: 12 }
    Row {
        spacing: 8

        Text {
            objectName: "agent-passport-name"
            text: header.viewModel.name
            textFormat: Text.PlainText
            font: Theme.font("pageTitle")
            color: header.ink
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: badge.implicitWidth + 16
            height: 20
            radius: 10
            color: Theme.agentBadgeFill

            Text {
                id: badge

                anchors.centerIn: parent
                text: qsTr("Agent")
                textFormat: Text.PlainText
                font: Theme.font("label")
                color: Theme.agentBadgeInk
            }
        }
    }
    Item { width: 1; height: 12 }
    // Two chips a line, each line on its own: a line's second chip follows its own first one.
    Column {
        objectName: "agent-passport-readiness"
        spacing: 8
        Accessible.role: Accessible.Grouping
        Accessible.name: qsTr("Readiness")

        Repeater {
            model: Math.ceil(header.viewModel.chips.count / 2)
            delegate: Row {
                id: line

                required property int index
                readonly property int start: index * 2

                spacing: 8

                // Each line makes only its own chips: a chip is heard once, in strip order.
                Repeater {
                    model: header.viewModel.chips
                    delegate: Loader {
                        id: chip

                        required property int index
                        required property string title
                        required property string value
                        required property string icon
                        required property string help

                        active: index >= line.start && index < line.start + 2
                        visible: active
                        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                        sourceComponent: Rectangle {
                            objectName: "agent-passport-chip:" + chip.title
                            width: chipRow.implicitWidth + 24
                            height: chipRow.implicitHeight + 16
                            radius: Theme.capsuleRadius(height)
                            color: header.viewModel.surfaceFill
                            border.width: 1
                            border.color: Theme.dark ? Theme.current.whiteInk(0.19)
                                                      : Theme.current.blackInk(0.10)
                            Accessible.role: Accessible.StaticText
                            Accessible.name: chip.title
                            Accessible.description: chip.value
                            HoverHandler { id: chipHover }
                            ToolTip.visible: chipHover.hovered
                            ToolTip.text: chip.help

                            Row {
                                id: chipRow

                                anchors.centerIn: parent
                                spacing: 4

                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: chip.icon
                                    size: 11
                                    color: header.inkSecondary
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: chip.title
                                    textFormat: Text.PlainText
                                    font: Theme.font("label")
                                    color: header.ink
                                    maximumLineCount: 1
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
