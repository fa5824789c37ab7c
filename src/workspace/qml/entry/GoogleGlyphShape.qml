import QtQuick
import QtQuick.Shapes

// The letter G of Google sign-in: one closed outline designed in an 11-unit square, filled with
// the non-zero rule. It is scaled by min(width, height) / 11 from the top-left corner, so in a
// rectangle that is not square it keeps its proportions and sits in that corner.
//
//   GoogleGlyphShape { width: 11; height: 11; color: Qt.rgba(0.6, 0.6, 0.6, 1) }
Item {
    id: glyph

    property color color: Qt.rgba(0.6, 0.6, 0.6, 1)
    readonly property real glyphScale: Math.min(width, height) / 11

    Shape {
        objectName: "google-glyph"
        anchors.fill: parent
        // The OpenGL renderer draws a shape without antialiasing unless it is multisampled.
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.samples: 4

        ShapePath {
            scale: Qt.size(glyph.glyphScale, glyph.glyphScale)
            fillColor: glyph.color
            fillRule: ShapePath.WindingFill
            strokeWidth: -1
            startX: 5.599
            startY: 4.543

            PathLine { x: 10.876; y: 4.550 }
            PathCubic { control1X: 11.337; control1Y: 6.699; control2X: 10.495; control2Y: 11.028; x: 5.599; y: 11.028 }
            PathCubic { control1X: 2.507; control1Y: 11.028; control2X: 0; control2Y: 8.559; x: 0; y: 5.514 }
            PathCubic { control1X: 0; control1Y: 2.469; control2X: 2.507; control2Y: 0; x: 5.599; y: 0 }
            PathCubic { control1X: 6.994; control1Y: -0.002; control2X: 8.339; control2Y: 0.511; x: 9.369; y: 1.437 }
            PathLine { x: 7.794; y: 2.989 }
            PathQuad { controlX: 6.839; controlY: 2.197; x: 5.599; y: 2.188 }
            PathCubic { control1X: 3.734; control1Y: 2.188; control2X: 2.222; control2Y: 3.677; x: 2.222; y: 5.514 }
            PathCubic { control1X: 2.222; control1Y: 7.351; control2X: 3.734; control2Y: 8.839; x: 5.599; y: 8.839 }
            PathCubic { control1X: 7.166; control1Y: 8.839; control2X: 8.249; control2Y: 7.926; x: 8.647; y: 6.649 }
            PathLine { x: 5.599; y: 6.649 }
            PathLine { x: 5.599; y: 4.543 }
        }
    }
}
