// A seeded pixel sprite: left-right symmetric rounded cells on a 5 x 5 grid in one of six tints,
// the same for a seed on every machine. Decorative.
//
//   PixelSprite { seed: member.name; size: 28 }
import QtQuick
import Velnor

Item {
    id: root

    property string seed
    property real size: 28
    readonly property var sprite: Theme.pixelSprite(seed)
    readonly property real cell: size / 6.5

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Repeater {
        model: root.sprite.cells
        Rectangle {
            required property var modelData
            width: root.cell
            height: root.cell
            radius: 0.28 * root.cell
            x: root.size / 2 + (modelData.column - 2) * root.cell - root.cell / 2
            y: root.size / 2 + (modelData.row - 2) * root.cell - root.cell / 2
            color: root.sprite.tint
            opacity: modelData.opacity
        }
    }
}
