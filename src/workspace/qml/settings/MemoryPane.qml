// The Memory section: the memory switch, then why memory is closed, or what it remembers (nothing
// recorded yet) and how to clear it.
import QtQuick
import Velnor
import "../design"

Column {
    id: pane

    required property SettingsViewModel viewModel
    readonly property bool closed: pane.viewModel.memoryNotice.title !== undefined

    spacing: 0

    SettingsCard {
        width: pane.width
        CardHeadline {
            width: parent.width
            title: qsTr("Memory")
            caption: qsTr("When on, Velnor carries what it learns about you and your work between conversations.")
            MemoryToggle { viewModel: pane.viewModel }
        }
    }
    SettingsCard {
        width: pane.width
        visible: pane.closed
        SettingsNotice { width: parent.width; notice: pane.viewModel.memoryNotice }
    }
    SettingsCard {
        width: pane.width
        visible: !pane.closed
        Text {
            bottomPadding: 12
            text: qsTr("Remembered")
            textFormat: Text.PlainText
            font: Theme.font("cardTitle")
            color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
        }
        SettingsNotice { width: parent.width; notice: pane.viewModel.rememberedNotice }
    }
    SettingsCard {
        width: pane.width
        visible: !pane.closed
        SettingsNotice { width: parent.width; notice: pane.viewModel.clearMemoryNotice }
    }
}
