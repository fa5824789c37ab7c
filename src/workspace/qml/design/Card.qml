// A card of frosted glass for the rows of a long list: the glass fill and rim, and the frosted
// card's soft shadow (SoftGlassCard's), stretched from a picture the kit draws once per size class
// and keeps, so a list of cards blurs nothing while it draws.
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

    // The card casts its shadow through its own translucency, as SoftGlassCard does. It is
    // drawn only where it shows: around the card and under its rounded corners. Under the rest
    // of the card it would darken by less than one level of colour, yet a tall card (a long
    // answer streaming in) would blend it there on every frame. SoftShadow's picture and
    // slices, asked once for the card and shared by its parts.
    readonly property int shadowSpread: 14
    readonly property var shadowSlices: DesignImages.shadow(
        width, height, radius, shadowSpread, Qt.rgba(0, 0, 0, shadowOpacity * fillColor.a))
    component ShadowPart: Item {
        clip: true
        Accessible.ignored: true
        BorderImage {
            x: -parent.x - card.shadowSpread
            y: -parent.y + 5 - card.shadowSpread
            width: card.width + 2 * card.shadowSpread
            height: card.height + 2 * card.shadowSpread
            source: card.shadowSlices.source
            border.left: card.shadowSlices.left
            border.right: card.shadowSlices.left
            border.top: card.shadowSlices.top
            border.bottom: card.shadowSlices.top
            // Its middles are one row or column stretched, its corners drawn as they are: a
            // smoothed stretch would draw the same, at more cost while a card grows.
            smooth: false
        }
    }
    Item {
        id: shadow
        readonly property real spread: card.shadowSpread
        readonly property real bandTop: card.radius
        readonly property real bandBottom: card.height - card.radius
        // Made only for a card tall enough to have the band between its corners.
        readonly property bool banded: bandBottom > bandTop
        ShadowPart {
            x: -shadow.spread
            y: -shadow.spread
            width: card.width + 2 * shadow.spread
            height: (shadow.banded ? shadow.bandTop : card.height + 5 + shadow.spread)
                    + shadow.spread
        }
        Loader {
            active: shadow.banded
            sourceComponent: Component {
                Item {
                    // Beside the card and under its rim, which lets more of the shadow through.
                    ShadowPart {
                        x: -shadow.spread
                        y: shadow.bandTop
                        width: shadow.spread + 1
                        height: shadow.bandBottom - shadow.bandTop
                    }
                    ShadowPart {
                        x: card.width - 1
                        y: shadow.bandTop
                        width: shadow.spread + 1
                        height: shadow.bandBottom - shadow.bandTop
                    }
                    ShadowPart {
                        x: -shadow.spread
                        y: shadow.bandBottom
                        width: card.width + 2 * shadow.spread
                        height: card.height - shadow.bandBottom + 5 + shadow.spread
                    }
                }
            }
        }
    }
    Rectangle {
        width: card.width
        height: card.height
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
