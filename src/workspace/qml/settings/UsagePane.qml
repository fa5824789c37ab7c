// The Usage section: the credits card, the workspace's activity figures (or why usage metering
// is closed), and what is loaded in this app on this computer.
import QtQuick
import Velnor
import "../design"

Column {
    id: pane

    required property SettingsViewModel viewModel
    readonly property bool meteringClosed: pane.viewModel.usageNotice.title !== undefined

    spacing: 0

    SettingsCard {
        width: pane.width
        Row {
            spacing: 8
            bottomPadding: 8
            Text {
                id: remainingText
                text: pane.viewModel.creditsRemaining
                textFormat: Text.PlainText
                font: Theme.roundedFont(34, "bold")
                color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
            }
            Text {
                anchors.baseline: remainingText.baseline
                text: pane.viewModel.creditsOfGranted
                textFormat: Text.PlainText
                font: Theme.font("caption")
                color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
            }
        }
        Item {
            width: parent.width
            height: 8 + 12
            Rectangle {
                width: parent.width
                height: 8
                radius: 4
                color: Theme.current.wash(0.06)
            }
            Rectangle {
                width: Math.max(0, parent.width * pane.viewModel.creditsFractionUsed)
                height: 8
                radius: 4
                color: pane.viewModel.creditsExhausted ? Theme.creditsExhaustedInk
                                                        : Theme.settingsAccent
            }
        }
        Text {
            width: parent.width
            bottomPadding: 12
            wrapMode: Text.Wrap
            text: pane.viewModel.creditsGrantSentence
            textFormat: Text.PlainText
            font: Theme.font("caption")
            color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
        }
        Text {
            visible: pane.viewModel.ledgerEmpty
            text: qsTr("No agent runs measured yet, so nothing has been deducted.")
            textFormat: Text.PlainText
            font: Theme.font("label")
            color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.lightCardTertiaryInk
        }
        Column {
            width: parent.width
            visible: !pane.viewModel.ledgerEmpty
            LabeledRow { width: parent.width; title: "Used"; value: pane.viewModel.creditsUsed }
            SettingsDivider { width: parent.width }
            LabeledRow { width: parent.width; title: "Agent runs"; value: pane.viewModel.agentRuns }
            SettingsDivider { width: parent.width }
            LabeledRow {
                width: parent.width
                title: "Tokens measured"
                value: pane.viewModel.tokensMeasured
            }
        }
    }

    SettingsCard {
        width: pane.width
        SettingsNotice {
            width: parent.width
            visible: pane.meteringClosed
            notice: pane.viewModel.usageNotice
        }
        Row {
            visible: !pane.meteringClosed
            spacing: 34
            UsageStat { value: pane.viewModel.channelCount; label: "Channels" }
            UsageStat { value: pane.viewModel.memberCount; label: "Members" }
            UsageStat { value: pane.viewModel.messageCount; label: "Messages" }
            UsageStat { value: pane.viewModel.fileCount; label: "Files" }
        }
    }

    SettingsCard {
        width: pane.width
        Text {
            bottomPadding: 8
            text: qsTr("Loaded on this computer")
            textFormat: Text.PlainText
            font: Theme.font("cardTitle")
            color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
        }
        Text {
            width: parent.width
            bottomPadding: 12
            wrapMode: Text.Wrap
            text: qsTr("These are the channels and files currently open in this app, not billable workspace usage.")
            textFormat: Text.PlainText
            font: Theme.font("caption")
            color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
        }
        LabeledRow { width: parent.width; title: "Channels"; value: pane.viewModel.channelCount }
        SettingsDivider { width: parent.width }
        LabeledRow { width: parent.width; title: "Messages"; value: pane.viewModel.messageCount }
        SettingsDivider { width: parent.width }
        LabeledRow { width: parent.width; title: "Files"; value: pane.viewModel.fileCount }
    }
}
