// A small capsule label: an optional 9-point symbol 4 points before the text.
//
//   PillTag { text: "This device" }
//   PillTag { text: qsTr("Connected"); symbol: "checkmark" }
import QtQuick
import Velnor
import "../design"

Rectangle {
    id: tag

    property string text
    property string symbol

    implicitWidth: content.implicitWidth + 24
    implicitHeight: content.implicitHeight + 10
    radius: Theme.capsuleRadius(height)
    color: Theme.current.wash(0.04)
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 4
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: tag.symbol.length > 0
            name: tag.symbol
            size: 9
            color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: tag.text
            textFormat: Text.PlainText
            font: Theme.font("label")
            color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
        }
    }
}
