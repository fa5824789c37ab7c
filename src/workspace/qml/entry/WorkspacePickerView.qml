import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// The user has more than one workspace, or must choose again: one white row per workspace, in the
// session's order, showing the name only, and "Create a new workspace".
EntrySurface {
    id: view

    required property WorkspaceEntryViewModel viewModel

    appearance: viewModel.appearance

    Column {
        objectName: "workspace-picker"
        width: parent.width
        spacing: 16
        Accessible.role: Accessible.Grouping

        Text {
            objectName: "workspace-picker-title"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: view.viewModel.pickerTitle
            textFormat: Text.PlainText
            font.family: Theme.serifFamily
            font.pixelSize: 34
            color: view.appearance.primaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Column {
            width: parent.width
            spacing: 8

            Repeater {
                id: rows

                model: view.viewModel.workspaces

                ButtonBase {
                    id: row

                    required property int index
                    required property var model

                    objectName: "workspace-picker-row"
                    width: parent.width
                    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                             implicitContentHeight + topPadding + bottomPadding)
                    padding: 12
                    cornerRadius: 12
                    // Its own ring, in the entry palette.
                    showsFocusRing: false
                    text: model.name
                    accessibleName: model.accessibleName
                    onClicked: view.viewModel.selectWorkspace(index)

                    contentItem: Item {
                        implicitHeight: Math.max(nameText.implicitHeight, chevron.height)

                        Text {
                            id: nameText

                            objectName: "workspace-picker-name"
                            anchors.left: parent.left
                            anchors.right: chevron.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            // A long name wraps onto further lines; none is cut.
                            wrapMode: Text.Wrap
                            text: row.model.name
                            textFormat: Text.PlainText
                            font: Theme.roundedFont(14, "medium")
                            color: view.viewModel.onWhiteText
                        }
                        Icon {
                            id: chevron

                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            name: "chevron.right"
                            size: 11
                            color: view.viewModel.onWhiteSecondaryText
                        }
                    }

                    background: Item {
                        SoftShadow {
                            anchors.fill: plate
                            radius: plate.radius
                            blur: 8
                            offsetY: 2
                            color: view.viewModel.rowShadow
                        }
                        Rectangle {
                            id: plate

                            anchors.fill: parent
                            radius: 12
                            color: view.viewModel.whiteFill
                        }
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: -3
                            radius: 15
                            color: "transparent"
                            border.width: 2
                            border.color: view.appearance.focusRing
                            visible: row.visualFocus
                        }
                    }
                }
            }
        }

        EntrySecondaryButton {
            id: createButton

            objectName: "workspace-picker-create"
            anchors.horizontalCenter: parent.horizontalCenter
            appearance: view.appearance
            title: view.viewModel.pickerCreateTitle
            onClicked: view.viewModel.openCreate()
        }
    }
}
