import QtQuick
import Velnor

// The session's own configuration-blocked state, on the same screen as before sign-in: "Retry"
// asks the session again, "Check for Updates" asks the update service to check now.
ConfigurationBlockedScreen {
    id: view

    required property WorkspaceEntryViewModel viewModel

    appearance: viewModel.appearance
    title: viewModel.blockedTitle
    message: viewModel.blockedMessage
    supportCodeLine: viewModel.blockedSupportCodeLine
    retryTitle: viewModel.retryTitle
    checkForUpdatesTitle: viewModel.checkForUpdatesTitle
    onRetry: viewModel.retry()
    onCheckForUpdates: viewModel.checkForUpdates()
}
