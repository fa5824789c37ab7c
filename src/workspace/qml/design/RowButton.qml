// A row-sized button: a list row, or a capsule in a row of them, that presses as one. Its fill
// follows the selection, then the highlight (the pointer unless the list says) and the press; it
// draws the accent border while it shows the keyboard focus. The content is the caller's (the
// text by default). Return and Enter press it as Space does.
//
//   RowButton { text: model.name; selected: model.isSelected; onClicked: view.open(index) }
//   RowButton { radius: height / 2; restingFill: Theme.authorizedFill; contentItem: Row { ... } }
import QtQuick
import QtQuick.Controls
import Velnor

AbstractButton {
    id: control

    property string accessibleName: text
    property string accessibleDescription
    property int accessibleRole: Accessible.Button
    property bool accessibleSelected: selected
    property bool selected: false
    // The list's own highlight, where the arrow keys move one; the pointer otherwise.
    property bool highlighted: hovered
    property bool keyboardFocused: visualFocus
    property real radius: 10
    property color selectedFill: Theme.selectedRowWash
    property color highlightedFill: Theme.current.wash(0.022)
    property color restingFill: "transparent"
    // The hairline around a selected row; transparent: none.
    property color selectedStroke: "transparent"
    property color focusStroke: Theme.settingsAccent
    property real focusStrokeWidth: 2
    property real disabledOpacity: 0.5
    // The label's and the fill's colours, as drawn: the contrast test reads them.
    property color contentColor: Theme.primaryText
    readonly property color fillColor: selected ? selectedFill
                                                : (highlighted || pressed) ? highlightedFill
                                                                           : restingFill

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    opacity: enabled ? 1 : disabledOpacity
    Accessible.role: accessibleRole
    Accessible.name: accessibleName
    Accessible.description: accessibleDescription
    Accessible.selected: accessibleSelected
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: control.radius
        color: control.fillColor
        border.width: control.keyboardFocused ? control.focusStrokeWidth
                      : control.selected && control.selectedStroke.a > 0 ? 1 : 0
        border.color: control.keyboardFocused ? control.focusStroke : control.selectedStroke
    }
    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        font: Theme.font("body")
        color: control.contentColor
    }
}
