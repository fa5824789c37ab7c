import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// Shown when this build's own configuration is missing or invalid, so it cannot reach its backend
// securely: the support code that names the problem, "Retry" and "Check for Updates".
Item {
    id: screen

    required property ConfigurationBlockedGateViewModel viewModel
    // Follows the design system's appearance.
    property bool dark: Theme.dark

    Binding {
        target: screen.viewModel.appearance
        property: "dark"
        value: screen.dark
    }

    Component.onCompleted: {
        if (viewModel.focusTarget === ConfigurationBlockedGateViewModel.Retry)
            retryButton.forceActiveFocus(Qt.OtherFocusReason)
    }

    AmbientBackground {
        anchors.fill: parent
        themeIndex: Theme.defaultThemeIndex
    }

    Column {
        objectName: "configuration-blocked"
        anchors.centerIn: parent
        width: Math.min(screen.viewModel.columnMaxWidth, screen.width)
        spacing: screen.viewModel.columnSpacing
        Accessible.role: Accessible.Grouping
        Accessible.name: screen.viewModel.title

        Item {
            width: parent.width
            height: logo.height * logo.drawnScale + 8

            GateLogoMark {
                id: logo

                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                anchors.topMargin: (height * drawnScale - height) / 2
                appearance: screen.viewModel.appearance
            }
        }

        Text {
            objectName: "title"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, parent.width)
            text: screen.viewModel.title
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.family: Theme.serifFamily
            font.pixelSize: 34
            color: screen.viewModel.appearance.primaryText
        }

        Text {
            objectName: "message"
            width: parent.width
            text: screen.viewModel.message
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.roundedFamily
            font.pixelSize: 14
            color: screen.viewModel.appearance.secondaryText
        }

        Text {
            objectName: "configuration-blocked-support-code"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, parent.width)
            text: screen.viewModel.supportCodeLine
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            font.family: "monospace"
            font.pixelSize: 13
            color: screen.viewModel.appearance.secondaryText
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 8
            spacing: 12

            EntryPrimaryButton {
                id: retryButton

                objectName: "configuration-blocked-retry"
                anchors.verticalCenter: parent.verticalCenter
                appearance: screen.viewModel.appearance
                sidePadding: 22
                title: screen.viewModel.retryButtonTitle
                onClicked: screen.viewModel.retry()
            }
            EntryPrimaryButton {
                objectName: "configuration-blocked-check-updates"
                anchors.verticalCenter: parent.verticalCenter
                appearance: screen.viewModel.appearance
                sidePadding: 22
                title: screen.viewModel.checkForUpdatesButtonTitle
                onClicked: screen.viewModel.checkForUpdates()
            }
        }

        // What came of the last button pressed, or that it is still working.
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, parent.width)
            spacing: 8
            visible: screen.viewModel.statusText.length > 0

            BusyIndicator {
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                running: screen.viewModel.busy
                visible: screen.viewModel.busy
            }
            Text {
                objectName: "configuration-blocked-status"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, screen.viewModel.columnMaxWidth - 26)
                text: screen.viewModel.statusText
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.family: Theme.roundedFamily
                font.pixelSize: 13
                color: screen.viewModel.appearance.secondaryText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
