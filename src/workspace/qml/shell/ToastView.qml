import QtQuick
import Velnor
import "../design"

// The transient confirmation pill: a green check and one line of text on a soft glass card.
Item {
    id: toast

    property string message

    objectName: "toast"
    implicitWidth: row.implicitWidth + 28
    implicitHeight: row.implicitHeight + 20

    SoftGlassCard {
        anchors.fill: parent
        radius: 18
        fillOpacity: 0.94
        shadowOpacity: 0.08
    }
    Row {
        id: row

        anchors.centerIn: parent
        spacing: 8

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "checkmark.circle.fill"
            size: 14
            color: Theme.authorizedGreen
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: toast.message
            textFormat: Text.PlainText
            font: Theme.roundedFont(13, "medium")
            color: Theme.primaryText
        }
    }
    Accessible.role: Accessible.AlertMessage
    Accessible.name: message
}
