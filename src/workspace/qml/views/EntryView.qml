import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// The entry screen: sign in with Google, or try the local demo under an optional name.
Item {
    id: entry

    required property AuthViewModel auth

    Rectangle {
        id: card

        anchors.centerIn: parent
        width: 400
        height: column.implicitHeight + 64
        radius: 14
        color: "#ffffff"
        border.color: "#e4e4e7"

        ColumnLayout {
            id: column

            anchors.fill: parent
            anchors.margins: 32
            spacing: 14

            Label {
                Layout.fillWidth: true
                text: qsTr("Velnor")
                font.pixelSize: 30
                font.weight: Font.DemiBold
                color: "#18181b"
                horizontalAlignment: Text.AlignHCenter
            }

            Label {
                Layout.fillWidth: true
                text: qsTr("Your team and its agents, in one workspace.")
                font.pixelSize: 14
                color: "#52525b"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 6
                spacing: 8

                Item { Layout.fillWidth: true }
                BusyIndicator {
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    running: entry.auth.busy
                    visible: entry.auth.busy
                }
                Label {
                    objectName: "message"
                    Layout.maximumWidth: column.width - 30
                    text: entry.auth.message
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 13
                    color: entry.auth.messageIsError ? "#b42318" : "#3f3f46"
                }
                Item { Layout.fillWidth: true }
            }

            Button {
                objectName: "signIn"
                Layout.fillWidth: true
                Layout.topMargin: 6
                visible: entry.auth.signInAvailable
                enabled: entry.auth.signInEnabled
                highlighted: true
                text: qsTr("Sign in with Google")
                onClicked: entry.auth.signIn()
            }

            RowLayout {
                Layout.fillWidth: true
                visible: entry.auth.signInAvailable && entry.auth.localDemoAvailable
                spacing: 10

                Rectangle { Layout.fillWidth: true; height: 1; color: "#e4e4e7" }
                Label { text: qsTr("or"); color: "#71717a"; font.pixelSize: 12 }
                Rectangle { Layout.fillWidth: true; height: 1; color: "#e4e4e7" }
            }

            TextField {
                objectName: "demoName"
                Layout.fillWidth: true
                visible: entry.auth.localDemoAvailable
                enabled: entry.auth.localDemoEnabled
                placeholderText: qsTr("Your name (optional)")
                text: entry.auth.demoName
                onTextEdited: entry.auth.demoName = text
                onAccepted: entry.auth.enterLocalDemo()
            }

            Button {
                objectName: "localDemo"
                Layout.fillWidth: true
                visible: entry.auth.localDemoAvailable
                enabled: entry.auth.localDemoEnabled
                text: qsTr("Try the local demo")
                onClicked: entry.auth.enterLocalDemo()
            }

            Button {
                objectName: "signOut"
                Layout.fillWidth: true
                visible: entry.auth.signOutAvailable
                flat: true
                text: qsTr("Sign out")
                onClicked: entry.auth.signOut()
            }
        }
    }
}
