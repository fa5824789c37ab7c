// A member's role as a pill: its symbol and title, and a chevron when the pill opens the role
// menu; 30 points high on a quiet capsule, never cut short.
import QtQuick
import Velnor
import "../design"

Rectangle {
    id: pill

    property string title
    property string symbol
    property bool showsChevron: false

    implicitWidth: content.implicitWidth + 24
    implicitHeight: 30
    radius: Theme.capsuleRadius(height)
    color: Theme.current.wash(0.045)

    Row {
        id: content

        anchors.centerIn: parent
        spacing: 6

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: pill.symbol
            size: 11
            color: Theme.primaryText
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.title
            textFormat: Text.PlainText
            font: Theme.roundedFont(12.5, "medium")
            color: Theme.primaryText
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: pill.showsChevron
            name: "chevron.down"
            size: 8.5
            color: Theme.primaryText
            opacity: 0.7
        }
    }
}
