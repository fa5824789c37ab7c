// The attachments of a message under its body: images as previews, other files as chips. A
// preview is read only from a file on this device the view model allows, decoded at display size
// and in the background; a preview that cannot be read falls back to the file's chip.
//
//   AttachmentList { attachments: row.attachments; width: 500 }
import QtQuick
import Velnor
import "../design"

Column {
    id: root

    // See attachmentMaps: id, name, isImage, previewSource, symbol.
    required property var attachments

    spacing: 6

    Repeater {
        model: root.attachments
        delegate: Item {
            id: entry
            objectName: "attachment-entry"
            required property var modelData
            readonly property bool showsPreview: modelData.previewSource.toString().length > 0
                                                 && preview.status !== Image.Error

            // A file's chip takes the width offered; an image that cannot be read falls back
            // to a 220-point chip.
            width: showsPreview ? Math.min(260, root.width)
                                : modelData.isImage ? Math.min(220, root.width) : root.width
            // A loaded image is as tall as its aspect makes it at this width, cut at 190; while
            // it loads the placeholder takes the whole box.
            height: !showsPreview ? 30
                    : preview.status === Image.Ready && preview.implicitWidth > 0
                      ? Math.min(190, width * preview.implicitHeight / preview.implicitWidth)
                      : 190
            Accessible.role: showsPreview ? Accessible.Graphic : Accessible.StaticText
            // An image is told as one also when its file chip stands in for it.
            Accessible.name: modelData.isImage ? qsTr("Image attachment %1").arg(modelData.name)
                                               : modelData.name

            Rectangle {
                anchors.fill: parent
                visible: entry.showsPreview
                radius: 12
                color: preview.status === Image.Ready ? "transparent"
                       : Theme.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.05)
                RoundedPreview {
                    id: preview
                    objectName: "attachment-preview"
                    anchors.fill: parent
                    // Decoded in the background at twice the box, never at the file's full size;
                    // a newer source supersedes a load still running for a reused row. The
                    // photo's own corners are cut to the box's, and what overflows it is cropped.
                    sourceSize: Qt.size(520, 380)
                    source: entry.modelData.previewSource
                    radius: 12
                }
                Spinner {
                    anchors.centerIn: parent
                    visible: preview.status === Image.Loading
                    running: visible
                    size: 14
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.current.hairline(0.06)
                }
            }

            // A file, or an image that cannot be shown.
            Rectangle {
                objectName: "attachment-chip"
                anchors.fill: parent
                visible: !entry.showsPreview
                radius: 15
                color: Theme.current.frost(0.56)
                Row {
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 7
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: entry.modelData.symbol
                        size: 12
                        color: Theme.secondaryText
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, entry.width - 39)
                        text: entry.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Theme.roundedFont(12, "medium")
                        color: Theme.primaryText
                    }
                }
            }
        }
    }
}
