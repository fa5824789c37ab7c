// The window's backdrop painted from a workspace background theme: the theme's wash with three
// soft tints (ambient themes) or one broad tint (showroom themes). Dark mode lays the tints at a
// fifth of their strength on the dark backdrop. Switching themes cross-fades in 0.4 s. Screens
// shown before a workspace is mounted use `Theme.defaultThemeIndex`, the default.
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
    readonly property var layers: Theme.current.ambientLayers(themeIndex, width, height)

    Accessible.ignored: true

    component Wash: Shape {
        id: washShape
        property var wash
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
                GradientStop { position: 0; color: washShape.wash.stops[0].color }
                GradientStop {
                    position: washShape.wash.stops.length > 2 ? 0.5 : 1
                    color: washShape.wash.stops[1].color
                }
                GradientStop {
                    position: 1
                    color: washShape.wash.stops[washShape.wash.stops.length - 1].color
                }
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
        Behavior on color { ColorAnimation { duration: root.changeMs; easing.type: Easing.InOutQuad } }
    }
    Item {
        anchors.fill: parent
        opacity: root.layers.ambientOpacity
        Behavior on opacity { NumberAnimation { duration: root.changeMs; easing.type: Easing.InOutQuad } }
        Wash { wash: root.layers.ambient[0] }
        Wash { wash: root.layers.ambient[1] }
        Wash { wash: root.layers.ambient[2] }
    }
    Wash {
        wash: root.layers.showroom
        opacity: root.layers.showroomOpacity
        Behavior on opacity { NumberAnimation { duration: root.changeMs; easing.type: Easing.InOutQuad } }
    }
}
