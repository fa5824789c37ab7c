// The Tokens section: why workspace tokens are closed, or that there are none yet.
import QtQuick
import Velnor
import "../design"

SettingsCard {
    id: pane

    required property SettingsViewModel viewModel

    SettingsNotice { width: parent.width; notice: pane.viewModel.tokensNotice }
}
