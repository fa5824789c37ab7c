import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// The workspace menu's content, 252 points wide: "Workspaces", the notices that apply (a refused
// switch, a failed action, offline), the workspaces (the current one first, marked, the others
// buttons that switch while switching is offered), the only-workspace or read-only notice, and
// the spaces of the shown workspace (the way back from a template's space), and "Create
// workspace", which turns the menu into the create form. Escape goes back from the form
// to the list, and from the list out of the menu.
//
//   SecureWorkspaceSwitcherPopover { viewModel: trigger.switcher }
FocusScope {
    id: popover

    required property WorkspaceSwitcherViewModel viewModel

    objectName: "secure-workspace-switcher"
    implicitWidth: 252
    // The body starts 22 points down: the card is that much taller than the body.
    implicitHeight: body.y + body.implicitHeight
    width: 252
    Keys.onEscapePressed: viewModel.handleExit()

    Binding {
        target: popover.viewModel.formAppearance
        property: "dark"
        value: Theme.dark
    }
    Connections {
        target: popover.viewModel
        // A refused switch: the switch notice, already drawn, raises the alert that screen
        // readers read out, once per refusal.
        function onAnnounced() {
            let source = popover
            for (let i = 0; i < leadingNotices.count; ++i) {
                const item = leadingNotices.itemAt(i)
                if (item && item.objectName === "secure-workspace-switch-error")
                    source = item
            }
            TruthStateAnnouncer.announce(popover.viewModel.announcement, source)
        }
        function onFocusCreateButtonRequested() {
            Qt.callLater(function() {
                if (createLoader.item)
                    createLoader.item.forceActiveFocus(Qt.OtherFocusReason)
            })
        }
    }

    // A directory row's look, the same whether it is a button or read-only.
    component RowBackground: Rectangle {
        required property var row
        objectName: "switcher-row-background"
        color: row.current ? Theme.tiffanyBlueFill : "transparent"
        border.width: row.current && Theme.increasedContrast ? 1 : 0
        border.color: Theme.primaryText
    }
    component RowLabel: Row {
        id: rowLabel

        required property var row
        spacing: 8
        Text {
            id: name
            anchors.verticalCenter: parent.verticalCenter
            width: rowLabel.width - (check.visible ? 22 : 0)
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            text: rowLabel.row.name
            textFormat: Text.PlainText
            font: Theme.font("body")
            color: rowLabel.row.current ? Theme.tiffanyBlueForeground : Theme.primaryText
            Accessible.ignored: true
        }
        Icon {
            id: check
            anchors.verticalCenter: parent.verticalCenter
            visible: rowLabel.row.current
            name: "checkmark"
            size: 14
            color: Theme.tiffanyBlueForeground
            Accessible.ignored: true
        }
    }

    component Notice: Row {
        id: notice

        required property var model
        objectName: model.identifier
        width: 252 - 44
        spacing: 12
        Accessible.role: Accessible.StaticText
        Accessible.name: model.announcement

        Icon {
            name: notice.model.symbol
            size: 14
            color: Theme.secondaryText
            Accessible.ignored: true
        }
        Column {
            width: notice.width - 14 - notice.spacing
            spacing: 4
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: notice.model.title
                textFormat: Text.PlainText
                font: Theme.font("bodyMedium")
                color: Theme.primaryText
                Accessible.ignored: true
            }
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: notice.model.message
                textFormat: Text.PlainText
                font: Theme.font("caption")
                color: Theme.secondaryText
                Accessible.ignored: true
            }
            // The caption size, in a monospaced face.
            Text {
                objectName: "secure-workspace-notice-reference"
                width: parent.width
                visible: text.length > 0
                wrapMode: Text.WrapAnywhere
                text: notice.model.reference
                textFormat: Text.PlainText
                font.family: "monospace"
                font.pixelSize: 13
                color: Theme.secondaryText
                Accessible.ignored: true
            }
        }
    }

    Column {
        id: body

        x: 22
        y: 22
        width: 252 - 44
        spacing: 16
        bottomPadding: 22

        Text {
            objectName: "secure-workspace-title"
            visible: popover.viewModel.surface === WorkspaceSwitcherViewModel.Directory
            text: popover.viewModel.title
            textFormat: Text.PlainText
            font: Theme.font("sectionTitle")
            color: Theme.primaryText
            // Heard once, as the text it is: the menu gives itself no name.
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Repeater {
            id: leadingNotices
            model: popover.viewModel.notices
            delegate: Notice {}
        }

        // The workspaces: at most 252 points, then it scrolls.
        ScrollView {
            id: list

            objectName: "secure-workspace-directory"
            visible: popover.viewModel.showsDirectory
            width: parent.width
            height: Math.min(252, rows.implicitHeight)
            contentWidth: width
            ScrollBar.vertical.policy: rows.implicitHeight > 252 ? ScrollBar.AlwaysOn
                                                                 : ScrollBar.AsNeeded

            Column {
                id: rows

                width: list.width

                Repeater {
                    model: popover.viewModel.rows
                    delegate: Column {
                        id: entry

                        required property var model
                        required property int index
                        width: rows.width

                        Loader {
                            width: entry.width
                            sourceComponent: entry.model.switchable ? switchableRow : readOnlyRow

                            // Over a read-only row, which takes no pointer events itself.
                            HoverHandler {
                                id: readOnlyHover
                                enabled: !entry.model.switchable
                            }
                        }
                        // Only a switchable row is a button, in the plain style: a press
                        // changes nothing of its look.
                        Component {
                            id: switchableRow

                            ButtonBase {
                                objectName: "secure-workspace-row-" + entry.model.workspaceID
                                width: entry.width
                                height: Math.max(44, switchableLabel.implicitHeight)
                                cornerRadius: 0
                                pressFeedback: false
                                focusPolicy: Qt.StrongFocus
                                accessibleName: entry.model.accessibleName
                                // Entries of a menu (services/accessible_item_states.h).
                                readonly property int accessibleRole: Accessible.MenuItem
                                Accessible.role: accessibleRole
                                Accessible.description: entry.model.hint
                                ToolTip.visible: hovered
                                ToolTip.delay: 600
                                ToolTip.text: entry.model.name
                                onClicked: popover.viewModel.performSwitch(entry.index)

                                background: RowBackground { row: entry.model }
                                contentItem: RowLabel {
                                    id: switchableLabel
                                    row: entry.model
                                }
                            }
                        }
                        // A read-only row (the current workspace; every row while switching is
                        // not offered) is no button: an entry with no action, the current one
                        // selected. A plain item, it takes no clicks or focus; the pointer over
                        // it still shows the name.
                        Component {
                            id: readOnlyRow

                            Item {
                                objectName: "secure-workspace-row-" + entry.model.workspaceID
                                width: entry.width
                                height: Math.max(44, readOnlyLabel.implicitHeight)
                                readonly property int accessibleRole: Accessible.MenuItem
                                readonly property bool hovered: readOnlyHover.hovered
                                Accessible.role: accessibleRole
                                Accessible.name: entry.model.accessibleName
                                Accessible.description: entry.model.accessibleValue
                                Accessible.selected: entry.model.current
                                // The current workspace's entry, drawn with its checkmark, is
                                // checked.
                                Accessible.checkable: entry.model.current
                                Accessible.checked: entry.model.current
                                ToolTip.visible: readOnlyHover.hovered
                                ToolTip.delay: 600
                                ToolTip.text: entry.model.name

                                RowBackground {
                                    anchors.fill: parent
                                    row: entry.model
                                }
                                RowLabel {
                                    id: readOnlyLabel
                                    anchors.fill: parent
                                    row: entry.model
                                }
                            }
                        }
                        Rectangle {
                            width: entry.width
                            height: 1
                            color: Theme.current.hairline(0.07)
                            Accessible.ignored: true
                        }
                    }
                }
            }
        }

        Repeater {
            model: popover.viewModel.trailingNotices
            delegate: Notice {}
        }

        // The spaces of this workspace: the sidebar shows the marked one's channels; another's
        // row switches to it.
        Column {
            objectName: "workspace-spaces"
            visible: popover.viewModel.showsSpaces
                     && popover.viewModel.surface === WorkspaceSwitcherViewModel.Directory
            width: parent.width
            spacing: 8
            Accessible.role: Accessible.List
            Accessible.name: popover.viewModel.spacesTitle

            Text {
                text: popover.viewModel.spacesTitle
                textFormat: Text.PlainText
                font: Theme.font("bodyMedium")
                color: Theme.secondaryText
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Column {
                width: parent.width
                Repeater {
                    model: popover.viewModel.spaces
                    delegate: ButtonBase {
                        id: spaceButton

                        required property var model
                        required property int index
                        objectName: "workspace-space-" + model.spaceID
                        width: parent.width
                        height: Math.max(40, spaceLabel.implicitHeight + 12)
                        cornerRadius: 8
                        // The current space is marked, not pressed.
                        enabled: !model.current
                        disabledOpacity: 1
                        focusPolicy: model.current ? Qt.NoFocus : Qt.StrongFocus
                        accessibleName: model.accessibleName
                        readonly property int accessibleRole: Accessible.MenuItem
                        readonly property bool accessibleChecked: model.current
                        Accessible.role: accessibleRole
                        Accessible.description: model.current ? model.accessibleValue : model.hint
                        Accessible.selected: model.current
                        onClicked: popover.viewModel.switchSpace(index)

                        background: Rectangle {
                            radius: 8
                            color: spaceButton.model.current ? Theme.tiffanyBlueFill
                                   : spaceButton.hovered ? Theme.current.wash(0.035)
                                                         : "transparent"
                            border.width: spaceButton.model.current && Theme.increasedContrast
                                          ? 1 : 0
                            border.color: Theme.primaryText
                        }
                        contentItem: Row {
                            leftPadding: 8
                            rightPadding: 8
                            spacing: 8
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "square.grid.2x2"
                                size: 13
                                color: Theme.secondaryText
                                Accessible.ignored: true
                            }
                            Text {
                                id: spaceLabel
                                anchors.verticalCenter: parent.verticalCenter
                                width: spaceButton.width - 16 - 21 - (spaceCheck.visible ? 22 : 0)
                                maximumLineCount: 2
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                                text: spaceButton.model.name
                                textFormat: Text.PlainText
                                font: Theme.font("body")
                                color: spaceButton.model.current ? Theme.tiffanyBlueForeground
                                                                 : Theme.primaryText
                            }
                            Icon {
                                id: spaceCheck
                                anchors.verticalCenter: parent.verticalCenter
                                visible: spaceButton.model.current
                                name: "checkmark"
                                size: 14
                                color: Theme.tiffanyBlueForeground
                                Accessible.ignored: true
                            }
                        }
                    }
                }
            }
        }

        Loader {
            id: createLoader

            active: popover.viewModel.showsCreateButton
            visible: active
            width: parent.width
            sourceComponent: ButtonBase {
                objectName: "secure-workspace-create"
                readonly property int accessibleRole: Accessible.MenuItem
                Accessible.role: accessibleRole
                width: createLoader.width
                height: 44
                // The plain style: a press changes nothing of its look.
                pressFeedback: false
                text: popover.viewModel.createTitle
                enabled: popover.viewModel.createEnabled
                // White in both appearances: the title is fixed dark ink.
                contentColor: Theme.lightCardInk
                fillColor: Theme.lightCardFill
                // Qt 6.4 has no accessible value or hint: both go to the description.
                Accessible.description: popover.viewModel.createAccessibleValue.length > 0
                                        ? popover.viewModel.createAccessibleValue + ". "
                                          + popover.viewModel.createHint
                                        : popover.viewModel.createHint
                onClicked: popover.viewModel.openCreate()
                background: Item {
                    SoftShadow {
                        anchors.fill: capsule
                        radius: Theme.capsuleRadius(height)
                        blur: 10
                        offsetY: 3
                        // Black at 8 % in light; the adaptive ink gives 32 % in dark.
                        color: Theme.current.shadowInk(0.08)
                    }
                    Rectangle {
                        id: capsule
                        anchors.fill: parent
                        radius: Theme.capsuleRadius(height)
                        color: Theme.lightCardFill
                    }
                }
                contentItem: Row {
                    spacing: 6
                    Item { width: Math.max(0, (createLoader.width - plus.width - title.implicitWidth - 6) / 2 - 1); height: 1 }
                    Icon {
                        id: plus
                        anchors.verticalCenter: parent.verticalCenter
                        name: "plus"
                        size: 14
                        color: Theme.lightCardInk
                    }
                    Text {
                        id: title
                        anchors.verticalCenter: parent.verticalCenter
                        text: popover.viewModel.createTitle
                        textFormat: Text.PlainText
                        font: Theme.font("bodyMedium")
                        color: Theme.lightCardInk
                    }
                }
            }
        }

        Loader {
            objectName: "secure-workspace-create-surface"
            active: popover.viewModel.showsCreateForm
            visible: active
            width: parent.width
            sourceComponent: WorkspaceCreateForm {
                width: 252 - 44
                form: popover.viewModel.createForm
                appearance: popover.viewModel.formAppearance
            }
        }

    }
}
