import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// One agent's profile card over a dimming of the whole window, while the store presents an agent
// profile. A click on the dimming closes it; the dimming takes the pointer from the workspace
// under it; the card's own controls act inside it.
// While it is up the keyboard stays in the card (Tab and Shift+Tab go round its controls), and
// when it closes the focus goes back to where it was when the card opened.
//
//   AgentProfileOverlay { anchors.fill: parent; viewModel: canvas.profileOverlay }
FocusScope {
    id: overlay

    required property AgentProfileOverlayViewModel viewModel

    // Drawn while presented, and longer while the layer that holds it fades it out.
    property bool drawn: viewModel.presented
    readonly property bool presented: viewModel.presented
    function holds(item) {
        for (let at = item; at; at = at.parent)
            if (at === overlay)
                return true
        return false
    }
    // The card takes the keyboard; the layer that holds it keeps it there while it is up and
    // gives it back when it closes (ModalFocus).
    function takeFocus() {
        if (!holds(Window.activeFocusItem))
            card.forceActiveFocus()
    }
    onPresentedChanged: if (presented) takeFocus()
    // Made on the first presentation: placed in the window only once made.
    Component.onCompleted: Qt.callLater(() => { if (overlay.presented) overlay.takeFocus() })

    objectName: "agent-profile-overlay"
    visible: drawn

    // Over the whole window, it takes the pointer from what it covers (a click, the wheel,
    // hover): one click on it closes the card.
    DimmingLayer {
        objectName: "agent-profile-dimming"
        anchors.fill: parent
        color: Theme.current.blackInk(overlay.viewModel.dimmingOpacity(Theme.dark))
        onDismissed: overlay.viewModel.dismiss()
    }

    Rectangle {
        id: card

        objectName: "agent-profile-card"
        anchors.centerIn: parent
        width: 380
        height: content.implicitHeight + 56
        radius: 24
        color: Theme.detailPanelFill
        // A dialog named by the agent's name, as its heading shows it.
        Accessible.role: Accessible.Dialog
        Accessible.name: overlay.viewModel.name

        // Clicks on the card stay on the card: they never reach the dimming.
        MouseArea {
            anchors.fill: parent
        }
        SoftShadow {
            objectName: "agent-profile-shadow"
            z: -1
            anchors.fill: parent
            radius: card.radius
            blur: 30
            offsetY: 12
            color: Theme.current.shadowInk(0.10)
        }

        Column {
            id: content

            x: 28
            y: 28
            width: parent.width - 56

            Item {
                width: content.width
                height: 96

                MemberAvatar {
                    name: overlay.viewModel.name
                    isAgent: overlay.viewModel.isAgent
                    avatarStyle: overlay.viewModel.avatarStyle
                    avatarURL: overlay.viewModel.avatarURL
                    size: 96
                }
                // Nothing to offer yet: shown, off, and saying why. A disabled button hears no
                // hover, so the holder shows the reason.
                Item {
                    objectName: "agent-profile-options-holder"
                    anchors.right: parent.right
                    width: 30
                    height: 30
                    HoverHandler { id: optionsHover }
                    ToolTip.visible: optionsHover.hovered
                    ToolTip.text: overlay.viewModel.optionsHelp
                    ToolTip.delay: 600

                    // A kit button, so that the kit's one unavailable rule is the one applied.
                    ButtonBase {
                        id: options

                        objectName: "agent-profile-options"
                        containmentMask: CapsuleHitShape { target: options }
                        anchors.fill: parent
                        padding: 4
                        symbol: "ellipsis"
                        enabled: overlay.viewModel.optionsEnabled
                        accessibleName: qsTr("Agent options")
                        unavailableReason: overlay.viewModel.optionsHelp
                        unavailableHint: overlay.viewModel.optionsHint
                        contentItem: Icon { name: "ellipsis"; size: 15; color: Theme.secondaryText }
                        background: Item {}
                    }
                }
            }
            Item { width: 1; height: 26 }
            Row {
                spacing: 10

                Text {
                    objectName: "agent-profile-name"
                    anchors.verticalCenter: parent.verticalCenter
                    // No line limit: a long name wraps beside the badge.
                    width: Math.min(implicitWidth, content.width - badge.width - 10)
                    wrapMode: Text.Wrap
                    text: overlay.viewModel.name
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(24, "bold")
                    color: Theme.primaryText
                }
                PlainButton {
                    id: badge

                    objectName: "agent-profile-badge"
                    containmentMask: CapsuleHitShape { target: badge }
                    anchors.verticalCenter: parent.verticalCenter
                    padding: 0
                    accessibleName: qsTr("Agent")
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Open agent passport")
                    hoverEnabled: true
                    onClicked: overlay.viewModel.openPassport()
                    contentItem: Text {
                        leftPadding: 10
                        rightPadding: 10
                        topPadding: 5
                        bottomPadding: 5
                        text: qsTr("Agent")
                        textFormat: Text.PlainText
                        font: Theme.font("label")
                        color: overlay.viewModel.badgeText
                    }
                    background: Rectangle {
                        radius: Theme.capsuleRadius(height)
                        color: overlay.viewModel.badgeFill
                        border.width: badge.visualFocus ? 2 : 0
                        border.color: Theme.settingsAccent
                    }
                }
            }
            Item { width: 1; height: 10 }
            Text {
                objectName: "agent-profile-caption"
                width: content.width
                visible: text.length > 0
                text: overlay.viewModel.caption
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: Theme.roundedFont(15, "regular")
                color: Theme.secondaryText
            }
            Item { width: 1; height: 20 }
            Item {
                width: content.width
                height: pill.visible ? pill.height : 0

                Rectangle {
                    id: pill

                    objectName: "agent-profile-skills"
                    visible: overlay.viewModel.showsSkillsPill
                    width: pillText.implicitWidth + 28
                    height: pillText.implicitHeight + 18
                    radius: Theme.capsuleRadius(height)
                    color: Theme.detailPanelFill
                    border.width: 1
                    border.color: Theme.dark ? Theme.current.whiteInk(0.19) : Theme.current.blackInk(0.10)

                    Text {
                        id: pillText

                        anchors.centerIn: parent
                        text: overlay.viewModel.skillsPillText
                        textFormat: Text.PlainText
                        font: Theme.font("bodyMedium")
                        color: Theme.primaryText
                    }
                }
            }
            Item { width: 1; height: 24 }
            Row {
                spacing: 22

                Repeater {
                    model: [
                        { value: overlay.viewModel.effortValue, label: qsTr("Efforts"),
                          help: overlay.viewModel.effortHelp, id: "effort" },
                        { value: overlay.viewModel.tokensValue, label: qsTr("Tokens"),
                          help: overlay.viewModel.tokensHelp, id: "tokens" }
                    ]
                    // The figure and its label side by side, 6 apart, on the figure's baseline.
                    delegate: Item {
                        required property var modelData

                        objectName: "agent-profile-stat-" + modelData.id
                        implicitWidth: label.x + label.implicitWidth
                        implicitHeight: Math.max(figure.implicitHeight,
                                                 label.y + label.implicitHeight)

                        Text {
                            id: figure

                            objectName: "agent-profile-stat-value"
                            text: modelData.value
                            textFormat: Text.PlainText
                            font: Theme.roundedFont(20, "bold")
                            color: Theme.primaryText
                        }
                        Text {
                            id: label

                            objectName: "agent-profile-stat-label"
                            anchors.left: figure.right
                            anchors.leftMargin: 6
                            anchors.baseline: figure.baseline
                            text: modelData.label
                            textFormat: Text.PlainText
                            font: Theme.roundedFont(15, "regular")
                            color: Theme.secondaryText
                        }
                        HoverHandler { id: statHover }
                        ToolTip.visible: statHover.hovered
                        ToolTip.text: modelData.help
                    }
                }
            }
            Item { width: 1; height: 28 }
            Row {
                spacing: 12
                width: content.width

            PlainButton {
                id: passport

                objectName: "agent-profile-passport"
                containmentMask: CapsuleHitShape { target: passport }
                width: content.width - 60
                height: 48
                accessibleName: text
                text: qsTr("Agent passport")
                onClicked: overlay.viewModel.openPassport()
                contentItem: Text {
                    text: passport.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font: Theme.roundedFont(15, "medium")
                    color: overlay.viewModel.passportButtonText
                }
                background: Rectangle {
                    radius: 24
                    color: overlay.viewModel.passportButtonFill
                    border.width: passport.visualFocus ? 2 : 0
                    border.color: Theme.settingsAccent
                }
            }
            // Closed buttons stay visible, dimmed, and say why.
            CapabilityGated {
                id: messageGate
                gate: overlay.viewModel.messageGate
                PlainButton {
                    id: message

                    objectName: "agent-profile-message"
                    containmentMask: CapsuleHitShape { target: message }
                    width: 48
                    height: 48
                    symbol: "bubble"
                    symbolSize: 17
                    symbolColor: overlay.viewModel.passportButtonText
                    enabled: overlay.viewModel.messageEnabled
                    accessibleName: overlay.viewModel.messageAccessibleName
                    Accessible.role: messageGate.announcedAsButton ? Accessible.Button
                                                               : Accessible.StaticText
                    Accessible.description: overlay.viewModel.messageAnnouncement
                                            || messageGate.gate.accessibleHint || ""
                    hoverEnabled: true
                    ToolTip.visible: hovered
                    ToolTip.text: overlay.viewModel.messageHelp
                    onClicked: overlay.viewModel.activateMessage()
                    background: Rectangle {
                        radius: 24
                        color: overlay.viewModel.passportButtonFill
                        border.width: message.visualFocus ? 2 : 0
                        border.color: Theme.settingsAccent
                    }
                }
            }
            }
        }
    }
}
