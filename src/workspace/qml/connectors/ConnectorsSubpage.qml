// The connectors page in the secondary pane: its title (which takes the keyboard focus when the
// pane puts it there, without a ring) and the introduction stay in place above the connectors
// section, which scrolls in its own view. Escape inside the page goes back through the pane's
// navigation.
//
// A header (between the introduction and the section) and an inspector (below the section, or
// beside it where the window's layout puts inspectors beside their content) may be given; the
// canvas gives neither.
//
//   ConnectorsSubpage { canvas: root.canvas; anchors.fill: parent }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

Item {
    id: page

    required property WorkspaceCanvasViewModel canvas
    property Component header: null
    property Component inspector: null
    readonly property bool inspectorBeside: {
        page.canvas.inspectorBesideContent  // the layout's notification: read again on a change
        return page.canvas.connectorsContentLayout(page.inspector !== null)
               === WorkspaceCanvasViewModel.BesideContent
    }

    function focusHeading() { heading.forceActiveFocus(Qt.OtherFocusReason) }
    // Scrolls the section's view the least that shows the band from `top`, `height` high, with a
    // little room.
    function reveal(top, height) {
        const room = 12
        let next = body.contentY
        if (top - room < body.contentY)
            next = top - room
        else if (top + height + room > body.contentY + body.height)
            next = top + height + room - body.height
        body.contentY = Math.max(0, Math.min(next, body.contentHeight - body.height))
    }

    objectName: "connectors-page"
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
        width: page.width - 80
        spacing: 12

        Text {
            objectName: "connectors-title"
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
                onActiveFocusChanged: if (activeFocus && page.canvas) page.canvas.connectorsHeadingFocused()
            }
        }
        Text {
            id: introduction
            width: parent.width
            text: qsTr("Work with Velnor across the tools your workspace already uses.")
            wrapMode: Text.WordWrap
            font: Theme.font("body")
            color: Theme.secondaryText
        }
        Loader {
            objectName: "connectors-header"
            width: parent.width
            visible: page.header !== null
            sourceComponent: page.header
        }
    }

    // The section's own scroll view fills the rest of the page, less a given inspector's room
    // below it or beside it; the section inside it is at most 1080 wide. The inspector stands outside the
    // scroll view, still while the section scrolls.
    Flickable {
        id: body

        objectName: "connectors-scroll"
        x: column.x
        y: column.y + column.height + column.spacing
        width: page.inspectorBeside ? column.width - inspectorSlot.width - 12 : column.width
        height: Math.max(0, page.height - y
                            - (inspectorSlot.active && !page.inspectorBeside
                               ? inspectorSlot.height + 12 : 0))
        contentWidth: width
        contentHeight: section.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ConnectorsSection {
            id: section
            objectName: "connectors-section"
            width: Math.min(body.width, 1080)
            section: page.canvas.connectors
            inspectorBeside: page.canvas.inspectorBesideContent
            inspectorMinimumWidth: page.canvas.inspectorMinimumWidth
            inspectorMaximumWidth: page.canvas.inspectorMaximumWidth
            visibleTop: body.contentY
            visibleHeight: body.height
            onRevealRequested: (top, height) => page.reveal(top, height)
        }
    }
    Loader {
        id: inspectorSlot
        objectName: "connectors-inspector"
        active: page.inspector !== null
        visible: active
        sourceComponent: page.inspector
        x: page.inspectorBeside ? body.x + body.width + 12 : body.x
        y: page.inspectorBeside ? body.y : body.y + body.height + 12
    }
}
