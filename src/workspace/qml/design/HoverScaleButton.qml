// A button whose whole content is the caller's (a card, a tile, a row) and that grows to 1.02
// while the pointer is over it, with the kit's press feedback and focus ring. It draws no fill.
//
//   HoverScaleButton { width: 200; height: 120; accessibleName: card.title
//                      contentItem: CardContent {} ; onClicked: open(card) }
import QtQuick
import Velnor

ButtonBase {
    cornerRadius: 16
    hoverScale: 1.02
    padding: 0
    background: Item {}
}
