import QtQuick
import QtQuick.Controls
import Velnor
import "../design"
import "../workspace_menu"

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

    // The canvas's own pages: each view by its file, so that it is compiled the first time the
    // page is shown rather than with the column, and the view model it is given.
    readonly property var pages: ({
        [WorkspaceCanvasViewModel.Marketplace]:
            { file: "../directory/AgentMarketplaceView.qml", viewModel: canvas.marketplace },
        [WorkspaceCanvasViewModel.People]:
            { file: "../people/PeopleAccessView.qml", viewModel: canvas.people },
        [WorkspaceCanvasViewModel.AgentDirectory]:
            { file: "../directory/AgentDirectoryView.qml", viewModel: canvas.directory },
        [WorkspaceCanvasViewModel.AvatarGallery]:
            { file: "../directory/AvatarGalleryView.qml", viewModel: canvas.gallery },
        [WorkspaceCanvasViewModel.Calendar]:
            { file: "../calendar/CalendarTabView.qml", viewModel: canvas.calendar },
        [WorkspaceCanvasViewModel.SignalsTab]:
            { file: "../signals/SignalsTabView.qml", viewModel: canvas.signalsTab },
        [WorkspaceCanvasViewModel.Files]:
            { file: "../files/FilesTabView.qml", viewModel: canvas.files },
        [WorkspaceCanvasViewModel.IssueBoard]:
            { file: "../board/IssueBoardView.qml", viewModel: canvas.board }
    })

    FloatingPanel {
        anchors.fill: parent
        themeIndex: column.canvas.themeIndex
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

                // One of the canvas's pages, else the conversation (or the placeholder).
                readonly property var page: column.canvas.pageBuilt
                                            ? column.pages[column.canvas.detailPage] : undefined
                readonly property Component otherwise:
                    column.canvas.pageBuilt && column.conversationView ? column.conversationView
                                                                       : pagePlaceholder
                property string shownFile

                onPageChanged: show()
                onOtherwiseChanged: show()
                Component.onCompleted: show()

                function show() {
                    if (!page) {
                        shownFile = ""
                        sourceComponent = otherwise
                        return
                    }
                    // The same page again keeps its view.
                    if (page.file === shownFile)
                        return
                    shownFile = page.file
                    setSource(page.file, { viewModel: page.viewModel })
                }
            }

            // The primary content's focus target: no ring, nothing for a screen reader. It has
            // the keyboard exactly while the pane's focus state stands on the primary content: a
            // request gives it the keyboard, and the keyboard leaving it empties the focus state,
            // so that the next request focuses it again. A layer that comes up over it (search)
            // holds the keyboard only for its time, as a window in the background does: the
            // state stays, and the keyboard the layer gives back as it goes the target keeps.
            // Focus handed to it that the pane did not ask for (the settings page starts the
            // state over as it goes) it lets go.
            Item {
                readonly property bool requested: column.canvas.primaryFocusRequested

                function followRequest() {
                    if (requested)
                        forceActiveFocus(Qt.OtherFocusReason)
                    else
                        focus = false
                }

                objectName: "primary-focus-target"
                y: header.height
                width: 1
                height: 1
                visible: column.canvas.hasPrimaryFocusTarget
                activeFocusOnTab: false
                Accessible.ignored: true
                onRequestedChanged: followRequest()
                Component.onCompleted: followRequest()
                // Made enabled again (the settings page gone from over it) with the request
                // standing, it takes the keyboard the request asked for.
                onEnabledChanged: if (enabled && requested) forceActiveFocus(Qt.OtherFocusReason)
                onActiveFocusChanged: {
                    if (activeFocus && !requested)
                        focus = false
                    // A window that goes to the background keeps its focus state, and so does
                    // a layer that takes the keyboard to give it back here.
                    else if (!activeFocus && requested && Window.active
                             && !ModalFocus.givesKeyboardBack())
                        column.canvas.primaryFocusLeft()
                }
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
