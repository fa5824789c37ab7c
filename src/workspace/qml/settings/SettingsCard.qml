// The card that holds a settings pane's content: 20 points of inset, a white rounded surface in
// both appearances with a hairline outline and a soft shadow, and 14 points below it (the gap to
// the next card). Text on it takes the light appearance's primary, secondary and tertiary greys;
// in the dark appearance, whose tokens would be light on the white card, the fixed card inks
// (Theme.lightCardInk, Theme.lightCardSecondaryInk) instead.
//
//   SettingsCard { width: parent.width; LabeledRow { title: "Language"; value: "English" } }
import QtQuick
import Velnor
import "../design"

Item {
    id: card

    default property alias content: column.data
    property alias spacing: column.spacing

    implicitHeight: column.implicitHeight + 40 + 14
    implicitWidth: 400

    Rectangle {
        id: surface
        width: parent.width
        height: parent.height - 14
        radius: 16
        color: Theme.lightCardFill
    }
    // The hairline, 1 wide, centred on the surface's edge: half of it falls outside. A kit box,
    // so the software renderer antialiases it across the edge as the shader renderers do rather
    // than snapping it inside.
    RoundedBox {
        objectName: "settings-card-outline"
        x: surface.x - 0.5
        y: surface.y - 0.5
        width: surface.width + 1
        height: surface.height + 1
        radius: surface.radius + 0.5
        borderWidth: 1
        borderColor: Theme.current.hairline(0.06)
    }
    // The soft shadow below the surface, 3 points down.
    SoftShadow {
        z: -1
        width: surface.width
        height: surface.height
        radius: 16
        blur: 10
        offsetY: 3
        color: Theme.current.shadowInk(0.025)
    }
    Column {
        id: column
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 0
    }
}
