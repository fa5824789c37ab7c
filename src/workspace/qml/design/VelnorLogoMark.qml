// The product's logo mark: the "V" on the monogram's gradient tile, 35 points square; one
// element for assistive technology, named "Velnor". Callers that show it larger scale it about
// its centre.
//
//   VelnorLogoMark { scale: 1.4 }
import QtQuick
import Velnor

MonogramTile {
    Accessible.role: Accessible.Graphic
    Accessible.name: qsTr("Velnor")
    Text {
        anchors.centerIn: parent
        text: "V"
        textFormat: Text.PlainText
        font: Theme.font("sectionTitle")
        color: Theme.monogramForeground
        Accessible.ignored: true
    }
}
