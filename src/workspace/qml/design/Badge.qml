// A small word or count on a quiet capsule ("Out of date", "3"), in a tint of the caller's.
// Hidden from assistive technology unless given a name: the row it sits in usually says it.
//
//   Badge { text: qsTr("Beta") }
//   Badge { text: count; tint: Theme.settingsAccent; accessibleName: qsTr("%1 unread").arg(count) }
import QtQuick
import Velnor

Rectangle {
    id: badge

    property string text
    property color tint: Theme.secondaryText
    property string accessibleName
    // The word and the capsule as drawn: the contrast test reads them.
    readonly property color contentColor: tint
    readonly property color fillColor: color

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    radius: Theme.capsuleRadius(height)
    color: Theme.current.wash(0.04)
    Accessible.role: Accessible.StaticText
    Accessible.name: accessibleName
    Accessible.ignored: accessibleName.length === 0

    Text {
        id: label
        anchors.centerIn: parent
        text: badge.text
        textFormat: Text.PlainText
        font: Theme.font("label")
        color: badge.contentColor
    }
}
