// The connectors page in the secondary pane: its title (which takes the keyboard focus when the
// pane puts it there, without a ring), the introduction and the connectors section, scrolling
// as one. Escape inside the page goes back through the pane's navigation.
//
//   ConnectorsSubpage { canvas: root.canvas; anchors.fill: parent }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

Flickable {
    id: page

    required property WorkspaceCanvasViewModel canvas

    function focusHeading() { heading.forceActiveFocus(Qt.OtherFocusReason) }
    // Scrolls the least that shows the band from `top`, `height` high, with a little room.
    function reveal(top, height) {
        const room = 12
        let next = contentY
        if (top - room < contentY)
            next = top - room
        else if (top + height + room > contentY + page.height)
            next = top + height + room - page.height
        contentY = Math.max(0, Math.min(next, contentHeight - page.height))
    }

    objectName: "connectors-page"
    contentWidth: width
    contentHeight: column.implicitHeight + 36
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}
    Keys.onEscapePressed: page.canvas.escapeSecondaryPage()
    // The find key: the pane decides, and asks the section to focus its search field.
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_F)
            event.accepted = page.canvas.findKeyPressed(event.modifiers)
    }
    Accessible.role: Accessible.Pane

    Connections {
        target: page.canvas
        function onConnectorFocusRequested(target, connectorID) {
            if (target === "heading")
                page.focusHeading()
            else
                section.focusRow(connectorID)
        }
    }

    Column {
        id: column

        x: 40
        y: 36
        width: Math.min(page.width - 80, 1080)
        spacing: 12

        Text {
            text: qsTr("Connectors")
            font: Theme.font("pageTitle")
            color: Theme.primaryText
            Accessible.role: Accessible.Heading
            Accessible.name: text

            // Bound to the pane's focus state as this page's heading.
            Item {
                id: heading
                objectName: "connectors-heading"
                width: 1
                height: 1
                focus: true
                activeFocusOnTab: false
                Accessible.ignored: true
                onActiveFocusChanged: if (activeFocus) page.canvas.connectorsHeadingFocused()
            }
        }
        Text {
            width: parent.width
            text: qsTr("Work with Velnor across the tools your workspace already uses.")
            wrapMode: Text.WordWrap
            font: Theme.font("body")
            color: Theme.secondaryText
        }
        ConnectorsSection {
            id: section
            width: parent.width
            section: page.canvas.connectors
            inspectorBeside: page.canvas.inspectorBesideContent
            inspectorMinimumWidth: page.canvas.inspectorMinimumWidth
            inspectorMaximumWidth: page.canvas.inspectorMaximumWidth
            visibleTop: page.contentY - column.y - section.y
            visibleHeight: page.height
            onRevealRequested: (top, height) => page.reveal(column.y + section.y + top, height)
        }
    }
}
