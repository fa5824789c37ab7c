import QtQuick
import Velnor

// Every generated avatar on one white sheet: a row per named palette, a column per family.
// Design-QA capture renders it.
Rectangle {
    id: sheet

    // [{paletteName, seeds: [six seeds, one per family]}]
    required property var rows
    readonly property var families: ["Silk", "Flare", "Jade", "Bloom", "Void", "Nova"]

    color: "white"
    implicitWidth: grid.implicitWidth + 88
    implicitHeight: grid.implicitHeight + 88

    Column {
        id: grid

        x: 44
        y: 44
        spacing: 18

        Repeater {
            model: sheet.rows

            Row {
                id: row

                required property var modelData
                spacing: 26

                Text {
                    width: 110
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.paletteName
                    textFormat: Text.PlainText
                    font.family: Theme.systemFamily
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Qt.rgba(0.4, 0.4, 0.42, 1)
                }
                Repeater {
                    model: row.modelData.seeds

                    Column {
                        id: cell

                        required property string modelData
                        required property int index
                        spacing: 7

                        ZaviAvatar {
                            anchors.horizontalCenter: parent.horizontalCenter
                            seed: cell.modelData
                            size: 76
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: sheet.families[cell.index]
                            textFormat: Text.PlainText
                            font.family: Theme.systemFamily
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: Qt.rgba(0.25, 0.25, 0.27, 1)
                        }
                    }
                }
            }
        }
    }
}
