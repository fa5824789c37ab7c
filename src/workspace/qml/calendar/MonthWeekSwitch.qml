// The calendar header's Month and Week switch: two segments side by side on a quiet capsule, the
// chosen one on a white capsule lifted by a soft shadow. Each segment is a plain button of its
// own (Tab reaches it, Return and Space press it, a press neither shrinks nor fades it) that
// says its title, "Selected" or "Not selected", and is marked selected while chosen. Pressing the
// chosen segment chooses it again and changes nothing.
//
//   MonthWeekSwitch { weekMode: model.weekMode; onChosen: (week) => model.setWeekMode(week) }
import QtQuick
import Velnor
import "../design"

Rectangle {
    id: control

    property bool weekMode: false

    signal chosen(bool week)

    implicitWidth: segments.implicitWidth + 6
    implicitHeight: 36
    radius: Theme.capsuleRadius(height)
    color: Theme.current.wash(0.05)

    Row {
        id: segments

        x: 3
        y: 3

        Repeater {
            model: [{ title: qsTr("Month"), week: false }, { title: qsTr("Week"), week: true }]

            delegate: ButtonBase {
                id: segment

                required property var modelData
                readonly property bool chosen: modelData.week === control.weekMode

                objectName: modelData.week ? "calendar-mode-week" : "calendar-mode-month"
                width: label.implicitWidth + 40
                height: 30
                text: modelData.title
                pressFeedback: false
                // The chosen segment is white in both appearances: its label keeps the dark ink
                // that reads on white.
                contentColor: chosen ? Theme.lightCardInk : Theme.secondaryText
                fillColor: chosen ? Theme.lightCardFill : "transparent"
                Accessible.selected: chosen
                // Qt 6.4 gives an item no accessible value: the word is its description.
                Accessible.description: chosen ? qsTr("Selected") : qsTr("Not selected")
                onClicked: control.chosen(modelData.week)

                background: Item {
                    SoftShadow {
                        objectName: "segment-shadow"
                        anchors.fill: parent
                        visible: segment.chosen
                        radius: Theme.capsuleRadius(height)
                        blur: 5
                        offsetY: 2
                        color: Theme.current.shadowInk(0.06)
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: Theme.capsuleRadius(height)
                        color: segment.fillColor
                    }
                }
                contentItem: Item {
                    Text {
                        id: label

                        anchors.centerIn: parent
                        text: segment.text
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(13, segment.chosen ? "semibold" : "medium")
                        color: segment.contentColor
                    }
                }
            }
        }
    }
}
