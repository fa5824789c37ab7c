// The small word of a truth state ("Out of date", "Error", ...) on a capsule, beside a notice's
// title. Hidden from assistive technology: the notice speaks the word itself.
//
//   TruthStateBadge { word: "Offline"; tint: Theme.secondaryText }
import QtQuick
import Velnor

Rectangle {
    id: root

    property string word
    property color tint: Theme.secondaryText

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    radius: Theme.capsuleRadius(height)
    color: Theme.current.wash(0.04)
    Accessible.ignored: true

    Text {
        id: label
        anchors.centerIn: parent
        text: root.word
        textFormat: Text.PlainText
        font: Theme.font("label")
        color: root.tint
    }
}
