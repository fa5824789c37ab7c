import QtQuick
import Velnor
import "../design"

// The transient pill at the top of the window: one line of text on a soft glass card, after a
// green check for a confirmation or a warning sign in the failure colour for what went wrong.
Item {
    id: toast

    property string message
    property bool failure: false
    property string symbol: failure ? "exclamationmark.triangle.fill" : "checkmark.circle.fill"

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
            objectName: "toastSymbol"
            anchors.verticalCenter: parent.verticalCenter
            name: toast.symbol
            size: 14
            color: toast.failure ? Theme.failureTint : Theme.authorizedGreen
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: toast.message
            textFormat: Text.PlainText
            font: Theme.roundedFont(13, "medium")
            color: Theme.primaryText
            // Heard as the text it shows; the symbol before it says nothing of its own.
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
