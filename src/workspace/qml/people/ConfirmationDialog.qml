// The confirmation in front of a destructive or mail-sending action: a modal panel with its
// title always shown, the message, the action and Cancel. The focus starts on Cancel for a
// destructive action and on the action otherwise; Escape and a click outside cancel.
//
//   ConfirmationDialog { shown: model.confirming; title: model.confirmationTitle
//                        onConfirmed: model.confirm(); onCancelled: model.cancelConfirmation() }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

Popup {
    id: dialog

    property bool shown: false
    property string title
    property string message
    property string actionTitle
    property bool destructive: false
    property string identifier: "people-confirmation"

    signal confirmed()
    signal cancelled()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    visible: shown
    padding: 24
    width: 380
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // Closing by Escape or outside click is a cancel; closing because the model moved on is not.
    onClosed: if (shown) cancelled()
    onOpened: (destructive ? cancelButton : actionButton).forceActiveFocus(Qt.TabFocusReason)
    Overlay.modal: Rectangle { color: Theme.current.scrim(0.2) }

    background: Panel { radius: 18 }
    contentItem: Column {
        objectName: dialog.identifier
        spacing: 10
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title

        Text {
            objectName: dialog.identifier + "-title"
            width: parent.width
            wrapMode: Text.Wrap
            text: dialog.title
            textFormat: Text.PlainText
            font: Theme.font("cardTitle")
            color: Theme.primaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: dialog.message
            textFormat: Text.PlainText
            font: Theme.font("caption")
            color: Theme.secondaryText
        }
        Item { width: 1; height: 6 }
        Row {
            anchors.right: parent.right
            spacing: 10

            SecondaryButton {
                id: cancelButton

                objectName: dialog.identifier + "-cancel"
                text: qsTr("Cancel")
                onClicked: dialog.cancelled()
            }
            PrimaryButton {
                id: actionButton

                objectName: dialog.identifier + "-confirm"
                text: dialog.actionTitle
                fillColor: dialog.destructive ? Theme.dangerText : Theme.accentFill
                onClicked: dialog.confirmed()
            }
        }
    }
}
