// A card of frosted glass for the rows of a long list: the glass fill and rim, with its faint
// shadow laid as a plain offset layer instead of a blur, since a list makes many of them.
// (SoftGlassCard blurs its shadow, for the few cards that float alone.)
//
//   Card { width: 400; height: 80; Text { x: 16; y: 12; text: qsTr("Hello") } }
import QtQuick
import Velnor

Item {
    id: card

    property real radius: 21
    property real fillOpacity: 0.76
    property real shadowOpacity: 0.018
    default property alias content: holder.data
    // The card's fill as drawn: the contrast test reads text against it.
    readonly property color fillColor: Theme.current.frost(fillOpacity)
    readonly property color contentColor: Theme.primaryText

    // The shadow is drawn only where it shows: around the card and under its rounded corners.
    // Under the rest of the card it would darken by less than one level of colour, yet a tall
    // card (a long answer streaming in) would blend it there on every frame.
    Item {
        id: shadow
        readonly property real bandTop: card.radius + 3
        readonly property real bandBottom: height - card.radius - 9
        readonly property bool banded: bandBottom > bandTop
        readonly property color ink: Theme.current.shadowInk(card.shadowOpacity)
        x: -1
        y: 4
        width: parent.width + 2
        height: parent.height + 2

        Item {
            width: shadow.width
            height: shadow.banded ? shadow.bandTop : shadow.height
            clip: shadow.banded
            Rectangle {
                width: shadow.width
                height: shadow.height
                radius: card.radius + 1
                color: shadow.ink
            }
        }
        // Made only for a card tall enough to have the band: most rows never are.
        Loader {
            active: shadow.banded
            sourceComponent: Component {
                Item {
                    width: shadow.width
                    height: shadow.height
                    // Beside the card and under its rim, which lets more of the shadow through.
                    Rectangle {
                        y: shadow.bandTop
                        width: 2
                        height: shadow.bandBottom - shadow.bandTop
                        color: shadow.ink
                    }
                    Rectangle {
                        x: shadow.width - 2
                        y: shadow.bandTop
                        width: 2
                        height: shadow.bandBottom - shadow.bandTop
                        color: shadow.ink
                    }
                    Item {
                        y: shadow.bandBottom
                        width: shadow.width
                        height: shadow.height - shadow.bandBottom
                        clip: true
                        Rectangle {
                            y: -shadow.bandBottom
                            width: shadow.width
                            height: shadow.height
                            radius: card.radius + 1
                            color: shadow.ink
                        }
                    }
                }
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: card.fillColor
        border.width: 1
        border.color: Theme.current.glassStroke()
    }
    // Sized by bindings, not anchors: anchors apply only once the holder is complete, after the
    // content made inside it (a Loader's body, a wrapped text) was laid out at no width, so
    // every row of a list would lay its text out twice and first report a wrong height.
    Item {
        id: holder
        width: card.width
        height: card.height
    }
}
