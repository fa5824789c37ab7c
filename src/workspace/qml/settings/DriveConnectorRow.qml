// Whether the workspace's Google Drive is authorized: the folder or the reason, and a pill. No
// element of its own: the name, the detail and the pill are each heard as shown.
import QtQuick
import Velnor
import "../design"

Item {
    id: row

    required property SettingsViewModel viewModel

    objectName: "drive-connector-row"
    implicitHeight: Math.max(texts.implicitHeight, pill.implicitHeight) + 12

    TwoLineLabel {
        id: texts
        anchors.left: parent.left
        anchors.right: pill.left
        // 12 on each side of a spacer of the default 8.
        anchors.rightMargin: 32
        anchors.verticalCenter: parent.verticalCenter
        title: "Google Drive"
        linesHeard: true
        detail: row.viewModel.driveDetail
    }
    PillTag {
        id: pill
        objectName: "drive-status"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: row.viewModel.driveStatus
        symbol: row.viewModel.driveConnected ? "checkmark" : ""
    }
}
