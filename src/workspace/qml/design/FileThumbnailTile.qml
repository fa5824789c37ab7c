// A file's square thumbnail: a preview of an image file, read in the background and cut to the
// rounded tile; otherwise (no image, or one that cannot be read) the file's glyph on a white
// tile. Both carry the same hairline border. While an image loads the tile shows the loading
// placeholder with a spinner.
//
//   FileThumbnailTile { source: row.thumbnailSource; symbol: row.symbol; size: 38; cornerRadius: 11; glyphSize: 16 }
import QtQuick
import Velnor

Item {
    id: tile

    property url source
    property string symbol
    property real size: 38
    property real cornerRadius: 11
    property real glyphSize: 16
    readonly property bool hasImage: source.toString().length > 0
    // The preview's state; Image.Null while there is none to read.
    readonly property int imageStatus: picture.item ? picture.item.status : Image.Null
    readonly property bool showsImage: hasImage && imageStatus === Image.Ready
    readonly property bool showsGlyph: !hasImage || imageStatus === Image.Error
    // The glyph tile stays white in both appearances, so its glyph takes the fixed dark ink of
    // light cards (the primary text colour would vanish on it in dark appearance). The
    // contrast test reads both.
    readonly property color fillColor: "white"
    readonly property color contentColor: Theme.lightCardInk

    width: size
    height: size
    Accessible.ignored: true

    RoundedBox {
        objectName: "thumbnail-glyph-tile"
        anchors.fill: parent
        visible: tile.showsGlyph
        radius: tile.cornerRadius
        color: tile.fillColor
        Icon {
            anchors.centerIn: parent
            name: tile.symbol
            size: tile.glyphSize
            color: tile.contentColor
        }
    }
    // The placeholder and the preview are made only for an image: a list of files shows the
    // glyph on nearly every row.
    Loader {
        id: picture
        anchors.fill: parent
        active: tile.hasImage
        sourceComponent: Item {
            readonly property int status: image.status

            RoundedBox {
                objectName: "thumbnail-placeholder"
                anchors.fill: parent
                visible: image.status === Image.Loading
                radius: tile.cornerRadius
                color: Theme.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.05)
                Spinner {
                    anchors.centerIn: parent
                    running: parent.visible
                    size: Math.min(14, tile.size / 2)
                }
            }
            RoundedPreview {
                id: image
                objectName: "thumbnail-image"
                anchors.fill: parent
                visible: tile.showsImage
                source: tile.source
                sourceSize: Qt.size(tile.size * 2, tile.size * 2)
                radius: tile.cornerRadius
            }
        }
    }
    RoundedBox {
        anchors.fill: parent
        radius: tile.cornerRadius
        borderWidth: 1
        borderColor: Theme.current.hairline(0.09)
    }
}
