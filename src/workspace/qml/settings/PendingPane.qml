// A section whose pane this build does not have yet: says so, never a blank pane.
import QtQuick
import Velnor
import "../design"

SettingsCard {
    id: pane

    required property SettingsViewModel viewModel

    SettingsNotice { width: parent.width; notice: pane.viewModel.pendingNotice }
}
