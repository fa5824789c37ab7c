import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Velnor
import "../design"

// The button at the top of the icon rail: the workspace monogram as its face, and the workspace
// menu in a popup beside it. The monogram draws the hover, press and focus looks (its own ring)
// from the view model, so the row's fills and border stay off. It takes keyboard focus back one
// turn after the menu closes, unless something newer happened first. Disabled while no
// authorized workspace is mounted.
//
//   WorkspaceMenuTrigger { viewModel: rail.viewModel.menuTrigger }
RowButton {
    id: trigger

    required property WorkspaceMenuTriggerViewModel viewModel

    objectName: "workspace-menu-trigger"
    implicitWidth: 44
    implicitHeight: 44
    enabled: viewModel.enabled
    // The monogram shows the unavailable state.
    disabledOpacity: 1
    focusPolicy: Qt.StrongFocus
    padding: 0
    selectedFill: "transparent"
    highlightedFill: "transparent"
    keyboardFocused: false
    accessibleRole: Accessible.Button
    accessibleName: viewModel.accessibleName
    // Qt 6.4 has no accessible value or hint: both go to the description.
    accessibleDescription: viewModel.accessibleValue + ". " + viewModel.accessibleHint
    // Its own tip rather than the shared attached one, which keeps the text it had when it was
    // asked to show: a click within the delay would otherwise show "Open" over the open menu.
    ToolTip {
        objectName: "workspace-menu-trigger-tip"
        visible: trigger.hovered
        delay: 600
        text: trigger.viewModel.accessibleHint
    }

    onClicked: viewModel.toggle()
    onHoveredChanged: viewModel.hovering = hovered
    onPressedChanged: viewModel.pressed = pressed
    onActiveFocusChanged: viewModel.triggerFocused = activeFocus
    Keys.onEscapePressed: function(event) { event.accepted = viewModel.escape() }

    Binding {
        target: trigger.viewModel
        property: "increasedContrast"
        value: Theme.increasedContrast
    }
    Connections {
        target: trigger.viewModel
        function onFocusTriggerRequested() { trigger.forceActiveFocus(Qt.OtherFocusReason) }
    }

    contentItem: WorkspaceMonogramMark { viewModel: trigger.viewModel }

    Popup {
        id: menu

        objectName: "workspace-menu"
        // Beside the trigger, its edge along the rail.
        x: trigger.width + 6
        y: 0
        padding: 0
        // Only in a window: a popup cannot open anywhere else.
        visible: trigger.viewModel.menuPresented && trigger.Window.window !== null
        focus: true
        closePolicy: Popup.CloseOnPressOutsideParent
        onClosed: if (trigger.viewModel.menuPresented) trigger.viewModel.dismiss(false)
        background: Rectangle {
            objectName: "workspace-menu-panel"
            radius: 14
            color: Theme.detailPanelFill
            border.width: 1
            border.color: Theme.detailPanelStroke

            // The arrow on the menu's leading edge, its tip at the trigger's middle. Its base
            // lies one point inside the panel, so the fill covers the border there.
            // Made afresh each time the menu comes into the window. A Shape that leaves the
            // window and comes back may get its new node at its old node's freed address; Qt
            // 6.4's software renderer then takes it for the node it already filled and crashes
            // copying a path into the new node's empty list. Not anchored: a sized Loader would
            // resize the arrow to itself.
            Loader {
                active: Window.window !== null
                sourceComponent: Shape {
                    id: arrow
                    objectName: "workspace-menu-arrow"
                    x: -(menu.x - trigger.width)
                    y: trigger.height / 2 - height / 2
                    width: menu.x - trigger.width + 1
                    height: 16
                    antialiasing: true
                    ShapePath {
                        fillColor: Theme.detailPanelFill
                        strokeColor: Theme.detailPanelStroke
                        strokeWidth: 1
                        startX: arrow.width; startY: 0
                        PathLine { x: 0; y: arrow.height / 2 }
                        PathLine { x: arrow.width; y: arrow.height }
                    }
                }
            }
        }
        // The switcher is compiled the first time the menu opens, not with every window.
        contentItem: Loader {
            active: menu.visible
            focus: true
            Component.onCompleted: setSource("SecureWorkspaceSwitcherPopover.qml", {
                focus: true,
                viewModel: Qt.binding(() => trigger.viewModel.switcher)
            })
        }
    }
}
