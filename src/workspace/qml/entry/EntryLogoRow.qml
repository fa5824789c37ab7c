import QtQuick
import Velnor

// The logo mark at the top of an entry screen, drawn 1.4 times its size about its centre, with the
// room the enlarged mark takes.
//
//   EntryLogoRow { width: parent.width; appearance: view.viewModel.appearance }
Item {
    id: row

    required property EntryAppearance appearance

    height: logo.height * logo.drawnScale

    GateLogoMark {
        id: logo

        anchors.centerIn: parent
        appearance: row.appearance
    }
}
