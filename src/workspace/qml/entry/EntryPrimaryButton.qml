import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// The main action of an entry screen: a white pill with dark text in either appearance, and a
// small spinner before the title while busy. Busy adds the spinner only: the button stays enabled.
//
//   EntryPrimaryButton { appearance: gate.appearance; title: qsTr("Continue"); onClicked: ... }
Button {
    id: button

    required property EntryAppearance appearance
    property string title
    property bool busy: false
    property int sidePadding: 26

    text: title
    Accessible.name: title
    leftPadding: sidePadding
    rightPadding: sidePadding
    topPadding: 12
    bottomPadding: 12
    font.family: Theme.roundedFamily
    font.pixelSize: 14
    font.weight: Font.Medium
    focusPolicy: Qt.StrongFocus

    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    contentItem: Row {
        spacing: 8

        Spinner {
            objectName: "spinner"
            visible: button.busy
            running: button.busy
            size: 14
            color: button.appearance.capsuleText
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: button.title
            font: button.font
            color: button.appearance.capsuleText
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    background: Item {
        implicitHeight: 40

        SoftShadow {
            anchors.fill: capsule
            radius: height / 2
            blur: button.appearance.capsuleShadowRadius
            offsetY: button.appearance.capsuleShadowOffsetY
            color: button.appearance.capsuleShadow
        }
        Rectangle {
            id: capsule

            anchors.fill: parent
            radius: height / 2
            color: button.appearance.capsuleFill
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: height / 2
            color: "transparent"
            border.width: 2
            border.color: button.appearance.focusRing
            visible: button.visualFocus
        }
    }
}
