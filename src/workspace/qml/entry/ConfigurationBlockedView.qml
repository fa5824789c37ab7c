import QtQuick
import Velnor

// Shown before sign-in when this build's own configuration is missing or invalid: "Retry"
// resolves the configuration again, "Check for Updates" asks the update service to check now.
ConfigurationBlockedScreen {
    id: view

    required property ConfigurationBlockedGateViewModel viewModel
    // Follows the design system's appearance.
    property bool dark: Theme.dark

    Binding {
        target: view.viewModel.appearance
        property: "dark"
        value: view.dark
    }

    appearance: viewModel.appearance
    title: viewModel.title
    message: viewModel.message
    supportCodeLine: viewModel.supportCodeLine
    retryTitle: viewModel.retryButtonTitle
    checkForUpdatesTitle: viewModel.checkForUpdatesButtonTitle
    onRetry: viewModel.retry()
    onCheckForUpdates: viewModel.checkForUpdates()
}
