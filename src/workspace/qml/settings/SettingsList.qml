// A long list on a settings card: its rows are made only while they are in sight, and past a
// height the list scrolls inside the card. Each delegate draws the divider above it.
//
//   SettingsList { width: parent.width; model: pane.viewModel.rows; delegate: MemberRow {} }
import QtQuick
import Velnor

ListView {
    property real maximumHeight: 620

    height: Math.min(contentHeight, maximumHeight)
    clip: true
    interactive: contentHeight > height
    boundsBehavior: Flickable.StopAtBounds
    reuseItems: true
    Accessible.role: Accessible.List
}
