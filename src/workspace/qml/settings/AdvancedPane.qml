// The Advanced section: why sync status is closed, or what the settings sync and the channel
// sync last reported (when each last succeeded, or that it fails and why). A loop that has not
// reported has no row, and nothing is claimed without one: before any has, one row says so.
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
        visible: pane.closed || pane.viewModel.hasSyncRows
        SettingsNotice {
            width: parent.width
            visible: pane.closed
            notice: pane.viewModel.syncNotice
        }
        Repeater {
            model: pane.closed ? null : pane.viewModel.syncRows
            Column {
                id: sync
                required property int index
                required property string title
                required property string value
                required property bool failing
                width: parent.width
                SettingsDivider { width: parent.width; visible: sync.index > 0 }
                LabeledRow {
                    objectName: "settings-sync-row-" + sync.index
                    width: parent.width
                    title: sync.title
                    value: sync.value
                }
            }
        }
    }
}
