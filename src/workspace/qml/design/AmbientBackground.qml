// The window's backdrop painted from a workspace background theme: the theme's wash with three
// soft tints (ambient themes) or one broad tint (showroom themes). Dark mode lays the tints at a
// fifth of their strength on the dark backdrop. Switching themes cross-fades the layers and every
// colour in 0.4 s; any other change (the appearance, the size) is drawn at once. Screens shown
// before a workspace is mounted use `Theme.defaultThemeIndex`, the default.
//
//   AmbientBackground { anchors.fill: parent; themeIndex: workspace.backgroundIndex }
import QtQuick
import QtQuick.Shapes
import Velnor

Item {
    id: root

    property int themeIndex: Theme.defaultThemeIndex
    // How long a change of theme cross-fades.
    property int changeMs: Theme.themeChangeMs
    // The theme drawn. It follows `themeIndex` from the change handler, once the fade is on, so
    // that exactly a change of theme animates (a binding might move it first); the first theme
    // is drawn as it is.
    property int shownIndex: Theme.defaultThemeIndex
    property bool fading: false
    property bool completed: false
    readonly property var layers: Theme.current.ambientLayers(shownIndex, width, height)
    readonly property var fadeCurve: [0.42, 0, 0.58, 1, 1, 1]

    Component.onCompleted: {
        shownIndex = themeIndex;
        completed = true;
    }
    onThemeIndexChanged: {
        if (!completed)
            return;
        fading = true;
        shownIndex = themeIndex;
        fadeEnd.restart();
    }
    Timer {
        id: fadeEnd
        interval: root.changeMs
        onTriggered: root.fading = false
    }

    component Fade: ColorAnimation {
        duration: root.changeMs
        easing.type: Easing.Bezier
        easing.bezierCurve: root.fadeCurve
    }
    component FadeNumber: NumberAnimation {
        duration: root.changeMs
        easing.type: Easing.Bezier
        easing.bezierCurve: root.fadeCurve
    }

    Accessible.ignored: true

    component Wash: Shape {
        id: washShape
        property var wash
        // The stop colours, eased from one theme's to the next.
        property color first: wash.stops[0].color
        property color middle: wash.stops[1].color
        property color last: wash.stops[wash.stops.length - 1].color
        Behavior on first { enabled: root.fading; Fade {} }
        Behavior on middle { enabled: root.fading; Fade {} }
        Behavior on last { enabled: root.fading; Fade {} }
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                id: radial
                centerX: washShape.wash.x * washShape.width
                centerY: washShape.wash.y * washShape.height
                focalX: centerX
                focalY: centerY
                centerRadius: Math.max(1, washShape.wash.radius)
                focalRadius: washShape.wash.startRadius
                GradientStop { position: 0; color: washShape.first }
                GradientStop {
                    position: washShape.wash.stops.length > 2 ? 0.5 : 1
                    color: washShape.middle
                }
                GradientStop { position: 1; color: washShape.last }
            }
            startX: 0; startY: 0
            PathLine { x: washShape.width; y: 0 }
            PathLine { x: washShape.width; y: washShape.height }
            PathLine { x: 0; y: washShape.height }
            PathLine { x: 0; y: 0 }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: root.layers.base
        Behavior on color { enabled: root.fading; Fade {} }
    }
    Item {
        anchors.fill: parent
        opacity: root.layers.ambientOpacity
        Behavior on opacity { enabled: root.fading; FadeNumber {} }
        Wash { wash: root.layers.ambient[0] }
        Wash { wash: root.layers.ambient[1] }
        Wash { wash: root.layers.ambient[2] }
    }
    Wash {
        wash: root.layers.showroom
        opacity: root.layers.showroomOpacity
        Behavior on opacity { enabled: root.fading; FadeNumber {} }
    }
}
