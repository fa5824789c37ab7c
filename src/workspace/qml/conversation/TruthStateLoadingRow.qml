// A feature that is loading: a small spinner and "Loading <feature>…", spoken as one element.
//
//   TruthStateLoadingRow { row: conversation.startNotice }   // text, accessibleText
import QtQuick
import Velnor
import "../design"

Item {
    id: root

    required property var row
    // The ink, for a row laid on a surface that keeps its colour in both appearances.
    property color ink: Theme.secondaryText

    implicitWidth: 320
    implicitHeight: 24
    Accessible.role: Accessible.StaticText
    Accessible.name: root.row.accessibleText || ""
    Accessible.description: qsTr("Updates frequently")

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        // The row is heard as one element: its parts are drawn only.
        Spinner {
            objectName: "loading-spinner"
            anchors.verticalCenter: parent.verticalCenter
            running: root.visible
            followsReducedMotion: false
            size: 14
            Accessible.ignored: true
        }
        Text {
            objectName: "loading-text"
            Accessible.ignored: true
            anchors.verticalCenter: parent.verticalCenter
            text: root.row.text || ""
            textFormat: Text.PlainText
            font: Theme.font("caption")
            color: root.ink
        }
    }
}
