import QtQuick
import QtQuick.Controls
import Velnor
import "../design"
import "../entry"

// Names a new workspace and asks for it to be created: the heading, the name field, the failure
// of the last request with its recovery, "Create workspace" and "Cancel".
//
// The name field is white in both appearances, so what is typed on it is fixed dark ink.
//
//   WorkspaceCreateForm { form: entry.createForm; appearance: entry.appearance }
Column {
    id: view

    required property WorkspaceCreateFormViewModel form
    required property EntryAppearance appearance

    objectName: "create-workspace"
    spacing: 16
    // A container with no name of its own: the heading below is heard once, as its text.
    Accessible.role: Accessible.Grouping

    Component.onCompleted: nameField.forceActiveFocus(Qt.OtherFocusReason)
    Connections {
        target: view.form
        function onFocusNameRequested() { nameField.forceActiveFocus(Qt.OtherFocusReason) }
        // A failure is read out from its block on screen, whose accessible name is the
        // announcement; "Creating workspace…" from the line below, which carries that text only
        // while it is said.
        function onAnnounced() {
            const text = view.form.announcement
            if (text.length === 0)
                return
            if (text === view.form.failureAnnouncement) {
                TruthStateAnnouncer.announce(text, failureBlock)
                return
            }
            announcementLine.spoken = text
            TruthStateAnnouncer.announce(text, announcementLine)
            announcementLine.spoken = ""
        }
    }
    // The form has no key of its own for Escape: a host's exit command (the switcher's way back
    // to its list) must still run while a create is pending and Cancel is refused.

    Text {
        objectName: "create-workspace-heading"
        width: parent.width
        wrapMode: Text.WordWrap
        text: view.form.heading
        textFormat: Text.PlainText
        font.family: Theme.serifFamily
        font.pixelSize: 34
        color: view.appearance.primaryText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        width: parent.width
        wrapMode: Text.WordWrap
        text: view.form.subtitle
        textFormat: Text.PlainText
        font.family: Theme.roundedFamily
        font.pixelSize: 14
        color: view.appearance.secondaryText
    }

    TextField {
        id: nameField

        objectName: "create-workspace-name"
        width: parent.width
        padding: 12
        text: view.form.name
        onTextEdited: view.form.name = text
        placeholderText: view.form.namePlaceholder
        placeholderTextColor: Theme.lightCardSecondaryInk
        color: Theme.lightCardInk
        font.family: Theme.roundedFamily
        font.pixelSize: 14
        Accessible.name: view.form.nameAccessibleName
        onAccepted: view.form.submit()
        background: Rectangle {
            radius: 10
            color: Theme.lightCardFill
            border.width: 1
            border.color: Theme.current.hairline(0.08)
        }
    }

    Column {
        id: failureBlock

        objectName: "create-workspace-error"
        width: parent.width
        spacing: 4
        visible: view.form.failureVisible
        Accessible.role: Accessible.StaticText
        Accessible.name: view.form.failureAnnouncement

        // One element, read as the announcement: its lines are not read again one by one.
        Row {
            width: parent.width
            spacing: 6
            Accessible.ignored: true
            Icon {
                id: failureIcon
                anchors.verticalCenter: parent.verticalCenter
                name: view.form.failureSymbol.length > 0 ? view.form.failureSymbol
                                                          : "exclamationmark.triangle"
                size: 14
                color: view.appearance.primaryText
            }
            Text {
                objectName: "create-workspace-error-title"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - failureIcon.width - parent.spacing
                wrapMode: Text.Wrap
                text: view.form.failureTitle
                textFormat: Text.PlainText
                font: Theme.roundedFont(14, "medium")
                color: view.appearance.primaryText
            }
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            Accessible.ignored: true
            text: view.form.failureMessage
            textFormat: Text.PlainText
            font.family: Theme.roundedFamily
            font.pixelSize: 13
            color: view.appearance.secondaryText
        }
        // The block's caption size, in a monospaced face.
        Text {
            objectName: "create-workspace-error-reference"
            width: parent.width
            wrapMode: Text.Wrap
            visible: text.length > 0
            Accessible.ignored: true
            text: view.form.failureReference
            textFormat: Text.PlainText
            font.family: "monospace"
            font.pixelSize: 13
            color: view.appearance.secondaryText
        }
    }

    EntrySecondaryButton {
        objectName: "create-workspace-recovery"
        visible: view.form.failureVisible && view.form.recoveryTitle.length > 0
        appearance: view.appearance
        title: view.form.recoveryTitle
        onClicked: view.form.performRecovery()
    }

    // Kept within the form's width: when both titles do not fit on one line, the create button
    // gives way and its title wraps.
    Row {
        width: parent.width
        spacing: 12

        EntryPrimaryButton {
            objectName: "create-workspace-submit"
            anchors.verticalCenter: parent.verticalCenter
            maximumWidth: view.width - (cancelButton.visible ? cancelButton.implicitWidth + 12 : 0)
            appearance: view.appearance
            title: view.form.submitTitle
            busy: view.form.isPending
            enabled: view.form.canSubmit
            opacity: view.form.submitOpacity
            accessibleName: view.form.submitAccessibleName
            // Qt 6.4 has no accessible value or hint: "Creating…" and the hint go to the
            // description.
            Accessible.description: view.form.submitAccessibleValue.length > 0
                                    ? view.form.submitAccessibleValue + ". " + view.form.submitHint
                                    : view.form.submitHint
            onClicked: view.form.submit()
        }
        EntrySecondaryButton {
            id: cancelButton
            objectName: "create-workspace-cancel"
            anchors.verticalCenter: parent.verticalCenter
            visible: view.form.hasCancel
            enabled: view.form.cancelEnabled
            appearance: view.appearance
            title: view.form.cancelTitle
            Accessible.description: view.form.cancelHint
            onClicked: view.form.cancel()
        }
    }

    // Stands for the alert that says "Creating workspace…" (Qt 6.4 has no announcement of its
    // own): in the tree, named with the words, only while they are said; at any other time it is
    // no element at all. Drawn as nothing and of no size, so the column leaves no room for it
    // (a hidden item is not in the tree, and its alert would never be read).
    Text {
        id: announcementLine

        property string spoken

        objectName: "create-workspace-announcement"
        width: 0
        height: 0
        color: "transparent"
        text: spoken
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: spoken
        Accessible.ignored: spoken.length === 0
    }
}
