import QtQuick
import Velnor
import "../design"

// One row of the files table: the file's tile and name, its type, owner and last update; the
// selected row is outlined, and a divider runs below the others.
//
//   FileListRow { width: table.width; name: model.name; ...; onSelected: tab.select(itemID) }
Item {
    id: row

    property string name
    property string kindLabel
    property string ownerName
    property string ownerAvatar
    property string dateLabel
    property string symbol
    property url thumbnailSource
    property bool isSelected
    property bool showsDivider
    readonly property real ownerColumn: 140
    readonly property real dateColumn: 100
    signal selected()

    implicitHeight: 64 + (showsDivider ? 1 : 0)

    HoverScaleButton {
        id: button
        objectName: "file-row"
        width: parent.width
        height: 64
        hoverScale: 1
        // A plain row: a press leaves its look as it is.
        pressFeedback: false
        cornerRadius: 14
        // Only the rounded row takes the pointer, not the corners of its box.
        containmentMask: RoundedRectHitShape { target: button; radius: 14 }
        accessibleName: row.name
        Accessible.description: row.kindLabel + ", " + row.ownerName + ", " + row.dateLabel
        onClicked: row.selected()

        contentItem: Item {
            RoundedBox {
                objectName: "file-row-fill"
                anchors.fill: parent
                radius: 14
                color: row.isSelected ? Theme.current.wash(0.035) : "transparent"
                borderWidth: row.isSelected ? 1 : 0
                borderColor: Theme.current.hairline(0.08)
            }
            Row {
                x: 14
                width: parent.width - 28
                height: parent.height
                Item {
                    width: parent.width - 120 - row.ownerColumn - row.dateColumn - 28
                    height: parent.height
                    FileThumbnailTile {
                        id: tile
                        anchors.verticalCenter: parent.verticalCenter
                        source: row.thumbnailSource
                        symbol: row.symbol
                        size: 38
                        cornerRadius: 11
                        glyphSize: 16
                    }
                    Text {
                        anchors.left: tile.right
                        anchors.leftMargin: 13
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        objectName: "file-row-name"
                        text: row.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Theme.font("bodyMedium")
                        color: Theme.primaryText
                    }
                }
                Text {
                    objectName: "file-row-kind"
                    width: 120
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.kindLabel
                    textFormat: Text.PlainText
                    // No line limit: a longer text goes on to a second line in the row.
                    wrapMode: Text.Wrap
                    font: Theme.font("caption")
                    color: Theme.secondaryText
                }
                Item {
                    width: row.ownerColumn
                    height: parent.height
                    MemberAvatar {
                        id: avatar
                        anchors.verticalCenter: parent.verticalCenter
                        width: 24
                        height: 24
                        size: 24
                        name: row.ownerName
                        avatarStyle: row.ownerAvatar
                    }
                    Text {
                        anchors.left: avatar.right
                        anchors.leftMargin: 8
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        objectName: "file-row-owner"
                        text: row.ownerName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Theme.font("caption")
                        color: Theme.secondaryText
                    }
                }
                Text {
                    objectName: "file-row-date"
                    width: row.dateColumn
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.dateLabel
                    textFormat: Text.PlainText
                    // No line limit: a longer text goes on to a second line in the row.
                    wrapMode: Text.Wrap
                    font: Theme.font("caption")
                    color: Theme.secondaryText
                }
                // A glyph only, with no action.
                Item {
                    width: 28
                    height: parent.height
                    Icon {
                        objectName: "file-row-ellipsis"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        name: "ellipsis"
                        size: 13
                        color: Theme.tertiaryText
                    }
                }
            }
        }
    }
    // A box, not a plain Rectangle: at the canvas's fractional scale a one-point line that
    // falls between two pixel rows is dropped unless it is drawn antialiased.
    RoundedBox {
        objectName: "file-row-divider"
        visible: row.showsDivider
        x: 14
        y: 64
        width: parent.width - 14
        height: 1
        color: Theme.current.wash(0.06)
    }
}
