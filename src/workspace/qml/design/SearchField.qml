// A search field: the input field with a magnifying glass and, while the query holds any text
// (a single space counts), a clear button that empties it. The clear button is a bare symbol:
// no wash, tooltip or press look, and a click on it leaves the keyboard focus where it was.
// It stands at the side padding from the trailing edge, 9 points after the text.
//
//   SearchField { text: page.query; prompt: qsTr("Search people")
//                 onEdited: (text) => page.query = text }
import QtQuick
import Velnor

InputField {
    id: control

    // What assistive technology calls the clear button.
    property string clearName: qsTr("Clear search")
    readonly property real clearSymbolSize: 13

    symbol: "magnifyingglass"
    trailingInset: text.length > 0 ? clearSymbolSize + 9 : 0

    PlainButton {
        objectName: "search-field-clear"
        anchors.right: parent.right
        anchors.rightMargin: control.sidePadding
        anchors.verticalCenter: parent.verticalCenter
        visible: control.text.length > 0
        width: control.clearSymbolSize
        height: control.clearSymbolSize
        padding: 0
        // Tab still reaches it; a click does not take the focus from the field.
        focusPolicy: Qt.TabFocus
        pressFeedback: false
        symbol: "xmark.circle.fill"
        symbolSize: control.clearSymbolSize
        symbolColor: Theme.tertiaryText
        accessibleName: control.clearName
        onClicked: control.edited("")
    }
}
