// The layer that dims everything under a sheet or overlay: the scrim colour at `dim`, fading in
// and out with `shown`, taking every click under it; a click on it emits `dismissed`.
//
//   DimmingLayer { anchors.fill: parent; shown: sheet.presented; onDismissed: sheet.dismiss() }
import QtQuick
import Velnor

Rectangle {
    id: layer

    property bool shown: true
    property real dim: 0.2

    signal dismissed()

    color: Theme.current.scrim(dim)
    opacity: shown ? 1 : 0
    visible: opacity > 0
    Accessible.ignored: true
    Behavior on opacity { NumberAnimation { duration: Theme.reduceMotion ? 0 : 180 } }

    MouseArea {
        anchors.fill: parent
        enabled: layer.shown
        hoverEnabled: true
        onClicked: layer.dismissed()
        onWheel: (wheel) => wheel.accepted = true
    }
}
