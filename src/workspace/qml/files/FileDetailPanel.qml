import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// The selected file, large: its tile, name, type and size, owner and last update, then Preview
// and Download. An action that cannot run here stays on screen, disabled, with its reason as
// tooltip and accessible description.
//
//   FileDetailPanel { width: 300; viewModel: tab.viewModel }
SoftGlassCard {
    id: panel

    required property FilesTabViewModel viewModel

    objectName: "file-detail-panel"
    radius: 26
    fillOpacity: 0.9
    shadowOpacity: 0.03
    // 20 on every side, 8 more at the bottom.
    implicitHeight: content.implicitHeight + 48

    // A disabled action keeps its reason on hover, which a disabled button no longer sees.
    component FileAction: ButtonBase {
        id: action
        property string message
        enabled: message.length === 0
        unavailableReason: message
        disabledOpacity: 0.45
        width: parent.width
        height: 44
        HoverHandler { id: hover }
        ToolTip.visible: hover.hovered && message.length > 0
    }

    Column {
        id: content
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 0

        Item {
            width: parent.width
            height: 30
            IconButton {
                id: closeButton
                objectName: "file-detail-close"
                anchors.right: parent.right
                width: 30
                height: 30
                symbol: "xmark"
                symbolSize: 13
                contentColor: Theme.primaryText
                // Only the press answers: no wash or tooltip on hover, and only the circle
                // takes the pointer.
                hoverWash: 0
                namesOnHover: false
                containmentMask: CapsuleHitShape { target: closeButton }
                accessibleName: qsTr("Close file details")
                onClicked: panel.viewModel.closeDetail()
            }
        }
        Item { width: 1; height: 8 }
        FileThumbnailTile {
            objectName: "file-detail-thumbnail"
            anchors.horizontalCenter: parent.horizontalCenter
            source: panel.viewModel.detailThumbnailSource
            symbol: panel.viewModel.detailSymbol
            size: 104
            cornerRadius: 26
            glyphSize: 38
        }
        Item { width: 1; height: 24 }
        Text {
            objectName: "file-detail-name"
            width: parent.width
            text: panel.viewModel.detailName
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: Theme.roundedFont(18, "semibold")
            color: Theme.primaryText
        }
        Item { width: 1; height: 4 }
        Text {
            objectName: "file-detail-subtitle"
            width: parent.width
            text: panel.viewModel.detailSubtitle
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.font("caption")
            color: Theme.secondaryText
        }
        Item { width: 1; height: 20 }
        Rectangle { width: parent.width; height: 1; color: Theme.current.wash(0.07) }
        Item { width: 1; height: 20 }
        Text {
            text: qsTr("Owner")
            font: Theme.roundedFont(12, "regular")
            color: Theme.secondaryText
        }
        Item { width: 1; height: 8 }
        Row {
            objectName: "file-detail-owner-row"
            width: parent.width
            spacing: 9
            MemberAvatar {
                id: ownerAvatar
                width: 26
                height: 26
                size: 26
                name: panel.viewModel.detailOwner
                avatarStyle: panel.viewModel.detailOwnerAvatar
            }
            Text {
                objectName: "file-detail-owner"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - ownerAvatar.width - parent.spacing
                wrapMode: Text.Wrap
                text: panel.viewModel.detailOwner
                textFormat: Text.PlainText
                font: Theme.font("bodyMedium")
                color: Theme.primaryText
            }
        }
        Item { width: 1; height: 18 }
        Text {
            text: qsTr("Last updated")
            font: Theme.roundedFont(12, "regular")
            color: Theme.secondaryText
        }
        Item { width: 1; height: 4 }
        Text {
            objectName: "file-detail-date"
            width: parent.width
            wrapMode: Text.Wrap
            text: panel.viewModel.detailDate
            textFormat: Text.PlainText
            font: Theme.font("body")
            color: Theme.primaryText
        }
        Item { width: 1; height: 20 }
        Rectangle { width: parent.width; height: 1; color: Theme.current.wash(0.07) }
        Item { width: 1; height: 20 }
        FileAction {
            objectName: "file-preview"
            text: qsTr("Preview")
            message: panel.viewModel.previewUnavailableMessage
            onClicked: panel.viewModel.preview()
            // The same near-black in both appearances.
            background: Rectangle {
                objectName: "file-preview-fill"
                radius: Theme.capsuleRadius(height)
                color: Qt.rgba(0.192, 0.176, 0.188, 1)
            }
            contentItem: Item {
                Row {
                    spacing: 8
                    anchors.centerIn: parent
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "eye"
                        size: 13
                        color: Theme.accentForeground
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Preview")
                        font: Theme.font("bodyMedium")
                        color: Theme.accentForeground
                    }
                }
            }
        }
        Item { width: 1; height: 10 }
        FileAction {
            objectName: "file-download"
            text: qsTr("Download")
            message: panel.viewModel.downloadUnavailableMessage
            onClicked: panel.viewModel.download()
            background: Rectangle {
                objectName: "file-download-fill"
                radius: Theme.capsuleRadius(height)
                color: Theme.current.wash(0.045)
                border.width: 1
                border.color: Theme.current.hairline(0.07)
            }
            contentItem: Item {
                Row {
                    spacing: 8
                    anchors.centerIn: parent
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "arrow.down.to.line"
                        size: 13
                        color: Theme.primaryText
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Download")
                        font: Theme.font("bodyMedium")
                        color: Theme.primaryText
                    }
                }
            }
        }
    }
}
