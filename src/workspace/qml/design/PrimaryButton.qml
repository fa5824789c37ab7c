// The main action of a page or sheet: white semibold text on the accent capsule, an optional
// symbol before the title and a spinner while busy (busy keeps it enabled).
//
//   PrimaryButton { text: qsTr("Create"); enabled: form.canSubmit; onClicked: form.submit() }
import QtQuick
import Velnor

ButtonBase {
    id: control

    property bool busy: false
    // Between the spinner or symbol and the title.
    property real labelSpacing: 7
    // Off where the button's own words (and value) already say it is busy: the spinner is then
    // only drawn.
    property bool announcesSpinner: true

    implicitHeight: 34
    implicitWidth: label.implicitWidth + leftPadding + rightPadding
    font: Theme.roundedFont(13, "semibold")
    leftPadding: 18
    rightPadding: 18
    contentColor: Theme.accentForeground
    fillColor: Theme.accentFill

    background: Rectangle {
        radius: control.cornerRadius
        color: control.fillColor
    }
    contentItem: Item {
        implicitWidth: label.implicitWidth
        Row {
            id: label
            anchors.centerIn: parent
            spacing: control.labelSpacing
            Spinner {
                objectName: "button-spinner"
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: !running || !control.announcesSpinner
                visible: control.busy
                running: control.busy
                size: 13
                color: control.contentColor
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.symbol.length > 0 && !control.busy
                name: control.symbol
                size: 13
                color: control.contentColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                textFormat: Text.PlainText
                font: control.font
                color: control.contentColor
            }
        }
    }
}
