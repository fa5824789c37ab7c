// The filter chips above the gallery: one per filter, with its count when the proxy's answer is
// current, wrapping onto more lines. Picking a chip goes to the section.
//
// The lines are broken greedily in chip order, 8 apart across and 8 between lines; a line is as
// tall as its tallest chip and the chips of a line are centred on it; a chip wider than the bar
// still takes a line of its own.
//
//   ConnectorFilterBar { section: connectors }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

Item {
    id: bar

    required property ConnectorsSectionViewModel section
    readonly property real spacing: 8
    readonly property real rowSpacing: 8
    property real linesHeight: 0

    implicitHeight: linesHeight
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Connector filters")
    onWidthChanged: place()

    // Each chip at its ideal size.
    function place() {
        const lines = []
        let open = { chips: [], width: 0, height: 0 }
        for (let i = 0; i < chips.count; ++i) {
            const chip = chips.itemAt(i)
            if (!chip)
                continue
            const w = chip.implicitWidth
            const h = chip.implicitHeight
            if (open.chips.length > 0 && open.width + spacing + w > width) {
                lines.push(open)
                open = { chips: [chip], width: w, height: h }
            } else {
                open.width = open.chips.length === 0 ? w : open.width + spacing + w
                open.height = Math.max(open.height, h)
                open.chips.push(chip)
            }
        }
        if (open.chips.length > 0)
            lines.push(open)
        let top = 0
        for (const line of lines) {
            let x = 0
            for (const chip of line.chips) {
                chip.width = chip.implicitWidth
                chip.height = chip.implicitHeight
                chip.x = x
                chip.y = top + (line.height - chip.implicitHeight) / 2
                x += chip.implicitWidth + spacing
            }
            top += line.height + rowSpacing
        }
        linesHeight = lines.length > 0 ? top - rowSpacing : 0
    }

    Repeater {
        id: chips

        model: bar.section.chips
        onItemAdded: bar.place()
        onItemRemoved: bar.place()

        delegate: ButtonBase {
            id: chip

            required property string chipId
            required property string title
            required property string countText
            required property bool selected
            required property string accessibilityValue

            objectName: "chip:" + chipId
            implicitWidth: Math.max(44, label.implicitWidth + 24)
            implicitHeight: 44
            onImplicitWidthChanged: bar.place()
            onImplicitHeightChanged: bar.place()
            // It draws its own focus ring, the accent border.
            showsFocusRing: false
            // A plain button: a press neither shrinks nor fades it.
            pressFeedback: false
            accessibleName: title
            Accessible.description: accessibilityValue
            Accessible.selected: selected
            onClicked: bar.section.selectFilter(chipId)

            // The fill hugs the label, 12 clear on either side and 32 high, centred in the chip's
            // 44-point frame (which is wider when the label is short).
            background: Rectangle {
                anchors.centerIn: parent
                width: label.implicitWidth + 24
                height: 32
                radius: 11
                color: chip.selected ? Theme.current.wash(0.055)
                                     : "transparent"
                border.width: chip.visualFocus ? 2 : 0
                border.color: Theme.settingsAccent
            }
            contentItem: Item {
                Row {
                    id: label
                    anchors.centerIn: parent
                    spacing: 4

                    Text {
                        text: chip.title
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(13, chip.selected ? "medium" : "regular")
                        color: chip.selected ? Theme.primaryText : Theme.secondaryText
                    }
                    Text {
                        visible: chip.countText.length > 0
                        text: chip.countText
                        textFormat: Text.PlainText
                        font.family: Theme.roundedFamily
                        font.pixelSize: 12
                        color: Theme.tertiaryText
                    }
                }
            }
        }
    }
}
