import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// The new-message surface: the header (title, the workspace tabs, the participant chip) over an
// empty canvas with one floating, pill-shaped composer near its bottom edge. The tools that have
// nothing to act on yet are drawn unavailable with their reason.
//
//   NewMessageCanvasView { anchors.fill: parent; viewModel: root.newMessage }
Item {
    id: view

    required property NewMessageCanvasViewModel viewModel

    objectName: "new-message-blank-canvas"

    // The canvas starts with nothing focused; Send puts the keyboard back into the field.
    Connections {
        target: view.viewModel
        function onFocusFieldRequested() { field.forceActiveFocus(Qt.OtherFocusReason) }
    }

    readonly property color hairline: Theme.current.hairline(0.08)

    // The tooltip and the accessible name are the label (IconButton shows it as its tip); an
    // unavailable tool shows its reason instead.
    component ToolButton: IconButton {
        property color tint: Theme.secondaryText
        property string help
        width: 36
        height: 36
        raised: true
        symbolSize: 15
        rimOpacity: 0.08
        disabledOpacity: 0.45
        fillColor: Theme.current.frost(0.56)
        contentColor: tint
        unavailableReason: help
    }

    // It lies on the detail column's floating panel and keeps to its rounded corners.
    Rectangle {
        anchors.fill: parent
        radius: 24
        color: Theme.newMessageSurface
    }

    // The header: its row (as tall as its tallest item, a tab) centred in the column's 76-point
    // header strip, then moved 22 points down.
    Item {
        id: header

        objectName: "new-message-header"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 26
        anchors.rightMargin: 12
        readonly property real stripHeight: 76
        height: 42
        y: (stripHeight - height) / 2 + 22

        Text {
            objectName: "new-message-title"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            // One line; at least 28 points before the tabs, where it gives way.
            width: Math.min(implicitWidth, Math.max(0, trailing.x - 28))
            elide: Text.ElideRight
            maximumLineCount: 1
            text: view.viewModel.title
            textFormat: Text.PlainText
            font.family: Theme.roundedFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.primaryText
        }

        // The tabs 40 apart, then the participant chip 30 after them.
        Row {
            id: trailing

            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 30

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 40

                Repeater {
                    model: view.viewModel.tabs

                    ButtonBase {
                        id: tab

                        required property string modelData
                        required property int index

                        objectName: "new-message-tab-" + modelData
                        height: 42
                        width: tabText.implicitWidth
                        cornerRadius: 6
                        // A plain button: a press neither shrinks nor fades it. A tab, the
                        // first (Channel, the one shown) selected.
                        pressFeedback: false
                        readonly property int accessibleRole: Accessible.PageTab
                        Accessible.role: accessibleRole
                        accessibleName: modelData
                        Accessible.selected: index === 0
                        onClicked: view.viewModel.selectTab(modelData)
                        contentItem: Text {
                            id: tabText
                            verticalAlignment: Text.AlignVCenter
                            text: tab.modelData
                            textFormat: Text.PlainText
                            font.family: Theme.roundedFamily
                            font.pixelSize: 14
                            font.weight: tab.index === 0 ? Font.DemiBold : Font.Normal
                            color: tab.index === 0 ? Theme.primaryText
                                                   : Theme.current.withOpacity(Theme.secondaryText, 0.82)
                        }
                        background: Item {}
                    }
                }
            }

            // The participant chip: a button that is always off and only shows the count. An
            // off button hears no hover, so its holder shows the help text.
            Item {
                objectName: "new-message-participants-holder"
                anchors.verticalCenter: parent.verticalCenter
                width: 47
                height: 35
                HoverHandler { id: chipHover }
                ToolTip.visible: chipHover.hovered
                ToolTip.text: view.viewModel.participantHelp

                ButtonBase {
                    objectName: "new-message-participants"
                    anchors.fill: parent
                    enabled: false
                    // Drawn as it is: the off state does not dim it.
                    disabledOpacity: 1
                    accessibleName: view.viewModel.participantAccessibleName
                    background: Rectangle {
                        radius: Theme.capsuleRadius(height)
                        color: Theme.current.frost(0.34)
                        border.width: 1
                        border.color: Theme.current.frostRim(0.42)
                    }
                    contentItem: Item {
                        Row {
                            anchors.centerIn: parent
                            spacing: 5
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "person"
                                size: 13
                                color: Theme.primaryText
                                opacity: 0.78
                            }
                            Text {
                                objectName: "new-message-participant-count"
                                anchors.verticalCenter: parent.verticalCenter
                                visible: text.length > 0
                                text: view.viewModel.participantCountText
                                textFormat: Text.PlainText
                                font: Theme.roundedFont(13, "medium")
                                color: Theme.primaryText
                                opacity: 0.78
                            }
                        }
                    }
                }
            }
        }
    }

    // The composer.
    Item {
        objectName: "new-message-composer"
        width: 570
        height: 62
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.horizontalCenterOffset: 14
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 33

        SoftShadow {
            anchors.fill: pill
            radius: pill.radius
            blur: 14
            offsetY: 5
            color: Theme.current.shadowInk(0.035)
        }
        Rectangle {
            id: pill

            anchors.fill: parent
            radius: Theme.capsuleRadius(height)
            color: Theme.current.frost(0.9)
            border.width: 1
            border.color: view.hairline
        }

        Row {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 7

            ToolButton {
                objectName: "new-message-add-files"
                anchors.verticalCenter: parent.verticalCenter
                symbol: "plus"
                enabled: view.viewModel.toolsAvailable
                help: view.viewModel.addFilesHelp
                unavailableHint: view.viewModel.unavailableHint
                accessibleName: view.viewModel.addFilesLabel
                tint: Theme.current.withOpacity(Theme.secondaryText, 0.72)
            }
            ToolButton {
                objectName: "new-message-add-from-device"
                anchors.verticalCenter: parent.verticalCenter
                symbol: "desktopcomputer"
                enabled: view.viewModel.toolsAvailable
                help: view.viewModel.addFromDeviceHelp
                unavailableHint: view.viewModel.unavailableHint
                accessibleName: view.viewModel.addFromDeviceLabel
                tint: Theme.current.withOpacity(Theme.secondaryText, 0.72)
            }
            TextField {
                id: field

                objectName: "new-message-composer-field"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 4 * 36 - 4 * 7
                background: null
                padding: 0
                text: view.viewModel.draft
                onTextEdited: view.viewModel.draft = text
                placeholderText: view.viewModel.placeholder
                placeholderTextColor: Theme.tertiaryText
                color: Theme.primaryText
                font.family: Theme.roundedFamily
                font.pixelSize: 14
                Accessible.name: view.viewModel.placeholder
                onAccepted: view.viewModel.send()
            }
            ToolButton {
                objectName: "new-message-voice"
                anchors.verticalCenter: parent.verticalCenter
                symbol: "mic"
                enabled: view.viewModel.toolsAvailable
                help: view.viewModel.voiceHelp
                unavailableHint: view.viewModel.unavailableHint
                accessibleName: view.viewModel.voiceLabel
                tint: Theme.current.withOpacity(Theme.secondaryText, 0.66)
            }
            IconButton {
                id: sendButton

                objectName: "new-message-send"
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 36
                raised: true
                rimOpacity: 0.08
                enabled: view.viewModel.canSend
                // Dimmed through its colours, not the whole button.
                disabledOpacity: 1
                symbol: "arrow.up"
                accessibleName: view.viewModel.sendLabel
                fillColor: view.viewModel.canSend ? Theme.tiffanyBlueFill : Theme.current.wash(0.015)
                contentColor: view.viewModel.canSend ? Theme.tiffanyBlueForeground
                                                     : Theme.current.withOpacity(Theme.tertiaryText, 0.48)
                onClicked: view.viewModel.send()
            }
        }
    }
}
