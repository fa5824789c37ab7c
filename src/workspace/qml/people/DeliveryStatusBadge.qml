// An invitation's delivery state as a small capsule: symbol and word in the tone's colour, on the
// tone's fill. The failure tone keeps its red on a pale fill in both appearances.
import QtQuick
import Velnor
import "../design"

Rectangle {
    id: badge

    property string label
    property string symbol
    property int tone: PeopleAccessViewModel.Neutral
    readonly property color ink: tone === PeopleAccessViewModel.Success ? Theme.authorizedGreen
                                 : tone === PeopleAccessViewModel.Failure ? Theme.failureTint
                                                                          : Theme.secondaryText
    readonly property color fill: tone === PeopleAccessViewModel.Success ? Theme.authorizedFill
                                  : tone === PeopleAccessViewModel.Failure ? Theme.failureFill
                                                                           : Theme.current.wash(0.045)

    implicitWidth: content.implicitWidth + 20
    implicitHeight: 24
    radius: Theme.capsuleRadius(height)
    color: fill

    Row {
        id: content

        anchors.centerIn: parent
        spacing: 5

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: badge.symbol
            size: 10
            color: badge.ink
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: badge.label
            textFormat: Text.PlainText
            font: Theme.roundedFont(11.5, "medium")
            color: badge.ink
        }
    }
}
