import QtQuick
import QtQuick.Controls
import Velnor
import "../design"
import "../workspace_menu"

// The icon rail of the left column: the workspace menu trigger, the eight destinations, and the
// sidebar toggle that shows itself when the pointer comes near it (or keyboard focus reaches it).
// While the new-message canvas is in front, the column shows the new-message rail instead, with
// the same trigger at its top.
Item {
    id: rail

    required property IconRailViewModel viewModel
    // Steps Tab and Shift+Tab through the primary chrome (the frame sets it).
    property var chromeNavigator: null

    objectName: "icon-rail"

    Loader {
        anchors.fill: parent
        sourceComponent: rail.viewModel.newMessageActive ? newMessageRail : standardRail
    }

    Component {
        id: standardRail

        // The trigger, then the toggle, then the destinations: the window's chain reaches the
        // toggle first, as the chrome's Tab order begins with it.
        Item {
            // The workspace menu trigger.
            Item {
                id: head

                anchors.horizontalCenter: parent.horizontalCenter
                y: 24
                width: Math.max(44, triggerSlot.width)
                height: triggerSlot.height

                Loader {
                    id: triggerSlot

                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.horizontalCenterOffset: 2
                    active: rail.viewModel.menuTrigger !== null
                    sourceComponent: menuTrigger
                }
            }

            // The sidebar toggle's zone: 44 points tall, 68 above the bottom; one container for
            // assistive technology, the toggle inside it an element of its own.
            Item {
                id: zone

                objectName: "sidebar-toggle-zone"
                Accessible.role: Accessible.Grouping
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 68
                width: parent.width
                height: 44

                HoverHandler { id: zoneHover }

                RailButton {
                    id: toggle

                    objectName: "sidebar-toggle"
                    anchors.centerIn: parent
                    symbol: rail.viewModel.toggleSymbol
                    label: rail.viewModel.toggleLabel
                    accessibilityValue: rail.viewModel.toggleValue
                    chromeAnchor: "toggle"
                    chromeNavigator: rail.chromeNavigator
                    revealOpacity: zoneHover.hovered || activeFocus ? 1 : 0
                    onClicked: rail.viewModel.toggleSidebar()
                }
            }

            Column {
                objectName: "rail-destinations"
                x: head.x
                y: head.y + head.height + 12
                spacing: 3

                Repeater {
                    model: rail.viewModel.destinations

                    Item {
                        id: slot

                        required property var model
                        required property int index
                        width: 44
                        height: 44

                        RailButton {
                            anchors.fill: parent
                            objectName: "rail-" + slot.model.label
                            symbol: slot.model.symbol
                            label: slot.model.label
                            presence: slot.model.presence
                            accessibilityValue: slot.model.accessibilityValue
                            hint: slot.model.hint
                            enabled: slot.model.enabled
                            pointerOver: slotHover.hovered
                            chromeAnchor: slot.model.chromeAnchor
                            chromeNavigator: rail.chromeNavigator
                            onClicked: rail.viewModel.activate(slot.index)
                        }
                        HoverHandler { id: slotHover }
                    }
                }
            }
        }
    }

    Component {
        id: menuTrigger
        WorkspaceMenuTrigger { viewModel: rail.viewModel.menuTrigger }
    }

    Component {
        id: newMessageRail

        Item {
            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 24
                spacing: 12

                // 2 points right of the column's centre, as on the standard rail.
                Loader {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.horizontalCenterOffset: 2
                    active: rail.viewModel.menuTrigger !== null
                    visible: active
                    sourceComponent: menuTrigger
                }

                Column {
                    spacing: 3

                    Repeater {
                        model: rail.viewModel.newMessageButtons

                        Item {
                            id: cell

                            required property var model
                            required property int index
                            width: 44
                            height: 44

                            RailButton {
                                anchors.fill: parent
                                objectName: "new-message-" + cell.model.label
                                symbol: cell.model.symbol
                                label: cell.model.label
                                presence: cell.model.presence
                                accessibilityValue: cell.model.accessibilityValue
                                hint: cell.model.hint
                                enabled: cell.model.enabled
                                pointerOver: cellHover.hovered
                                onClicked: rail.viewModel.activateNewMessageButton(cell.index)
                                // Dimmed as it is, not as one picture of the button's size:
                                // the badge reaches past the button's edges and would be cut.
                                layer.enabled: false

                                // The inbox's accent disc and unread badge belong to the button:
                                // pressed, they shrink and dim with the glyph.
                                Rectangle {
                                    objectName: "inbox-disc"
                                    visible: cell.model.inbox === true
                                    z: -1
                                    anchors.centerIn: parent
                                    width: 34
                                    height: 34
                                    radius: 17
                                    color: Theme.tiffanyBlueFill
                                    opacity: 0.88
                                }
                                // The unread count, any count 0 included, on an accent capsule:
                                // its top-trailing corner 9 points right of and above that of
                                // the glyph's 32 × 28 frame.
                                Rectangle {
                                    objectName: "inbox-badge"
                                    visible: cell.model.inbox === true
                                             && rail.viewModel.inboxUnreadCount >= 0
                                    z: 1
                                    x: (parent.width + 32) / 2 + 9 - width
                                    y: (parent.height - 28) / 2 - 9
                                    width: Math.max(21, badge.implicitWidth + 10)
                                    height: 14
                                    radius: 7
                                    color: Theme.tiffanyBlueFill
                                    Text {
                                        id: badge
                                        anchors.centerIn: parent
                                        text: rail.viewModel.inboxUnreadCount
                                        textFormat: Text.PlainText
                                        font: Theme.roundedFont(9, "semibold")
                                        color: Theme.tiffanyBlueForeground
                                    }
                                }
                            }
                            HoverHandler { id: cellHover }
                        }
                    }
                }
            }

            // Download, at the foot of the column while the workspace offers file downloads.
            RailButton {
                objectName: "new-message-download"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 27
                visible: rail.viewModel.downloadShown
                symbol: "arrow.down.to.line"
                label: qsTr("Download")
                onClicked: rail.viewModel.download()
            }

            // The sidebar toggle's zone, as on the standard rail (one container for assistive
            // technology, the toggle an element of its own); here only the pointer reveals it.
            Item {
                objectName: "new-message-sidebar-toggle-zone"
                Accessible.role: Accessible.Grouping
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 68
                width: parent.width
                height: 44

                HoverHandler { id: newMessageZoneHover }

                RailButton {
                    objectName: "new-message-sidebar-toggle"
                    anchors.centerIn: parent
                    symbol: rail.viewModel.toggleSymbol
                    label: rail.viewModel.toggleLabel
                    accessibilityValue: rail.viewModel.toggleValue
                    revealOpacity: newMessageZoneHover.hovered ? 1 : 0
                    onClicked: rail.viewModel.toggleSidebar()
                }
            }
        }
    }
}
