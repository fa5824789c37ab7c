import QtQuick
import Velnor
import "../design"

// The thin line over the canvas while the mounted workspace is the cached copy.
Rectangle {
    id: banner

    required property WorkspaceEntryViewModel viewModel

    objectName: "offline-workspace-banner"
    implicitHeight: content.implicitHeight + 16
    color: viewModel.bannerFill

    Row {
        id: content

        anchors.centerIn: parent
        spacing: 8

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "wifi.slash"
            size: 11
            color: banner.viewModel.bannerForeground
        }
        Text {
            objectName: "offline-workspace-banner-text"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, banner.width - 24 - 19)
            // No line limit: on a narrow window the sentence wraps rather than being cut.
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            text: banner.viewModel.bannerText
            textFormat: Text.PlainText
            font: Theme.roundedFont(12, "medium")
            color: banner.viewModel.bannerForeground
            // Heard as the text it shows; the symbol beside it is drawn only.
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
