// A one-line text field on a frosted rounded box with a hairline rim that thickens while the
// field has focus. The caller owns the text: `edited` carries each change, `accepted` Return.
// An optional leading symbol, and the prompt shown while empty.
//
//   InputField { text: form.name; prompt: qsTr("Workspace name"); accessibleName: prompt
//                onEdited: (text) => form.setName(text) }
import QtQuick
import QtQuick.Controls
import Velnor

FocusScope {
    id: control

    property string text
    property string prompt
    property string accessibleName: prompt
    property string accessibleDescription
    property string symbol
    property int maximumLength: 32767
    property alias echoMode: input.echoMode
    readonly property bool focused: input.activeFocus
    // The text and the box as drawn: the contrast test reads them.
    readonly property color contentColor: Theme.primaryText
    readonly property color fillColor: Theme.current.frost(0.9)
    // Room at the trailing end for the caller's own items (a clear button).
    property real trailingInset: 0
    property real cornerRadius: 10
    // Room between the box's edges and its glyph or text.
    property real sidePadding: 12
    // The typed text's font.
    property font textFont: Theme.font("caption")
    // A field in the plain style keeps its 1-point hairline while focused and under increased
    // contrast: the box is the caller's look, with no focus ring of its own.
    property bool plainStyled: false
    default property alias trailing: trailingHolder.data

    signal edited(string text)
    signal accepted()

    function focusField() { input.forceActiveFocus(Qt.OtherFocusReason) }
    // Shows the caller's text again: a caller that keeps less of an edit than the field took (a
    // cut at its own limit) may be left with the text it had, which changes no binding.
    function showText() { input.text = Qt.binding(() => control.text) }

    implicitWidth: 240
    implicitHeight: 36
    activeFocusOnTab: true

    Rectangle {
        anchors.fill: parent
        radius: control.cornerRadius
        color: control.fillColor
        border.width: input.activeFocus && !control.plainStyled ? 2 : 1
        border.color: control.plainStyled ? Theme.current.hairline(0.08)
                                          : input.activeFocus ? Theme.focusRing
                                          : Theme.increasedContrast ? Theme.primaryText
                                                                    : Theme.current.hairline(0.08)
    }
    Icon {
        id: leading
        anchors.left: parent.left
        anchors.leftMargin: control.sidePadding
        anchors.verticalCenter: parent.verticalCenter
        visible: control.symbol.length > 0
        name: control.symbol
        size: 13
        color: Theme.tertiaryText
    }
    TextField {
        id: input
        objectName: "input-field-text"
        anchors.left: leading.visible ? leading.right : parent.left
        anchors.leftMargin: leading.visible ? 9 : control.sidePadding
        anchors.right: parent.right
        anchors.rightMargin: control.sidePadding + control.trailingInset
        anchors.verticalCenter: parent.verticalCenter
        focus: true
        background: null
        padding: 0
        text: control.text
        maximumLength: control.maximumLength
        placeholderText: control.prompt
        placeholderTextColor: Theme.tertiaryText
        color: control.contentColor
        selectionColor: Theme.settingsAccent
        selectedTextColor: Theme.accentForeground
        font: control.textFont
        Accessible.name: control.accessibleName
        Accessible.description: control.accessibleDescription
        onTextEdited: control.edited(text)
        onAccepted: control.accepted()
    }
    Item {
        id: trailingHolder
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: control.trailingInset
    }
}
