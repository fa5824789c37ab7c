// A menu, popup or sheet made the first time it opens. Most are never opened in a session, and
// one made up front costs the window's first frame all its items (a row's context menu, times
// every row). Declare the popup inside it and call it by the popup's own functions.
//
//   PopupLoader { id: contextMenu; Menu { MenuItem { text: qsTr("Pin") } } }
//   TapHandler { onTapped: contextMenu.popup() }
import QtQuick

Loader {
    id: loader

    default property Component popupComponent
    // The popup once made: lay it out or bind to it through this.
    readonly property var popupItem: item
    readonly property bool opened: item !== null && item.opened

    active: false
    sourceComponent: popupComponent

    // Opens the popup where the popup's own `popup()` would, with the same arguments.
    function popup() {
        active = true
        item.popup.apply(item, arguments)
    }
    function open() {
        active = true
        item.open()
    }
    function close() {
        if (item !== null)
            item.close()
    }
}
