import QtQuick
import QtQuick.Controls
import Velnor

ApplicationWindow {
    id: root

    required property AuthViewModel auth

    width: 1200
    height: 800
    minimumWidth: 938
    minimumHeight: 640
    visible: true
    title: qsTr("Velnor")
    color: "#f6f6f7"
    font.family: "Inter"

    EntryView {
        anchors.fill: parent
        auth: root.auth
    }
}
