import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// The detail column of the main canvas, on the floating panel: the new-message surface while it
// is active, otherwise a 76-point header strip (the channel's name and the refresh button) over
// the page the canvas chose. A page this build has no view for is named by a placeholder. The
// primary page carries an invisible focus target that takes keyboard focus when the window's
// focus moves to the primary content.
//
//   WorkspaceDetailView { anchors.fill: parent; canvas: root.canvas
//                         conversationView: conversationComponent
//                         newMessageView: newMessageComponent }
Item {
    id: column

    required property WorkspaceCanvasViewModel canvas
    property Component conversationView: null
    property Component newMessageView: null

    objectName: "workspace-detail-column"

    FloatingPanel {
        anchors.fill: parent
        themeIndex: column.canvas.themeIndex
        // Its pages keep their content off the rounded corners (the new-message surface rounds
        // its own), so the panel draws them without an offscreen layer.
        clipsToCorners: false
        hasFillOverride: column.canvas.newMessageActive
        fillOverride: Theme.newMessageSurface

        Loader {
            anchors.fill: parent
            sourceComponent: column.canvas.newMessageActive ? column.newMessageView : workspacePage
        }
    }

    Component {
        id: workspacePage

        Item {
            Item {
                id: header

                objectName: "workspace-detail-header"
                width: parent.width
                height: column.canvas.headerHeight

                Text {
                    objectName: "workspace-detail-title"
                    anchors.left: parent.left
                    anchors.leftMargin: 28
                    anchors.right: refresh.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideRight
                    text: column.canvas.headerTitle
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(17, "semibold")
                    color: Theme.primaryText
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                WorkspaceRefreshButton {
                    id: refresh

                    anchors.right: parent.right
                    anchors.rightMargin: 8 + 12
                    anchors.verticalCenter: parent.verticalCenter
                    viewModel: column.canvas.refreshButton
                }
            }

            Loader {
                objectName: "workspace-detail-page"
                anchors.top: header.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                sourceComponent: column.canvas.pageBuilt && column.conversationView
                                 ? column.conversationView : pagePlaceholder
            }

            // The primary content's focus target: no ring, nothing for a screen reader.
            Item {
                objectName: "primary-focus-target"
                y: header.height
                width: 1
                height: 1
                visible: column.canvas.hasPrimaryFocusTarget
                activeFocusOnTab: false
                focus: column.canvas.primaryFocusRequested
                Accessible.ignored: true
            }
        }
    }

    Component {
        id: pagePlaceholder

        Item {
            Text {
                objectName: "workspace-page-placeholder"
                anchors.centerIn: parent
                width: parent.width - 64
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: column.canvas.pageTitle
                textFormat: Text.PlainText
                font: Theme.roundedFont(20, "medium")
                color: Theme.secondaryText
            }
        }
    }
}
