import QtQuick
import QtQuick.Layouts
import Velnor

// The screens of the application session between sign-in and the main canvas: one per state of
// the session, as the view model chooses, and the canvas itself once a workspace is mounted,
// under the offline banner when the mounted copy is the cached one. No transition between them.
//
//   WorkspaceEntryView { viewModel: root.workspaceEntry; canvas: mainFrameComponent }
Item {
    id: container

    required property WorkspaceEntryViewModel viewModel
    // The main canvas of the mounted workspace, and what is drawn over it (the search overlay).
    property Component canvas
    property Component overlay
    // Follows the design system's appearance.
    property bool dark: Theme.dark

    Binding {
        target: container.viewModel.appearance
        property: "dark"
        value: container.dark
    }

    // Each entry screen is compiled the first time it shows, so a launch that opens on the
    // canvas compiles none of them.
    Loader {
        id: screen

        objectName: "workspace-entry-screen"
        anchors.fill: parent
        focus: true

        readonly property int shown: container.viewModel.screen
        property string shownSource

        onShownChanged: show()
        Component.onCompleted: show()

        function show() {
            if (shown === WorkspaceEntryViewModel.Canvas) {
                shownSource = ""
                sourceComponent = canvasScreen
                return
            }
            const files = {
                [WorkspaceEntryViewModel.NoWorkspace]: "NoWorkspaceView.qml",
                [WorkspaceEntryViewModel.Create]: "CreateWorkspaceView.qml",
                [WorkspaceEntryViewModel.Picker]: "WorkspacePickerView.qml",
                [WorkspaceEntryViewModel.AccessUnavailable]: "WorkspaceAccessUnavailableView.qml",
                [WorkspaceEntryViewModel.RetryableFailure]: "WorkspaceRetryableFailureView.qml",
                [WorkspaceEntryViewModel.ConfigurationBlocked]: "WorkspaceConfigurationBlockedView.qml"
            }
            const source = files[shown] || "WorkspaceBootstrapProgressView.qml"
            // The same screen again keeps its view (and what the person typed in it).
            if (source === shownSource)
                return
            shownSource = source
            setSource(source, { viewModel: container.viewModel })
        }
    }

    Component {
        id: canvasScreen

        Item {
            ColumnLayout {
                objectName: "workspace-session-canvas"
                anchors.fill: parent
                spacing: 0

                OfflineWorkspaceBanner {
                    Layout.fillWidth: true
                    visible: container.viewModel.showsOfflineBanner
                    viewModel: container.viewModel
                }
                Loader {
                    // Read by the accessibility layer: the overlay, while up, covers the canvas.
                    property bool accessibleCovered: overlayLoader.item !== null
                                                     && overlayLoader.item.covering === true
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    focus: true
                    Accessible.role: Accessible.Pane
                    Accessible.name: qsTr("Workspace")
                    sourceComponent: container.canvas
                }
            }
            Loader {
                id: overlayLoader
                anchors.fill: parent
                sourceComponent: container.overlay
            }
        }
    }
}
