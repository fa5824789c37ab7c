import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// One icon button of the rail: a 17-point glyph in a 35-point square inside a 44-point hit area;
// a fill marks the selected destination, an outline an open one, and a resting glyph is dimmed
// until the pointer is over it.
AbstractButton {
    id: button

    property string symbol
    property string label
    // "selected", "open" or "resting".
    property string presence: "resting"
    property string accessibilityValue: ""
    property string hint: ""

    implicitWidth: 44
    implicitHeight: 44
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.4
    ToolTip.visible: hovered && label.length > 0
    ToolTip.text: label
    ToolTip.delay: 600
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.description: hint
    Accessible.selected: presence === "selected"
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    readonly property bool highContrast: Theme.increasedContrast

    contentItem: Item {
        Rectangle {
            anchors.centerIn: parent
            width: 35
            height: 35
            radius: 10
            color: button.presence === "selected"
                   ? Theme.current.wash(0.055)
                   : "transparent"
            border.width: button.presence === "resting" ? 0 : 1
            border.color: button.highContrast ? Theme.primaryText
                                              : Theme.current.hairline(0.085)
        }
        Icon {
            anchors.centerIn: parent
            name: button.symbol
            size: 17
            color: Theme.primaryText
            opacity: button.presence !== "resting" || button.hovered ? 1 : 0.84
        }
        Rectangle {
            anchors.centerIn: parent
            width: 39
            height: 39
            radius: 12
            color: "transparent"
            border.width: button.activeFocus ? 2 : 0
            border.color: Theme.tiffanyBlueForeground
        }
    }
    background: null
    scale: pressed ? 0.96 : 1
}
