import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// The main action of an entry screen: a white pill with dark text in either appearance, and a
// small spinner before the title while busy. Busy adds the spinner only: the button stays enabled.
//
//   EntryPrimaryButton { appearance: gate.appearance; title: qsTr("Continue"); onClicked: ... }
ButtonBase {
    id: button

    required property EntryAppearance appearance
    property string title
    property bool busy: false
    property int sidePadding: 26
    // The widest the button may grow; past it the title wraps. A host that has less room than
    // the title needs on one line sets it.
    property real maximumWidth: Infinity
    // A wrapped title's lines start at the leading edge, as a button's do; a host whose column
    // centres all its text sets it.
    property int titleAlignment: Text.AlignLeft

    text: title
    // Sized as a stock button: the content and its padding, or the background if larger.
    implicitWidth: Math.min(maximumWidth,
                            Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                     implicitContentWidth + leftPadding + rightPadding))
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    // Its own ring, in the entry palette; never dimmed (busy keeps it enabled).
    showsFocusRing: false
    // The platform's plain button: a press changes nothing of its look.
    pressFeedback: false
    disabledOpacity: 1
    leftPadding: sidePadding
    rightPadding: sidePadding
    topPadding: 12
    bottomPadding: 12
    font: Theme.roundedFont(14, "medium")

    contentItem: Row {
        spacing: 8

        Spinner {
            objectName: "spinner"
            visible: button.busy
            running: button.busy
            // The platform's indeterminate indicator: it turns whatever the desktop asks.
            followsReducedMotion: false
            size: 14
            color: button.appearance.capsuleText
            anchors.verticalCenter: parent.verticalCenter
            // Part of the button's label, which the button speaks by its title.
            Accessible.ignored: true
        }
        Text {
            objectName: "entry-primary-title"
            width: Math.min(implicitWidth, button.maximumWidth - button.leftPadding
                                           - button.rightPadding - (button.busy ? 14 + 8 : 0))
            wrapMode: Text.Wrap
            horizontalAlignment: button.titleAlignment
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
            radius: Theme.capsuleRadius(height)
            blur: button.appearance.capsuleShadowRadius
            offsetY: button.appearance.capsuleShadowOffsetY
            color: button.appearance.capsuleShadow
        }
        Rectangle {
            id: capsule

            anchors.fill: parent
            radius: Theme.capsuleRadius(height)
            color: button.appearance.capsuleFill
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: Theme.capsuleRadius(height)
            color: "transparent"
            border.width: 2
            border.color: button.appearance.focusRing
            visible: button.visualFocus
        }
    }
}
