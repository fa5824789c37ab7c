// The product mark: the "V" on the monogram's gradient tile, 35 points; one element for
// assistive technology, named "Velnor".
import QtQuick
import Velnor
import "../design"

MonogramTile {
    objectName: "product-mark"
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
