// The ring a control shows while it has keyboard focus: a 2-point outline just outside the
// control, in the accent colour (the primary text colour under increased contrast), so the
// focused control can be seen from across the screen in either appearance. It draws nothing
// otherwise and takes no input.
//
//   AbstractButton { FocusRing { shown: parent.visualFocus; radius: Theme.capsuleRadius(parent.height) } }
import QtQuick
import Velnor

Rectangle {
    id: ring

    property bool shown: false
    // How far outside the control the ring sits.
    property real gap: 2
    // The colour the contrast test reads: the ring against the surface around it.
    readonly property color contentColor: Theme.focusRing

    anchors.fill: parent
    anchors.margins: -gap
    z: 100
    visible: shown
    color: "transparent"
    border.width: 2
    border.color: contentColor
    Accessible.ignored: true
}
