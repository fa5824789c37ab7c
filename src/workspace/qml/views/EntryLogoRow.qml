import QtQuick
import Velnor

// The logo mark at the top of an entry screen, scaled by 1.4 about its centre, with the room
// the scaled mark takes.
//
//   EntryLogoRow { width: parent.width; appearance: view.viewModel.appearance }
Item {
    id: row

    required property EntryAppearance appearance

    height: logo.height * logo.scale

    GateLogoMark {
        id: logo

        anchors.centerIn: parent
        appearance: row.appearance
    }
}
