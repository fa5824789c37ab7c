import QtQuick
import QtQuick.Window

Window {
    id: root
    width: 1200
    height: 800
    minimumWidth: 938
    minimumHeight: 640
    visible: true
    title: qsTr("Velnor")
    color: "#ffffff"
}
