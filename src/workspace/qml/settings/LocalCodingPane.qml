// The Local coding section, on the panel itself (no card): the switch, the device, status, last
// heartbeat and kill switch, the coding adapters, and Rotate keys (unavailable until keys can be
// rotated), Revoke device and Stop now.
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

Column {
    id: pane

    required property LocalCodingViewModel viewModel

    component Fact: Item {
        id: fact
        property string title
        property string value
        width: parent.width
        implicitHeight: Math.max(titleText.implicitHeight, valueText.implicitHeight)
        Text {
            id: titleText
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: fact.title
            textFormat: Text.PlainText
            font: Theme.font("bodyMedium")
            color: Theme.primaryText
        }
        Text {
            id: valueText
            objectName: "local-coding-" + fact.title
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: fact.value
            textFormat: Text.PlainText
            font: Theme.font("body")
            color: Theme.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: fact.title + " " + fact.value
        }
    }

    spacing: 16

    Text {
        width: parent.width
        wrapMode: Text.Wrap
        text: pane.viewModel.notice
        textFormat: Text.PlainText
        font: Theme.font("body")
        color: Theme.secondaryText
    }
    ToggleSwitch {
        objectName: "local-coding-switch"
        text: qsTr("Enable local coding")
        accessibleName: qsTr("Enable local coding")
        checked: pane.viewModel.enabled
        onToggled: pane.viewModel.setEnabled(checked)
    }
    Fact { title: "Device"; value: pane.viewModel.deviceLabel }
    Fact { title: "Status"; value: pane.viewModel.status }
    Fact { title: "Heartbeat"; value: pane.viewModel.heartbeat }
    Fact { title: "Kill switch"; value: pane.viewModel.killSwitch }
    Column {
        width: parent.width
        spacing: 6
        Text {
            text: qsTr("Adapters")
            textFormat: Text.PlainText
            font: Theme.font("bodyMedium")
            color: Theme.primaryText
        }
        Repeater {
            model: pane.viewModel.adapters
            Text {
                required property string line
                required property string accessibleName
                text: line
                textFormat: Text.PlainText
                font: Theme.font("body")
                color: Theme.secondaryText
                Accessible.role: Accessible.StaticText
                Accessible.name: accessibleName
            }
        }
    }
    // The toolkit's own push buttons, not the settings capsule.
    Row {
        spacing: 12
        CapabilityGated {
            id: rotateGate
            gate: pane.viewModel.rotateGate
            Button {
                objectName: "local-coding-rotate"
                text: qsTr("Rotate keys")
                // The gate dims the button once: disabled, it keeps the application palette's
                // enabled colours rather than the toolkit's own grey.
                palette.disabled.buttonText: Theme.primaryText
                palette.disabled.button: Theme.raisedControlFill
                palette.disabled.windowText: Theme.primaryText
                Accessible.role: rotateGate.announcedAsButton ? Accessible.Button
                                                              : Accessible.StaticText
                Accessible.name: text
                Accessible.description: rotateGate.gate.accessibleHint || ""
                onClicked: pane.viewModel.rotateKeys()
            }
        }
        Button {
            objectName: "local-coding-revoke"
            text: qsTr("Revoke device")
            Accessible.name: text
            onClicked: pane.viewModel.revokeDevice()
        }
        Button {
            objectName: "local-coding-stop"
            text: qsTr("Stop now")
            Accessible.name: qsTr("Stop now")
            onClicked: pane.viewModel.stopNow()
        }
    }
}
