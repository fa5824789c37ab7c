// A search field: the input field with a magnifying glass and, while the query holds any text
// (a single space counts), a clear button that empties it and keeps the focus in the field.
//
//   SearchField { text: page.query; prompt: qsTr("Search people")
//                 onEdited: (text) => page.query = text }
import QtQuick
import Velnor

InputField {
    id: control

    // What assistive technology calls the clear button.
    property string clearName: qsTr("Clear search")

    symbol: "magnifyingglass"
    trailingInset: text.length > 0 ? 28 : 0

    IconButton {
        objectName: "search-field-clear"
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        visible: control.text.length > 0
        width: 24
        height: 24
        symbol: "xmark.circle.fill"
        symbolSize: 13
        accessibleName: control.clearName
        onClicked: {
            control.focusField()
            control.edited("")
        }
    }
}
