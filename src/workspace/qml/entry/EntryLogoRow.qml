import QtQuick
import Velnor
import "../design"

// The logo mark at the top of an entry screen, scaled by 1.4 about its centre, with the room the
// enlarged mark takes.
//
//   EntryLogoRow { width: parent.width }
Item {
    id: row

    height: logo.height * logo.scale

    VelnorLogoMark {
        id: logo

        anchors.centerIn: parent
        scale: 1.4
    }
}
