// The rows of a list on a settings card, every one of them: the card grows with the list and the
// page's own scroll view is the only one. Each delegate draws the divider above it.
//
//   SettingsList { width: parent.width; model: pane.viewModel.rows; delegate: MemberRow {} }
import QtQuick
import Velnor

Column {
    property alias model: rows.model
    property alias delegate: rows.delegate
    readonly property alias count: rows.count

    Repeater {
        id: rows
    }
}
