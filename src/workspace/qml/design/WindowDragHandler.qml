// Dragging a bare background moves the window, as its title bar does. Anything that takes a press
// (a list, a button, a field) keeps it: the drag never takes over from it.
//
//   Item { anchors.fill: parent; WindowDragHandler {} }
import QtQuick

DragHandler {
    id: handler

    objectName: "window-background-drag"
    target: null
    acceptedButtons: Qt.LeftButton
    grabPermissions: PointerHandler.TakeOverForbidden
    onActiveChanged: {
        const window = handler.parent ? handler.parent.Window.window : null
        if (active && window)
            window.startSystemMove()
    }
}
