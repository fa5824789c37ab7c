// The text field of the settings pages: white in both appearances with dark text and a hairline
// outline (black in light, white in dark) that turns into the focus ring while it has the
// keyboard, unless `focusRing` is off. One line, or several that
// wrap and grow downwards when `multiline`; never shorter than `minimumHeight`. The caller owns
// the text: `edited` carries each change.
//
//   SettingsTextField { width: parent.width; text: vm.nickname; placeholder: qsTr("Nickname")
//                       onEdited: (text) => vm.nickname = text }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

Item {
    id: field

    property string text
    property string placeholder
    property string accessibleName: placeholder
    property bool multiline: false
    property real minimumHeight: 44
    // The outline's opacity at rest, and whether a soft shadow lifts the field off the page.
    property real outlineOpacity: 0.075
    property bool shadowed: false
    // Whether the outline turns into the focus ring while the field has the keyboard.
    property bool focusRing: true
    // The editor's own name: the identifier a page gives its field lands on what takes the text.
    property string editorName: "settings-text-field"
    // The one editor shown: a text field for one line (it scrolls to keep the caret in view), a
    // text area for several.
    readonly property Item editor: loader.item
    readonly property bool focused: editor ? editor.activeFocus : false
    readonly property color contentColor: Theme.dark ? Theme.lightCardInk : Theme.primaryText
    readonly property color fillColor: Theme.lightCardFill
    signal edited(string text)

    function focusField() { if (editor) editor.forceActiveFocus(Qt.OtherFocusReason) }
    function moveFocus(forward, event) {
        const next = editor ? editor.nextItemInFocusChain(forward) : null
        if (next) {
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
            event.accepted = true
        }
    }

    implicitWidth: 320
    implicitHeight: Math.max(minimumHeight, editor ? editor.implicitHeight : 0)

    SoftShadow {
        anchors.fill: parent
        visible: field.shadowed
        radius: 12
        blur: 5
        offsetY: 2
        color: Theme.current.shadowInk(0.035)
    }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: field.fillColor
    }
    // The hairline, 1 wide, centred on the field's edge (half of it outside; a kit box, so the
    // software renderer antialiases it across the edge too); the focus ring that takes its place
    // lies inside the edge.
    RoundedBox {
        objectName: "settings-text-field-outline"
        anchors.fill: parent
        anchors.margins: ringed ? 0 : -0.5
        radius: ringed ? 12 : 12.5
        borderWidth: ringed ? 2 : 1
        borderColor: ringed ? Theme.focusRing : Theme.current.hairline(field.outlineOpacity)
        readonly property bool ringed: field.focusRing && field.focused
    }
    Loader {
        id: loader
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        sourceComponent: field.multiline ? severalLines : oneLine
    }
    Component {
        id: oneLine
        TextField {
            objectName: field.editorName
            height: field.minimumHeight
            leftPadding: 14
            rightPadding: 14
            topPadding: 0
            bottomPadding: 0
            verticalAlignment: TextInput.AlignVCenter
            // The text scrolls under the field's edges, never past them.
            clip: true
            background: null
            text: field.text
            placeholderText: field.placeholder
            placeholderTextColor: Theme.lightCardSecondaryInk
            color: field.contentColor
            selectionColor: Theme.settingsAccent
            selectedTextColor: Theme.accentForeground
            font: Theme.font("body")
            activeFocusOnTab: true
            Accessible.name: field.accessibleName
            Keys.onTabPressed: (event) => field.moveFocus(true, event)
            Keys.onBacktabPressed: (event) => field.moveFocus(false, event)
            onTextChanged: if (text !== field.text) field.edited(text)
        }
    }
    Component {
        id: severalLines
        TextArea {
            objectName: field.editorName
            height: Math.max(implicitHeight, field.minimumHeight)
            leftPadding: 14
            rightPadding: 14
            topPadding: 12
            bottomPadding: 12
            background: null
            text: field.text
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            placeholderText: field.placeholder
            placeholderTextColor: Theme.lightCardSecondaryInk
            color: field.contentColor
            selectionColor: Theme.settingsAccent
            selectedTextColor: Theme.accentForeground
            font: Theme.font("body")
            activeFocusOnTab: true
            Accessible.name: field.accessibleName
            // Tab moves on rather than typing.
            Keys.onTabPressed: (event) => field.moveFocus(true, event)
            Keys.onBacktabPressed: (event) => field.moveFocus(false, event)
            onTextChanged: if (text !== field.text) field.edited(text)
        }
    }
}
