import QtQuick
import Velnor
import "../entry"

// The window's workspace screen: the session's entry screens and, once a workspace is mounted,
// its scene. A file of its own so that the window compiles these
// views only when the workspace is shown, not behind a gate.
WorkspaceEntryView {
    id: screen

    required property MainFrameViewModel mainFrame
    required property ChannelSidebarViewModel sidebar
    required property ConversationViewModel conversation
    required property SidebarAccountRowViewModel accountRow
    required property SearchOverlayViewModel searchOverlay
    required property NewMessageCanvasViewModel newMessage
    required property IconRailViewModel rail
    required property ShellViewModel shell
    // The canvas's content area and the views it places; none: the conversation alone.
    property WorkspaceCanvasViewModel workspaceCanvas: null
    // The settings page; none: it is never shown.
    property SettingsViewModel settings: null

    canvas: Component {
        WorkspaceScene {
            mainFrame: screen.mainFrame
            sidebar: screen.sidebar
            conversation: screen.conversation
            accountRow: screen.accountRow
            newMessage: screen.newMessage
            rail: screen.rail
            shell: screen.shell
            canvas: screen.workspaceCanvas
            settings: screen.settings
            searchOverlay: screen.searchOverlay
        }
    }
}
