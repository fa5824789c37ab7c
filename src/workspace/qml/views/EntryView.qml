import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor

// The entry screen: sign in with Google, or try the local demo under an optional name.
Item {
    id: entry

    required property AuthViewModel auth

    component EntryButton: Button {
        id: button

        property bool primary: false

        Layout.fillWidth: true
        implicitHeight: 40
        font.pixelSize: 14
        font.weight: Font.Medium
        opacity: enabled ? 1 : 0.45

        contentItem: Text {
            text: button.text
            font: button.font
            color: button.primary ? "#ffffff" : "#18181b"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            radius: 8
            color: button.primary ? (button.down ? "#3f3f46" : button.hovered ? "#27272a" : "#18181b")
                                  : (button.down ? "#e4e4e7" : button.hovered ? "#f4f4f5" : "#ffffff")
            border.width: button.primary ? 0 : 1
            border.color: button.visualFocus ? "#18181b" : "#d4d4d8"
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: 400
        height: column.implicitHeight + 72
        radius: 16
        color: "#ffffff"
        border.color: "#e4e4e7"

        ColumnLayout {
            id: column

            anchors.fill: parent
            anchors.margins: 36
            spacing: 14

            Label {
                Layout.fillWidth: true
                text: qsTr("Velnor")
                font.pixelSize: 32
                font.weight: Font.DemiBold
                color: "#18181b"
                horizontalAlignment: Text.AlignHCenter
            }

            Label {
                Layout.fillWidth: true
                Layout.topMargin: -6
                text: qsTr("Your team and its agents, in one workspace.")
                font.pixelSize: 14
                color: "#71717a"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }

            Label {
                objectName: "message"
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.bottomMargin: 4
                text: entry.auth.message
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 13
                lineHeight: 1.2
                color: entry.auth.messageIsError ? "#b42318" : entry.auth.busy ? "#71717a" : "#3f3f46"
            }

            EntryButton {
                objectName: "signIn"
                primary: true
                visible: entry.auth.signInAvailable
                enabled: entry.auth.signInEnabled
                text: qsTr("Sign in with Google")
                onClicked: entry.auth.signIn()
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                visible: entry.auth.signInAvailable && entry.auth.localDemoAvailable
                spacing: 10

                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: "#e4e4e7" }
                Label { text: qsTr("or"); color: "#a1a1aa"; font.pixelSize: 12 }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: "#e4e4e7" }
            }

            TextField {
                id: demoName

                objectName: "demoName"
                Layout.fillWidth: true
                implicitHeight: 40
                leftPadding: 12
                rightPadding: 12
                font.pixelSize: 14
                color: "#18181b"
                placeholderTextColor: "#a1a1aa"
                visible: entry.auth.localDemoAvailable
                enabled: entry.auth.localDemoEnabled
                opacity: enabled ? 1 : 0.45
                placeholderText: qsTr("Your name (optional)")
                text: entry.auth.demoName
                onTextEdited: entry.auth.demoName = text
                onAccepted: entry.auth.enterLocalDemo()
                background: Rectangle {
                    radius: 8
                    color: "#ffffff"
                    border.width: demoName.activeFocus ? 2 : 1
                    border.color: demoName.activeFocus ? "#18181b" : "#d4d4d8"
                }
            }

            EntryButton {
                objectName: "localDemo"
                visible: entry.auth.localDemoAvailable
                enabled: entry.auth.localDemoEnabled
                text: qsTr("Try the local demo")
                onClicked: entry.auth.enterLocalDemo()
            }

            EntryButton {
                objectName: "signOut"
                visible: entry.auth.signOutAvailable
                text: qsTr("Sign out")
                onClicked: entry.auth.signOut()
            }
        }
    }
}
