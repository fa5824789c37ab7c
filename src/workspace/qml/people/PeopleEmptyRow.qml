// A section's empty line on its card: a small spinner while the first page loads, then the
// loading, error or empty wording, 22 points above and below.
import QtQuick
import Velnor
import "../design"

Item {
    id: row

    required property string sectionText
    required property bool sectionLoading

    height: label.implicitHeight + 44
    Accessible.role: Accessible.StaticText
    Accessible.name: sectionText

    Row {
        x: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Spinner {
            anchors.verticalCenter: parent.verticalCenter
            visible: row.sectionLoading
            running: visible
            size: 12
        }
        Text {
            id: label

            width: row.width - 40 - (row.sectionLoading ? 20 : 0)
            wrapMode: Text.Wrap
            text: row.sectionText
            textFormat: Text.PlainText
            font: Theme.font("caption")
            color: Theme.secondaryText
        }
    }
}
