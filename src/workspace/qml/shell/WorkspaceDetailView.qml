import QtQuick
import QtQuick.Controls
import Velnor
import "../design"
import "../directory"
import "../workspace_menu"
import "../calendar"
import "../people"
import "../signals"
import "../files"
import "../board"

// The detail column of the main canvas, on the floating panel: the new-message surface while it
// is active, otherwise the 76-point workspace header over the page the canvas chose. A page this build has no view for is named by a placeholder. The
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
            WorkspaceHeaderView {
                id: header

                objectName: "workspace-detail-header"
                width: parent.width
                height: column.canvas.headerHeight
                viewModel: column.canvas.header
                refreshButton: column.canvas.refreshButton
            }

            Loader {
                objectName: "workspace-detail-page"
                anchors.top: header.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                sourceComponent: !column.canvas.pageBuilt ? pagePlaceholder
                                 : column.canvas.detailPage === WorkspaceCanvasViewModel.Marketplace ? marketplacePage
                                 : column.canvas.detailPage === WorkspaceCanvasViewModel.People ? peoplePage
                                 : column.canvas.detailPage === WorkspaceCanvasViewModel.AgentDirectory ? directoryPage
                                 : column.canvas.detailPage === WorkspaceCanvasViewModel.AvatarGallery ? galleryPage
                                 : column.canvas.detailPage === WorkspaceCanvasViewModel.Calendar ? calendarPage
                                 : column.canvas.detailPage === WorkspaceCanvasViewModel.SignalsTab ? signalsPage
                                 : column.canvas.detailPage === WorkspaceCanvasViewModel.Files ? filesPage
                                 : column.canvas.detailPage === WorkspaceCanvasViewModel.IssueBoard ? boardPage
                                 : column.conversationView ? column.conversationView
                                 : pagePlaceholder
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
        id: marketplacePage
        AgentMarketplaceView { viewModel: column.canvas.marketplace }
    }

    Component {
        id: peoplePage

        PeopleAccessView { viewModel: column.canvas.people }
    }

    Component {
        id: directoryPage
        AgentDirectoryView { viewModel: column.canvas.directory }
    }

    Component {
        id: galleryPage
        AvatarGalleryView { viewModel: column.canvas.gallery }
    }

    Component {
        id: calendarPage

        CalendarTabView { viewModel: column.canvas.calendar }
    }

    Component {
        id: signalsPage

        SignalsTabView { viewModel: column.canvas.signalsTab }
    }

    Component {
        id: filesPage

        FilesTabView { viewModel: column.canvas.files }
    }

    Component {
        id: boardPage

        IssueBoardView { viewModel: column.canvas.board }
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
