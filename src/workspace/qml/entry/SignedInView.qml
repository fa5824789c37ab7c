import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor
import "../design"

// Who is signed in, and the way out, until the workspace session takes this place.
Item {
    id: view

    required property AuthViewModel auth

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(400, view.width - 68)
        spacing: 14

        Label {
            objectName: "message"
            Layout.fillWidth: true
            text: view.auth.message
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 14
            color: Theme.entryBodyInk
        }

        SecondaryButton {
            id: signOut

            objectName: "signOut"
            Layout.alignment: Qt.AlignHCenter
            visible: view.auth.signOutAvailable
            text: qsTr("Sign out")
            focus: true
            onClicked: view.auth.signOut()
        }
    }
}
