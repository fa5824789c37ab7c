// The filter chips above the gallery: one per filter, with its count when the proxy's answer is
// current, wrapping onto more lines. Picking a chip goes to the section.
//
//   ConnectorFilterBar { section: connectors }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

Flow {
    id: bar

    required property ConnectorsSectionViewModel section

    spacing: 8
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Connector filters")

    Repeater {
        model: bar.section.chips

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
            // It draws its own focus ring, the accent border.
            showsFocusRing: false
            accessibleName: title
            Accessible.description: accessibilityValue
            Accessible.checked: selected
            onClicked: bar.section.selectFilter(chipId)

            background: Rectangle {
                anchors.centerIn: parent
                width: parent.width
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
                        font.family: Theme.roundedFamily
                        font.pixelSize: 13
                        font.weight: chip.selected ? Font.Medium : Font.Normal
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
