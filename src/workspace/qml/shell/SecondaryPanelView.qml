import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// The content area of the main canvas: the workspace detail column, or the plugins and skills
// page or the connectors sub-page when the secondary route opens one. A canvas built without
// those pages names their place instead, and Escape leaves it. The pages are named by file, so
// each is compiled the first time it is shown rather than with the panel.
//
//   SecondaryPanelView { anchors.fill: parent; canvas: root.canvas
//                        conversationView: conversationComponent
//                        newMessageView: newMessageComponent }
Item {
    id: panel

    required property WorkspaceCanvasViewModel canvas
    property Component conversationView: null
    property Component newMessageView: null

    objectName: "secondary-panel"

    Loader {
        id: page

        // The pages of the secondary route belong to the mounted tenant: another workspace or a
        // new mount makes them anew, with fresh view state.
        readonly property string identity: panel.canvas.pageIdentity
        onIdentityChanged: {
            if (panel.canvas.panelPage === WorkspaceCanvasViewModel.WorkspaceDetail || !active)
                return
            active = false
            active = true
        }

        // Whatever page it shows, the panel keeps the floating panel's room around it.
        readonly property var insets: Theme.floatingContentPanelInsets(panel.canvas.themeIndex)

        objectName: "secondary-panel-page"
        anchors.fill: parent
        anchors.leftMargin: insets.leading
        anchors.topMargin: insets.top
        anchors.rightMargin: insets.trailing
        anchors.bottomMargin: insets.bottom
        sourceComponent: panel.canvas.panelPage === WorkspaceCanvasViewModel.WorkspaceDetail ? detail
                         : panel.canvas.panelPage === WorkspaceCanvasViewModel.Connectors && panel.canvas.connectors
                           ? connectorsPage
                         : panel.canvas.panelPage === WorkspaceCanvasViewModel.PluginsAndSkills && panel.canvas.pluginsSkills
                           ? pluginsPage
                         : waitingPage
    }

    Component {
        id: connectorsPage

        FloatingPanel {
            themeIndex: panel.canvas.themeIndex
            // Each time the page comes on screen, for whichever tenant it was made.
            Component.onCompleted: panel.canvas.panelAppeared()

            // Drawn only while the pane's host is active on the connectors destination; the
            // page and its section's state go when it is not.
            Loader {
                anchors.fill: parent
                focus: true
                active: panel.canvas.connectorsHostActive
                Component.onCompleted: setSource("../connectors/ConnectorsSubpage.qml", {
                    canvas: panel.canvas,
                    focus: true
                })
            }
        }
    }

    Component {
        id: pluginsPage

        FloatingPanel {
            themeIndex: panel.canvas.themeIndex

            Loader {
                anchors.fill: parent
                focus: true
                Component.onCompleted: setSource("../connectors/PluginsSkillsPage.qml", {
                    page: panel.canvas.pluginsSkills,
                    focus: true
                })
                onLoaded: item.escapeRequested.connect(() => panel.canvas.escapeSecondaryPage())
            }
        }
    }

    Component {
        id: detail

        WorkspaceDetailView {
            canvas: panel.canvas
            conversationView: panel.conversationView
            newMessageView: panel.newMessageView
        }
    }

    Component {
        id: waitingPage

        FloatingPanel {
            themeIndex: panel.canvas.themeIndex
            focus: true
            Keys.onEscapePressed: panel.canvas.exitPanelPage()

            Text {
                objectName: "secondary-page-placeholder"
                anchors.centerIn: parent
                text: panel.canvas.pageTitle
                textFormat: Text.PlainText
                font: Theme.roundedFont(20, "medium")
                color: Theme.secondaryText
            }
        }
    }
}
