// A choice of a few segments on one capsule: the chosen one on a raised fill. Left and Right
// move the choice while it has focus; `activated` tells the caller, who owns `currentIndex`.
//
//   SegmentedControl { model: [qsTr("Light"), qsTr("Dark"), qsTr("System")]
//                      currentIndex: settings.modeIndex; onActivated: (i) => settings.choose(i) }
import QtQuick
import Velnor

FocusScope {
    id: control

    property var model: []
    property int currentIndex: 0
    property string accessibleName
    // The chosen segment's label and fill, as drawn: the contrast test reads them.
    readonly property color contentColor: Theme.primaryText
    readonly property color fillColor: Theme.raisedControlFill
    readonly property int count: model ? model.length : 0

    signal activated(int index)

    function choose(index) {
        if (index < 0 || index >= count || index === currentIndex)
            return
        activated(index)
    }

    implicitHeight: 30
    implicitWidth: segments.implicitWidth + 6
    activeFocusOnTab: true
    readonly property int accessibleRole: Accessible.PageTabList
    Accessible.role: accessibleRole
    Accessible.name: accessibleName
    Keys.onLeftPressed: choose(currentIndex - 1)
    Keys.onRightPressed: choose(currentIndex + 1)

    Rectangle {
        anchors.fill: parent
        radius: Theme.capsuleRadius(height)
        color: Theme.current.wash(0.05)
        border.width: Theme.increasedContrast ? 1 : 0
        border.color: Theme.primaryText
    }
    Row {
        id: segments
        anchors.fill: parent
        anchors.margins: 3
        Repeater {
            model: control.model
            delegate: Rectangle {
                id: segment
                required property int index
                required property var modelData
                readonly property bool chosen: index === control.currentIndex
                width: Math.max(label.implicitWidth + 24, (segments.width) / Math.max(control.count, 1))
                height: segments.height
                radius: Theme.capsuleRadius(height)
                color: chosen ? control.fillColor : (tap.hovered ? Theme.current.wash(0.035) : "transparent")
                border.width: chosen ? 1 : 0
                border.color: Theme.current.hairline(0.06)
                readonly property int accessibleRole: Accessible.PageTab
                Accessible.role: accessibleRole
                Accessible.name: String(modelData)
                Accessible.selected: chosen
                Text {
                    id: label
                    anchors.centerIn: parent
                    text: String(segment.modelData)
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(12, segment.chosen ? "semibold" : "medium")
                    color: segment.chosen ? control.contentColor : Theme.secondaryText
                }
                HoverHandler { id: tap }
                TapHandler { onTapped: control.choose(segment.index) }
            }
        }
    }
    FocusRing { shown: control.activeFocus; radius: control.height / 2 + gap }
}
