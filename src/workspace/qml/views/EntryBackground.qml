import QtQuick
import QtQuick.Shapes
import Velnor

// The default theme's ambient backdrop behind the screens shown before a workspace is mounted:
// the base wash with the theme's tint as a radial glow, from radius 60 to 760 points about a
// point a little left of and below the centre.
//
//   EntryBackground { anchors.fill: parent; appearance: gate.appearance }
Rectangle {
    id: background

    required property EntryAppearance appearance

    color: appearance.backgroundBase

    Shape {
        anchors.fill: parent

        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: background.width * 0.35
                centerY: background.height * 0.6
                centerRadius: 760
                focalX: centerX
                focalY: centerY
                focalRadius: 60
                GradientStop { position: 0; color: background.appearance.backgroundTint }
                GradientStop {
                    position: 1
                    color: Qt.rgba(background.appearance.backgroundTint.r,
                                   background.appearance.backgroundTint.g,
                                   background.appearance.backgroundTint.b, 0)
                }
            }
            PathLine { x: background.width; y: 0 }
            PathLine { x: background.width; y: background.height }
            PathLine { x: 0; y: background.height }
            PathLine { x: 0; y: 0 }
        }
    }
}
