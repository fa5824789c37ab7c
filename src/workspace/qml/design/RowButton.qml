// A row-sized button: a list row, or a capsule in a row of them, that presses as one. Its fill
// follows the selection, then the highlight (the pointer unless the list says) and the press; it
// draws the accent border while it shows the keyboard focus. The content is the caller's (the
// text by default). Return and Enter press it as Space does.
//
// Cells laid edge to edge (a calendar's days) set the fill in from the edges, may outline it,
// and show the focus as the kit's ring inside the cell instead of the border.
//
//   RowButton { text: model.name; selected: model.isSelected; onClicked: view.open(index) }
//   RowButton { radius: Theme.capsuleRadius(height); restingFill: Theme.authorizedFill; contentItem: Row { ... } }
//   RowButton { inset: 3; showsFocusRing: true; selectedStroke: Theme.current.hairline(0.2) }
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
    property real selectedStrokeWidth: 1
    property color focusStroke: Theme.settingsAccent
    property real focusStrokeWidth: 2
    property real disabledOpacity: 0.5
    // How far the fill sits inside the row, and how long the highlight fades in and out (0: at
    // once). A change of the selection always shows at once.
    property real inset: 0
    property int fadeMs: 0
    // The keyboard focus as the focus ring, focusInset inside the row, instead of the border.
    property bool showsFocusRing: false
    property real focusInset: 1
    property real focusRadius: radius + 1
    // Off for a plain button: a press leaves the fill as it is.
    property bool pressHighlights: true
    // The label's and the fill's colours, as drawn: the contrast test reads them.
    property color contentColor: Theme.primaryText
    readonly property color fillColor: selected ? selectedFill
                                                : (highlighted || (pressed && pressHighlights))
                                                  ? highlightedFill : restingFill
    // How far the highlight has come in, 0 to 1: the fill drawn while not selected lies between
    // the resting and the highlighted fill by it.
    property real highlightLevel: highlighted || (pressed && pressHighlights) ? 1 : 0
    Behavior on highlightLevel {
        enabled: control.fadeMs > 0
        NumberAnimation { duration: control.fadeMs; easing.type: Easing.OutQuad }
    }

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    opacity: enabled ? 1 : disabledOpacity
    Accessible.role: accessibleRole
    Accessible.name: accessibleName
    Accessible.description: accessibleDescription
    Accessible.selected: accessibleSelected
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    // Once a role is set, Qt 6.4 hands a screen reader's press to the attached object alone.
    Accessible.onPressAction: if (enabled) clicked()

    background: Item {
        Rectangle {
            readonly property bool focusBorder: control.keyboardFocused && !control.showsFocusRing

            anchors.fill: parent
            anchors.margins: control.inset
            radius: control.radius
            color: {
                if (control.selected)
                    return control.selectedFill
                const t = control.highlightLevel
                if (t <= 0)
                    return control.restingFill
                if (t >= 1)
                    return control.highlightedFill
                const a = control.restingFill
                const b = control.highlightedFill
                return Qt.rgba(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t,
                               a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t)
            }
            border.width: focusBorder ? control.focusStrokeWidth
                          : control.selected && control.selectedStroke.a > 0
                            ? control.selectedStrokeWidth : 0
            border.color: focusBorder ? control.focusStroke : control.selectedStroke
        }
        FocusRing {
            anchors.margins: control.focusInset
            shown: control.keyboardFocused && control.showsFocusRing
            radius: control.focusRadius
        }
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
