import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// One entry of a channel row's room actions popover: a symbol and a title, the whole row
// clickable, a soft fill while hovered.
//
//   RoomActionRow { text: qsTr("Pin"); symbol: "pin"; onClicked: sidebar.togglePin(row) }
AbstractButton {
    id: action

    property string symbol

    implicitWidth: 176
    implicitHeight: 34
    leftPadding: 12
    rightPadding: 12
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.MenuItem
    Accessible.name: text
    Keys.onReturnPressed: clicked()

    background: Rectangle {
        radius: 8
        color: action.hovered || action.visualFocus ? Qt.rgba(0, 0, 0, 0.05) : "transparent"
    }
    contentItem: Row {
        spacing: 10
        Item {
            width: 18
            height: parent.height
            Icon {
                anchors.centerIn: parent
                name: action.symbol
                size: 13
                color: Theme.secondaryText
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: action.text
            textFormat: Text.PlainText
            font: Theme.font("body")
            color: Theme.primaryText
        }
    }
}
