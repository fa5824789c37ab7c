import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// The quiet text action of an entry screen: the title alone, in the caption size and the
// secondary text colour, without padding, background or shape.
//
//   EntrySecondaryButton { appearance: gate.appearance; title: qsTr("Try again"); onClicked: ... }
ButtonBase {
    id: button

    required property EntryAppearance appearance
    property string title

    text: title
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    showsFocusRing: false
    // The platform's plain button: a press changes nothing of its look.
    pressFeedback: false
    disabledOpacity: 1
    padding: 0
    font.family: Theme.roundedFamily
    font.pixelSize: 13

    contentItem: Text {
        text: button.title
        font: button.font
        color: button.appearance.secondaryText
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        color: "transparent"
        radius: 4
        border.width: button.visualFocus ? 2 : 0
        border.color: button.appearance.focusRing
        anchors.fill: parent
        anchors.margins: -3
    }
}
