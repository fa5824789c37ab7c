// A menu: a popup on the panel fill with a hairline rim and a soft shadow, holding MenuRows
// (and dividers) in a column. Opening it gives its first row the focus, so the keyboard can go
// on at once; Up and Down move between rows, Escape and a click outside close it. The first row
// shows the focus ring only when the menu was opened from the keyboard.
//
//   MenuCard { id: menu
//              MenuRow { text: qsTr("Pin"); symbol: "pin"; onClicked: { model.pin(); menu.close() } } }
//   ... menu.popup(x, y)
import QtQuick
import QtQuick.Controls
import Velnor

Popup {
    id: menu

    property string accessibleName
    default property alias rows: column.data
    // The room between rows.
    property alias rowSpacing: column.spacing
    // The rows' text and the card's fill, as drawn: the contrast test reads them.
    readonly property color contentColor: Theme.primaryText
    readonly property color fillColor: Theme.detailPanelFill

    // Whether the control that opened the menu held the keyboard's focus (Space or Return on it),
    // rather than being clicked: read before the menu takes the focus.
    property bool openedFromKeyboard: false

    // The first row that can take the focus. Opened by the pointer, the row takes it without the
    // keyboard's reason, so no ring shows until a key moves it.
    function focusFirstRow() {
        for (let i = 0; i < column.children.length; ++i) {
            const child = column.children[i]
            if (child.visible && child.enabled && child.focusPolicy !== undefined
                    && child.focusPolicy !== Qt.NoFocus) {
                child.forceActiveFocus(menu.openedFromKeyboard ? Qt.TabFocusReason
                                                               : Qt.PopupFocusReason)
                return
            }
        }
    }

    // Up and Down: the row before or after the focused one, staying inside the menu.
    function moveFocus(forward) {
        const from = column.Window.activeFocusItem
        const next = from ? from.nextItemInFocusChain(forward) : null
        let inside = next
        while (inside && inside !== column)
            inside = inside.parent
        if (inside === column)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }

    padding: 6
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    implicitWidth: Math.max(176, column.implicitWidth + leftPadding + rightPadding)
    onAboutToShow: {
        const opener = column.Window.activeFocusItem
        openedFromKeyboard = !!opener && opener.visualFocus === true
    }
    onOpened: focusFirstRow()

    background: Item {
        SoftShadow {
            anchors.fill: parent
            radius: 12
            blur: 14
            offsetY: 5
            color: Theme.current.shadowInk(0.1)
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: menu.fillColor
            border.width: 1
            border.color: Theme.increasedContrast ? Theme.primaryText : Theme.current.hairline(0.07)
        }
    }
    contentItem: Column {
        id: column
        Accessible.role: Accessible.PopupMenu
        Accessible.name: menu.accessibleName
        Keys.onUpPressed: menu.moveFocus(false)
        Keys.onDownPressed: menu.moveFocus(true)
    }
}
