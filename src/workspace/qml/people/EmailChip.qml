// One address of the invite window as a chip: its text (red when it is not an address or a
// duplicate of the batch) and a remove cross; its tooltip is the chip's status. It keeps its
// ideal width, never wrapping or shrinking.
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

Rectangle {
    id: chip

    required property string chipID
    required property string text
    required property bool problem
    required property string toolTip
    required property string accessibleName
    required property string removeAccessibleName

    signal removeRequested()

    objectName: "invite-composer-chip"
    implicitWidth: content.implicitWidth + 24
    implicitHeight: 30
    width: implicitWidth
    height: implicitHeight
    radius: Theme.capsuleRadius(height)
    color: problem ? Theme.failureFill : Theme.current.wash(0.05)
    Accessible.role: Accessible.Grouping
    Accessible.name: accessibleName
    ToolTip.visible: toolTip.length > 0 && hover.hovered
    ToolTip.text: toolTip
    ToolTip.delay: 600

    HoverHandler { id: hover }

    Row {
        id: content

        anchors.centerIn: parent
        spacing: 7

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textFormat: Text.PlainText
            font: Theme.roundedFont(12, "regular")
            color: chip.problem ? Theme.failureTint : Theme.primaryText
        }
        PlainButton {
            objectName: "invite-composer-chip-remove"
            anchors.verticalCenter: parent.verticalCenter
            // The plain style: the button is its 8-point glyph.
            width: 8
            height: 8
            padding: 0
            pressFeedback: false
            symbol: "xmark"
            symbolSize: 8
            symbolColor: Theme.secondaryText
            accessibleName: chip.removeAccessibleName
            onClicked: chip.removeRequested()
        }
    }
}
