// How agent actions are approved, the application's one setting: a chip with the current mode
// that opens the menu of modes, the current one checked.
//
//   ApprovalModeMenu { composer: root.composer }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

ButtonBase {
    id: approvalChip

    required property ComposerViewModel composer
    readonly property ComposerPalette palette: ComposerPalette {}

    objectName: "composer-approval"
    visible: approvalChip.composer.approvalMode !== null
    readonly property string mode: approvalChip.composer.approvalMode
                                   ? approvalChip.composer.approvalMode.mode : ""
    readonly property color foreground: approvalChip.composer.approvalFullAccess
                                        ? Theme.fullAccessInk
                                        : approvalChip.palette.glyph
    height: 24
    width: approvalRow.implicitWidth + 16
    cornerRadius: 12
    accessibleName: approvalChip.composer.approvalAccessibleName
    Accessible.description: approvalChip.composer.approvalMode
                            ? approvalChip.composer.approvalMode.title + ". "
                              + approvalChip.composer.approvalMode.detail
                            : ""
    ToolTip.visible: showsHoverTip && approvalChip.composer.approvalMode !== null
    ToolTip.text: approvalChip.composer.approvalMode ? approvalChip.composer.approvalMode.detail
                                                     : ""
    ToolTip.delay: 600
    onClicked: approvalMenu.open()
    contentItem: Item {}
    background: Rectangle {
        radius: 12
        color: approvalChip.composer.approvalFullAccess ? Theme.fullAccessFill
                                                        : approvalChip.palette.hoverWash
        border.width: 1
        border.color: Theme.current.withOpacity(approvalChip.foreground, 0.2)
        Row {
            id: approvalRow
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: approvalChip.composer.approvalMode
                      ? approvalChip.composer.approvalMode.symbol : ""
                size: 11
                color: approvalChip.foreground
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: approvalChip.composer.approvalMode
                      ? approvalChip.composer.approvalMode.compactTitle : ""
                textFormat: Text.PlainText
                font: Theme.roundedFont(11, "semibold")
                color: approvalChip.foreground
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.down"
                size: 8
                color: approvalChip.foreground
            }
        }
    }

    PopupLoader {
        id: approvalMenu
        Menu {
            objectName: "composer-approval-menu"
            y: -implicitHeight - 6
            // As wide as its widest row, so the heading reads whole.
            width: {
                let widest = 0
                for (let i = 0; i < count; ++i) {
                    const entry = itemAt(i)
                    if (entry)
                        widest = Math.max(widest, entry.implicitWidth)
                }
                return Math.max(implicitWidth, widest + leftPadding + rightPadding)
            }
            // Named as its chip is (services/accessible_item_states.h marks the current mode's
            // entry checked).
            Component.onCompleted: contentItem.parent.Accessible.name =
                                   approvalChip.composer.approvalAccessibleName
            MenuItem {
                text: approvalChip.composer.approvalMenuTitle
                enabled: false
            }
            Repeater {
                model: approvalChip.composer.approvalMode ? approvalChip.composer.approvalMode.modes
                                                          : []
                delegate: MenuItem {
                    required property string modelData
                    // Heard at all only with an accessible of its own; the current mode's is
                    // checked.
                    readonly property int accessibleRole: Accessible.MenuItem
                    readonly property bool accessibleChecked: approvalChip.mode === modelData
                    Accessible.role: accessibleRole
                    Accessible.name: text
                    text: approvalChip.composer.approvalMode
                          ? approvalChip.composer.approvalMode.titleOf(modelData) : ""
                    icon.source: approvalChip.mode === modelData
                                 ? Theme.symbolSource("checkmark") : ""
                    ToolTip.visible: hovered
                    ToolTip.text: approvalChip.composer.approvalMode
                                  ? approvalChip.composer.approvalMode.detailOf(modelData)
                                  : ""
                    ToolTip.delay: 600
                    onTriggered: approvalChip.composer.chooseApprovalMode(modelData)
                }
            }
        }
    }
}
