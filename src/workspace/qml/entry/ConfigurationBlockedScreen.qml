import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// This build cannot talk to its backend securely: the title, the message, the support code that
// names the problem, "Retry" and "Check for Updates". The same screen wherever it is shown (before
// sign-in and in the session's own blocked state); the owner decides what the buttons do.
//
//   ConfigurationBlockedScreen { appearance: ...; supportCodeLine: ...; onRetry: ... }
Item {
    id: screen

    required property EntryAppearance appearance
    required property string title
    required property string message
    required property string supportCodeLine
    required property string retryTitle
    required property string checkForUpdatesTitle

    signal retry()
    signal checkForUpdates()

    AmbientBackground {
        anchors.fill: parent
        themeIndex: Theme.defaultThemeIndex
    }

    // At most 460 points wide, with no padding of its own: a narrower window narrows it.
    Column {
        objectName: "configuration-blocked"
        anchors.centerIn: parent
        width: Math.min(460, screen.width)
        spacing: 22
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

        Text {
            objectName: "configuration-blocked-title"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, parent.width)
            text: screen.title
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.family: Theme.serifFamily
            font.pixelSize: 34
            color: screen.appearance.primaryText
        }

        // The only text centred line by line.
        Text {
            objectName: "configuration-blocked-message"
            width: parent.width
            text: screen.message
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.roundedFamily
            font.pixelSize: 14
            color: screen.appearance.secondaryText
        }

        Text {
            objectName: "configuration-blocked-support-code"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, parent.width)
            text: screen.supportCodeLine
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            font.family: "monospace"
            font.pixelSize: 13
            color: screen.appearance.secondaryText
        }

        // Both capsules are one height, so the row's top padding is the space above them.
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 8
            spacing: 12

            EntryPrimaryButton {
                id: retryButton

                objectName: "configuration-blocked-retry"
                appearance: screen.appearance
                sidePadding: 22
                title: screen.retryTitle
                onClicked: screen.retry()
            }
            EntryPrimaryButton {
                objectName: "configuration-blocked-check-updates"
                appearance: screen.appearance
                sidePadding: 22
                title: screen.checkForUpdatesTitle
                onClicked: screen.checkForUpdates()
            }
        }
    }
}
