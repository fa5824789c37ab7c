// The product mark: the "V" on a dark rounded square, 35 points.
import QtQuick
import Velnor
import "../design"

Rectangle {
    implicitWidth: 35
    implicitHeight: 35
    radius: 10
    gradient: Gradient {
        GradientStop { position: 0; color: Theme.productMarkTop }
        GradientStop { position: 1; color: Theme.productMarkBottom }
    }
    Accessible.role: Accessible.Graphic
    Accessible.name: qsTr("Velnor")
    Text {
        anchors.centerIn: parent
        text: "V"
        textFormat: Text.PlainText
        font: Theme.font("sectionTitle")
        color: Theme.monogramForeground
    }
}
