// The Advanced section: why sync status is closed, or the one fixed row "Sync" / "Connected".
import QtQuick
import Velnor
import "../design"

Column {
    id: pane

    required property SettingsViewModel viewModel
    readonly property bool closed: pane.viewModel.syncNotice.title !== undefined

    spacing: 0

    SettingsCard {
        objectName: "settings-sync-card"
        width: pane.width
        SettingsNotice {
            width: parent.width
            visible: pane.closed
            notice: pane.viewModel.syncNotice
        }
        LabeledRow {
            objectName: "settings-sync-row"
            width: parent.width
            visible: !pane.closed
            title: qsTr("Sync")
            value: qsTr("Connected")
        }
    }
}
