// A feature that is not simply working, told as it is: the kind's icon, the title with the
// kind's badge, the explanation, a reference to quote to support, and an optional action. The
// notice is one element for assistive technology and announces itself each time it appears.
//
//   TruthStateNotice { notice: conversation.runtimeNotice; onActionTriggered: ... }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

Item {
    id: root

    // truthStateNoticeMap: kind, word, symbol, tint, title, message, hasReference,
    // referenceText, actionTitle, showsAction, accessibleText.
    required property var notice
    // The inks, for a notice laid on a surface that keeps its colour in both appearances.
    property color titleInk: Theme.primaryText
    property color messageInk: Theme.secondaryText
    property color referenceInk: Theme.tertiaryText
    signal actionTriggered()

    readonly property color tint: root.notice.tint === TruthStateTint.Amber ? Theme.cautionTint
                                  : root.notice.tint === TruthStateTint.Red ? Theme.failureTint
                                  : root.messageInk
    readonly property string accessibleText: root.notice.accessibleText || ""

    implicitWidth: 520
    implicitHeight: content.implicitHeight
    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.accessibleText

    function announceIfShown() {
        if (root.visible)
            TruthStateAnnouncer.announce(root.accessibleText, root)
    }
    // Each time the notice comes on screen, and only then: once the bindings of that moment have
    // settled, so it says what it shows. A text changed while it stays shown is not said again.
    onVisibleChanged: if (visible) Qt.callLater(root.announceIfShown)
    Component.onCompleted: Qt.callLater(root.announceIfShown)

    Row {
        id: content
        width: parent.width
        spacing: 12

        Item {
            width: 20
            height: 20
            Icon {
                anchors.centerIn: parent
                name: root.notice.symbol || ""
                visible: name.length > 0
                size: 15
                color: root.tint
            }
        }

        Column {
            width: content.width - 32
            spacing: 4

            Row {
                spacing: 8
                Text {
                    objectName: "notice-title"
                    anchors.verticalCenter: parent.verticalCenter
                    // A long title wraps beside its badge; it is never cut.
                    width: Math.min(implicitWidth, content.width - 32 - badge.width - 8)
                    text: root.notice.title || ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.font("bodyMedium")
                    color: root.titleInk
                }
                TruthStateBadge {
                    id: badge
                    anchors.verticalCenter: parent.verticalCenter
                    word: root.notice.word || ""
                    tint: root.tint
                }
            }
            Text {
                objectName: "notice-message"
                width: parent.width
                text: root.notice.message || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.font("caption")
                color: root.messageInk
            }
            TextEdit {
                objectName: "notice-reference"
                // Wrapped within the column: a long reference never runs past the card.
                width: parent.width
                wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                visible: root.notice.hasReference === true
                text: root.notice.referenceText || ""
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                font: Theme.font("label")
                color: root.referenceInk
            }
            Item {
                visible: root.notice.showsAction === true
                width: actionButton.width
                height: actionButton.height + 4
                SecondaryButton {
                    id: actionButton
                    objectName: "notice-action"
                    y: 4
                    height: 28
                    leftPadding: 16
                    rightPadding: 16
                    // White on its hairline rim, with the press feedback only: hovering
                    // changes nothing. The white stays in the dark appearance, so the label
                    // keeps a dark ink there: the adaptive one would be white on white.
                    fillColor: "white"
                    contentColor: Theme.dark ? Theme.lightCardInk : Theme.primaryText
                    hoverTint: false
                    rimColor: Theme.current.hairline(0.08)
                    font: Theme.font("label")
                    text: root.notice.actionTitle || ""
                    onClicked: root.actionTriggered()
                }
            }
        }
    }
}
