// An attachment waiting in the composer to be sent: its thumbnail (or its symbol), its name and
// the button that removes it, on a frosted capsule.
//
//   Repeater { model: composer.attachments
//              delegate: PendingAttachmentChip { composer: root.composer; nameWidthLimit: 300 } }
import QtQuick
import Velnor
import "../design"

Rectangle {
    id: chip

    required property ComposerViewModel composer
    // The widest the name is drawn; a longer one is cut short.
    required property real nameWidthLimit
    required property var model
    readonly property bool hasPreview:
        model.previewSource.toString().length > 0
        && thumbnail.status !== Image.Error
    height: 32
    width: chipRow.implicitWidth + (model.isImage ? 4 : 10) + 10
    radius: 16
    color: Theme.current.frost(0.86)
    Row {
        id: chipRow
        x: chip.model.isImage ? 4 : 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 7
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            // Rounded by 6 points; while it loads, the placeholder with its spinner.
            Rectangle {
                objectName: "pending-thumbnail-placeholder"
                anchors.fill: parent
                visible: chip.hasPreview && thumbnail.status !== Image.Ready
                radius: 6
                color: Theme.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.05)
                Spinner {
                    anchors.centerIn: parent
                    running: parent.visible
                    size: 10
                }
            }
            RoundedPreview {
                id: thumbnail
                objectName: "pending-thumbnail"
                anchors.fill: parent
                visible: chip.hasPreview && status === Image.Ready
                sourceSize: Qt.size(44, 44)
                source: chip.model.previewSource
                radius: 6
            }
            Icon {
                anchors.centerIn: parent
                visible: !chip.hasPreview
                name: chip.model.symbol
                size: 12
                color: Theme.secondaryText
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            // As wide as the name, up to the width the row offers.
            width: Math.min(implicitWidth, chip.nameWidthLimit)
            text: chip.model.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.roundedFont(11, "medium")
            color: Theme.primaryText
        }
        // A plain button: a press neither shrinks nor fades it.
        ButtonBase {
            objectName: "pending-attachment-remove"
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            pressFeedback: false
            accessibleName: chip.model.removeLabel
            onClicked: chip.composer.removeAttachment(chip.model.id)
            contentItem: Item {}
            background: Icon { name: "xmark"; size: 9; color: Theme.primaryText }
        }
    }
}
