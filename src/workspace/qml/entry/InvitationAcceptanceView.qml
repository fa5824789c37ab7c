import QtQuick
import Velnor
import "../design"

// The invitation screen over the whole window: the logo and, below it, the screen of the
// invitation's phase (a progress line, a message panel with up to two buttons, or the invitation
// card). It covers whatever the gate shows and takes the clicks and keys meant for it; the window
// fades it in and out.
Item {
    id: view

    required property InvitationAcceptanceViewModel viewModel
    readonly property EntryAppearance appearance: viewModel.appearance

    // One container, known by its identifier alone: its children are read as they are.
    objectName: "invitation-acceptance"
    Accessible.role: Accessible.Grouping

    Component.onCompleted: view.focusFirstButton()
    Connections {
        target: view.viewModel
        function onScreenChanged() {
            view.focusFirstButton()
        }
    }
    function focusFirstButton() {
        if (view.viewModel.primaryTitle.length > 0)
            primaryButton.forceActiveFocus(Qt.OtherFocusReason)
        else
            view.forceActiveFocus(Qt.OtherFocusReason)
    }

    // Nothing underneath is reachable while the invitation is shown; its bare background still
    // moves the window, taking the press over from this catch-all.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
        WindowDragHandler { grabPermissions: PointerHandler.CanTakeOverFromItems }
    }

    EntrySurface {
        anchors.fill: parent
        appearance: view.appearance

        Column {
            width: parent.width
            spacing: 22

            // The mark laid out at its own size and drawn 1.2 times larger about its centre: the
            // column keeps its unscaled height, as a scale leaves the layout alone.
            Item {
                width: parent.width
                height: logo.height

                VelnorLogoMark {
                    id: logo

                    anchors.centerIn: parent
                    scale: 1.2
                }
            }

            Column {
                objectName: view.viewModel.identifier
                width: parent.width
                spacing: 16
                Accessible.role: Accessible.Grouping
                // Only the invitation card's panel is labelled; the others are known by their
                // identifier.
                Accessible.name: view.viewModel.layout === InvitationScreenLayout.Review
                                 ? view.viewModel.accessibleName : ""

                Spinner {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: view.viewModel.layout === InvitationScreenLayout.Progress
                    running: visible
                    size: 32  // the large control size
                    color: view.appearance.secondaryText
                }
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: view.viewModel.layout === InvitationScreenLayout.Message
                    name: view.viewModel.symbol
                    size: 30
                    color: view.appearance.secondaryText
                }
                Text {
                    objectName: "invitation-title"
                    width: parent.width
                    visible: text.length > 0
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: view.viewModel.title
                    textFormat: Text.PlainText
                    font.family: Theme.serifFamily
                    font.pixelSize: 34
                    color: view.appearance.primaryText
                }

                // The invitation card.
                Rectangle {
                    objectName: "invitation-card"
                    visible: view.viewModel.layout === InvitationScreenLayout.Review
                    width: parent.width
                    height: card.height + 32
                    radius: 14
                    color: Theme.lightCardFill

                    // White in both appearances, lifted by its shadow alone.
                    SoftShadow {
                        z: -1
                        anchors.fill: parent
                        radius: 14
                        blur: 8
                        offsetY: 2
                        color: Qt.rgba(0, 0, 0, view.appearance.dark ? 0.20 : 0.05)
                    }

                    Column {
                        id: card

                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 4

                        Text {
                            objectName: "invitation-workspace"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: view.viewModel.workspaceName
                            textFormat: Text.PlainText
                            font: Theme.font("sectionTitle")
                            color: Theme.lightCardInk
                        }
                        Repeater {
                            model: [
                                { name: "invitation-inviter", line: view.viewModel.inviterLine, font: "caption", color: Theme.lightCardSecondaryInk },
                                { name: "invitation-role", line: view.viewModel.roleLine, font: "caption", color: Theme.lightCardSecondaryInk },
                                { name: "invitation-expiry", line: view.viewModel.expiryLine, font: "label", color: Theme.lightCardTertiaryInk }
                            ]
                            delegate: Text {
                                required property var modelData

                                objectName: modelData.name
                                width: card.width
                                visible: text.length > 0
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.WordWrap
                                text: modelData.line
                                textFormat: Text.PlainText
                                font: Theme.font(modelData.font)
                                color: modelData.color
                            }
                        }
                    }
                }

                Text {
                    objectName: "invitation-message"
                    width: parent.width
                    visible: text.length > 0
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: view.viewModel.message
                    textFormat: Text.PlainText
                    font.family: Theme.roundedFamily
                    font.pixelSize: 14
                    color: view.appearance.secondaryText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    objectName: "invitation-note"
                    width: parent.width
                    visible: text.length > 0
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: view.viewModel.note
                    textFormat: Text.PlainText
                    font.family: Theme.roundedFamily
                    font.pixelSize: 13
                    color: Theme.tertiaryText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: view.viewModel.primaryTitle.length > 0
                         || view.viewModel.secondaryTitle.length > 0
                    spacing: 12

                    EntryPrimaryButton {
                        id: primaryButton

                        objectName: view.viewModel.primaryIdentifier
                        anchors.verticalCenter: parent.verticalCenter
                        visible: title.length > 0
                        appearance: view.appearance
                        title: view.viewModel.primaryTitle
                        onClicked: view.viewModel.triggerPrimary()
                    }
                    EntrySecondaryButton {
                        id: secondaryButton

                        objectName: view.viewModel.secondaryIdentifier
                        anchors.verticalCenter: parent.verticalCenter
                        visible: title.length > 0
                        appearance: view.appearance
                        title: view.viewModel.secondaryTitle
                        onClicked: view.viewModel.triggerSecondary()
                    }
                }
            }
        }
    }
}
