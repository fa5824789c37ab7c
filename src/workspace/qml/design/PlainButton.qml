// A plain button with the design system's press feedback: while pressed its content shrinks to
// 0.96 and fades to 0.82, and returns within 0.12 s of release; hovering grows it to `hoverScale`
// (1: not at all) where hover is enabled.
// It draws no background of its own; the content is the caller's (a symbol by default). Tab
// reaches it and shows a focus ring; Return and Space press it.
//
//   PlainButton { symbol: "xmark"; accessibleName: qsTr("Close"); onClicked: model.close() }
//   PlainButton { contentItem: Text { text: qsTr("Skip"); color: Theme.secondaryText } }
import QtQuick
import QtQuick.Controls
import Velnor

AbstractButton {
    id: root

    property string symbol
    property real symbolSize: 14
    property color symbolColor: Theme.secondaryText
    property string accessibleName: text
    property real hoverScale: 1
    // Off for a button in the platform's plain style: a press neither shrinks nor fades it.
    property bool pressFeedback: true

    focusPolicy: Qt.StrongFocus
    padding: 4
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    // Once a role is set, Qt 6.4 hands a screen reader's press to the attached object alone.
    Accessible.onPressAction: if (enabled) clicked()

    contentItem: Icon {
        name: root.symbol
        size: root.symbolSize
        color: root.symbolColor
        visible: root.symbol.length > 0
    }
    background: Rectangle {
        radius: 6
        color: "transparent"
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.settingsAccent
    }

    scale: pressed && pressFeedback ? 0.96 : (hovered && enabled ? hoverScale : 1.0)
    opacity: pressed && pressFeedback ? 0.82 : 1.0
    Behavior on scale { NumberAnimation { duration: Theme.pressMs; easing.type: Easing.OutQuad } }
    Behavior on opacity { NumberAnimation { duration: Theme.pressMs; easing.type: Easing.OutQuad } }
}
