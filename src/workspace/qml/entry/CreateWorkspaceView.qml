import QtQuick
import Velnor
import "../workspace_menu"

// The create screen: the workspace create form on the entry surface. The form starts empty each
// time this screen comes up.
EntrySurface {
    id: view

    required property WorkspaceEntryViewModel viewModel

    appearance: viewModel.appearance

    WorkspaceCreateForm {
        width: parent.width
        form: view.viewModel.createForm
        appearance: view.appearance
    }
}
