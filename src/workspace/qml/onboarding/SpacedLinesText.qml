// Wrapping text whose lines stand `lineSpacing` apart. Each line gets the font's own line height
// plus the spacing, and the spacing after the last line is taken off again: it goes between
// lines only, so one line is as tall as the font's line and the glyphs stay where they sit.
import QtQuick

Text {
    id: spaced
    property real lineSpacing: 0

    FontMetrics {
        id: metrics
        font: spaced.font
    }
    wrapMode: Text.Wrap
    lineHeightMode: Text.FixedHeight
    lineHeight: metrics.height + lineSpacing
    height: Math.max(0, implicitHeight - lineSpacing)
}
