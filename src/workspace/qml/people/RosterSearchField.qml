// The roster's search field: a capsule 268 by 40 points with the magnifying glass, the query and,
// while it holds any text, a clear button that empties it and keeps the caret in the field.
// Escape empties a field that holds text and leaves the focus where it is.
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

FocusScope {
    id: field

    required property PeopleAccessViewModel viewModel
    readonly property bool focused: input.activeFocus

    function focusField() { input.forceActiveFocus(Qt.OtherFocusReason) }

    implicitWidth: 268
    implicitHeight: 40
    activeFocusOnTab: true

    Rectangle {
        anchors.fill: parent
        radius: Theme.capsuleRadius(height)
        color: Theme.current.frost(0.72)
        border.width: 1
        border.color: input.activeFocus ? Theme.current.hairline(0.22) : Theme.current.hairline(0.08)
    }
    Icon {
        id: glass

        anchors.left: parent.left
        anchors.leftMargin: 15
        anchors.verticalCenter: parent.verticalCenter
        name: "magnifyingglass"
        size: 13
        color: Theme.tertiaryText
    }
    TextField {
        id: input

        objectName: "people-search-field"
        anchors.left: glass.right
        anchors.leftMargin: 9
        anchors.right: clear.visible ? clear.left : parent.right
        anchors.rightMargin: clear.visible ? 9 : 15
        anchors.verticalCenter: parent.verticalCenter
        focus: true
        background: null
        padding: 0
        text: field.viewModel.searchText
        placeholderText: qsTr("Search by name or email")
        placeholderTextColor: Theme.tertiaryText
        color: Theme.primaryText
        selectionColor: Theme.settingsAccent
        selectedTextColor: Theme.accentForeground
        font: Theme.font("caption")
        Accessible.name: qsTr("Search people by name or email")
        onTextEdited: field.viewModel.setSearchText(text)
        Keys.onEscapePressed: event => event.accepted = field.viewModel.escapeSearch()
    }
    PlainButton {
        id: clear

        objectName: "people-search-clear"
        anchors.right: parent.right
        anchors.rightMargin: 15
        anchors.verticalCenter: parent.verticalCenter
        visible: field.viewModel.searchText.length > 0
        // The glyph alone, with no press look: the padding's 15 and the stack's 9 fall on it.
        width: 12
        height: 12
        padding: 0
        pressFeedback: false
        symbol: "xmark.circle.fill"
        symbolSize: 12
        symbolColor: Theme.tertiaryText
        accessibleName: qsTr("Clear search")
        onClicked: {
            field.viewModel.setSearchText("")
            field.focusField()
        }
    }
}
