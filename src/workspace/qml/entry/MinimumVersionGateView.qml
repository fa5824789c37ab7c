import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// Shown instead of everything else until the backend's version policy admits this build: a
// progress line while checking, the update prompt when a newer build is required, the support
// code when no decision could be reached.
Item {
    id: gate

    required property MinimumVersionGateViewModel viewModel
    // Follows the design system's appearance.
    property bool dark: Theme.dark

    Binding {
        target: gate.viewModel.appearance
        property: "dark"
        value: gate.dark
    }

    AmbientBackground {
        anchors.fill: parent
        themeIndex: Theme.defaultThemeIndex
    }

    Column {
        id: column

        objectName: "minimum-version-gate"
        anchors.centerIn: parent
        width: Math.min(gate.viewModel.columnMaxWidth, Math.max(0, gate.width - 68))
        spacing: gate.viewModel.columnSpacing
        Accessible.role: Accessible.Grouping

        // The mark scaled by 1.4 about its centre, with 8 below. The scale is a drawing
        // transform: the layout keeps the mark's own size and the enlarged mark reaches past it.
        Item {
            width: parent.width
            height: logo.height + 8

            VelnorLogoMark {
                id: logo

                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                scale: 1.4
            }
        }

        Spinner {
            objectName: "progress"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: gate.viewModel.showsProgress
            running: visible
            // The platform's indeterminate indicator: it turns whatever the desktop asks.
            followsReducedMotion: false
            size: 32
            color: gate.viewModel.appearance.secondaryText
        }

        Text {
            objectName: "title"
            width: parent.width
            visible: text.length > 0
            text: gate.viewModel.title
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.serifFamily
            font.pixelSize: 34
            color: gate.viewModel.appearance.primaryText
        }

        Text {
            objectName: gate.viewModel.showsProgress ? "minimum-version-checking" : "message"
            width: parent.width
            visible: text.length > 0
            text: gate.viewModel.message
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.roundedFamily
            font.pixelSize: 14
            color: gate.viewModel.appearance.secondaryText
        }

        Text {
            objectName: "minimum-version-support-code"
            width: parent.width
            visible: text.length > 0
            text: gate.viewModel.supportCodeLine
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            horizontalAlignment: Text.AlignHCenter
            font.family: "monospace"
            font.pixelSize: 13
            color: gate.viewModel.appearance.secondaryText
        }

        EntryPrimaryButton {
            id: updateButton

            objectName: "minimum-version-update-action"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: gate.viewModel.showsUpdateButton
            appearance: gate.viewModel.appearance
            sidePadding: 22
            // The gate's column centres all its multi-line text.
            titleAlignment: Text.AlignHCenter
            title: gate.viewModel.updateButtonTitle
            onClicked: gate.viewModel.update()
        }

        EntrySecondaryButton {
            id: retryButton

            objectName: "minimum-version-retry"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: gate.viewModel.showsRetryButton
            appearance: gate.viewModel.appearance
            title: gate.viewModel.retryButtonTitle
            onClicked: gate.viewModel.retry()
        }
    }
}
