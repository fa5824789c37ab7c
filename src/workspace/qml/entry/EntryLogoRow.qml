import QtQuick
import Velnor
import "../design"

// The logo mark at the top of an entry screen, scaled by 1.4 about its centre. The scale is a
// drawing transform: the row keeps the mark's own size in the layout and the enlarged mark
// reaches past it.
//
//   EntryLogoRow { width: parent.width }
Item {
    id: row

    height: logo.height

    VelnorLogoMark {
        id: logo

        anchors.centerIn: parent
        scale: 1.4
    }
}
