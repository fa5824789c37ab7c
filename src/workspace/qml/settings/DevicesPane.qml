// The Devices section: this computer (or why the device list is closed) and signing out. A
// refused sign-out keeps the page open and says why.
import QtQuick
import Velnor
import "../design"

Column {
    id: pane

    required property SettingsViewModel viewModel
    readonly property bool listClosed: pane.viewModel.devicesNotice.title !== undefined

    spacing: 0

    SettingsCard {
        width: pane.width
        SettingsNotice {
            width: parent.width
            visible: pane.listClosed
            notice: pane.viewModel.devicesNotice
        }
        DeviceRow {
            objectName: "settings-this-device"
            width: parent.width
            visible: !pane.listClosed
            name: pane.viewModel.deviceName
            detail: pane.viewModel.deviceDetail
            symbol: "laptopcomputer"
            current: true
        }
    }
    SettingsCard {
        width: pane.width
        Item {
            width: parent.width
            height: Math.max(texts.implicitHeight, signOut.implicitHeight)
            Column {
                id: texts
                objectName: "settings-headline-texts"
                anchors.left: parent.left
                anchors.right: signOut.left
                // The platform's spacing (8) on each side of a spacer of the default 8.
                anchors.rightMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    text: pane.viewModel.signOutTitle
                    textFormat: Text.PlainText
                    font: Theme.font("sectionTitle")
                    color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
                }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: pane.viewModel.signOutCaption
                    textFormat: Text.PlainText
                    font: Theme.font("caption")
                    color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
                }
                Text {
                    objectName: "settings-sign-out-refusal"
                    width: parent.width
                    visible: text.length > 0
                    wrapMode: Text.Wrap
                    text: pane.viewModel.signOutRefusal
                    textFormat: Text.PlainText
                    font: Theme.font("caption")
                    color: Theme.failureTint
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
            }
            CapsuleButton {
                id: signOut
                objectName: "settings-sign-out"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "Sign out"
                onClicked: pane.viewModel.signOut()
            }
        }
    }
}
