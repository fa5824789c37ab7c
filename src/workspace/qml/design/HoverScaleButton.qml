// A button whose whole content is the caller's (a card, a tile, a row), with the kit's press
// feedback (0.96 and 0.82 while pressed) and focus ring; hovering alone changes nothing. It draws
// no fill.
//
//   HoverScaleButton { width: 200; height: 120; accessibleName: card.title
//                      contentItem: CardContent {} ; onClicked: open(card) }
import QtQuick
import Velnor

ButtonBase {
    cornerRadius: 16
    padding: 0
    background: Item {}
}
