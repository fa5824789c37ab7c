import QtQuick
import Velnor
import "../design"

// The frame of an entry screen: its content centred over the default ambient background, at
// most 460 points wide and 34 points from every edge.
//
//   EntrySurface {
//       appearance: gate.appearance
//       Column { width: parent.width; ... }
//   }
Item {
    id: surface

    required property EntryAppearance appearance
    default property alias content: holder.data

    Binding {
        target: surface.appearance
        property: "dark"
        value: Theme.dark
    }

    AmbientBackground {
        anchors.fill: parent
        themeIndex: Theme.defaultThemeIndex
    }

    Item {
        id: holder

        anchors.centerIn: parent
        width: Math.min(surface.appearance.contentMaxWidth,
                        Math.max(0, surface.width - 2 * surface.appearance.surfacePadding))
        height: childrenRect.height
    }
}
