// A chip: a capsule with an optional symbol and a label on a light fill with a hairline rim (a
// reaction, a chosen skill, a filter). With `removable` it ends in a small cross that emits
// `removed`; with `interactive` the chip itself is a button.
//
//   Chip { text: "👍 2" }
//   Chip { symbol: "sparkles"; text: skill.name; removable: true; onRemoved: model.removeSkill() }
import QtQuick
import QtQuick.Controls
import Velnor

ButtonBase {
    id: chip

    property bool removable: false
    property bool interactive: false
    font: Theme.roundedFont(12, "regular")

    signal removed()

    implicitHeight: 27
    implicitWidth: label.implicitWidth + 20
    padding: 0
    hoverScale: 1
    focusPolicy: interactive ? Qt.StrongFocus : Qt.NoFocus
    hoverEnabled: interactive
    contentColor: Theme.primaryText
    fillColor: Theme.current.frost(1)
    Accessible.role: interactive ? Accessible.Button : Accessible.StaticText

    background: Rectangle {
        radius: chip.cornerRadius
        color: chip.interactive && chip.hovered ? Qt.tint(chip.fillColor, Theme.current.wash(0.035))
                                                : chip.fillColor
        border.width: 1
        border.color: Theme.increasedContrast ? Theme.primaryText : Theme.current.hairline(0.06)
    }
    contentItem: Item {
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 5
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: chip.symbol.length > 0
                name: chip.symbol
                size: 11
                color: chip.contentColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                textFormat: Text.PlainText
                // A reaction's emoji without an emoji font: the box, without the fallback search.
                font: Theme.fontForText(chip.font, chip.text)
                color: chip.contentColor
            }
            IconButton {
                anchors.verticalCenter: parent.verticalCenter
                visible: chip.removable
                width: 16
                height: 16
                symbol: "xmark"
                symbolSize: 8
                accessibleName: qsTr("Remove %1").arg(chip.text)
                onClicked: chip.removed()
            }
        }
    }
}
