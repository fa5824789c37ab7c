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

    Loader {
        id: screen

        objectName: "workspace-entry-screen"
        anchors.fill: parent
        focus: true
        sourceComponent: {
            switch (container.viewModel.screen) {
            case "noWorkspace": return noWorkspaceScreen
            case "create": return createScreen
            case "picker": return pickerScreen
            case "accessUnavailable": return accessUnavailableScreen
            case "retryableFailure": return retryableFailureScreen
            case "configurationBlocked": return configurationBlockedScreen
            case "canvas": return canvasScreen
            default: return progressScreen
            }
        }
    }

    Component {
        id: progressScreen
        WorkspaceBootstrapProgressView { viewModel: container.viewModel }
    }
    Component {
        id: noWorkspaceScreen
        NoWorkspaceView { viewModel: container.viewModel }
    }
    Component {
        id: createScreen
        CreateWorkspaceView { viewModel: container.viewModel }
    }
    Component {
        id: pickerScreen
        WorkspacePickerView { viewModel: container.viewModel }
    }
    Component {
        id: accessUnavailableScreen
        WorkspaceAccessUnavailableView { viewModel: container.viewModel }
    }
    Component {
        id: retryableFailureScreen
        WorkspaceRetryableFailureView { viewModel: container.viewModel }
    }
    Component {
        id: configurationBlockedScreen
        WorkspaceConfigurationBlockedView { viewModel: container.viewModel }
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
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    focus: true
                    sourceComponent: container.canvas
                }
            }
            Loader {
                anchors.fill: parent
                sourceComponent: container.overlay
            }
        }
    }
}
