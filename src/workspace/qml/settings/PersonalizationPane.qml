// The personalization section (and every key without a pane of its own): the background, the
// motion effects and their easing, the nickname and instructions saved by Save, and memory.
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

Column {
    id: pane

    required property SettingsViewModel viewModel

    spacing: 0

    SettingsCard {
        width: pane.width
        Text {
            bottomPadding: 4
            text: qsTr("Workspace background")
            textFormat: Text.PlainText
            font: Theme.font("sectionTitle")
            color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
        }
        Text {
            width: parent.width
            bottomPadding: 16
            wrapMode: Text.Wrap
            text: qsTr("Choose the backdrop gradient for this workspace. Your pick follows you across devices.")
            textFormat: Text.PlainText
            font: Theme.font("caption")
            color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
        }
        Grid {
            id: swatches
            objectName: "settings-swatches"
            // As many columns of at least 44 points as fit with 14 between them; the columns
            // share the card's width and each swatch sits in the middle of its column.
            readonly property int columnCount: Math.max(1, Math.floor((width + 14) / (44 + 14)))
            readonly property real columnWidth: (width - 14 * (columnCount - 1)) / columnCount
            width: parent.width
            columns: columnCount
            columnSpacing: 14
            rowSpacing: 14
            bottomPadding: 6
            Repeater {
                model: pane.viewModel.swatches
                Item {
                    id: cell
                    required property int themeIndex
                    required property color topColor
                    required property color bottomColor
                    required property bool selected
                    width: swatches.columnWidth
                    height: 44
                    HoverScaleButton {
                        id: swatch
                        objectName: "settings-swatch"
                        anchors.centerIn: parent
                        width: 44
                        height: 44
                        cornerRadius: 22
                        // Drawn as its gradient alone; for a screen reader one choice of several,
                        // named by its theme, the chosen one checked.
                        accessibleName: Theme.backgroundTheme(cell.themeIndex).name
                        readonly property int accessibleRole: Accessible.RadioButton
                        readonly property bool accessibleChecked: cell.selected
                        Accessible.role: accessibleRole
                        onClicked: pane.viewModel.chooseSwatch(cell.themeIndex)
                        contentItem: Item {
                            Rectangle {
                                objectName: "settings-swatch-circle"
                                anchors.fill: parent
                                radius: 22
                                gradient: Gradient {
                                    GradientStop { position: 0; color: cell.topColor }
                                    GradientStop { position: 1; color: cell.bottomColor }
                                }
                            }
                            // Laid over the swatch, 4 points beyond it, taking no room of its own.
                            Rectangle {
                                objectName: "settings-swatch-ring"
                                anchors.centerIn: parent
                                width: 52
                                height: 52
                                opacity: cell.selected ? 1 : 0
                                visible: opacity > 0
                                Behavior on opacity {
                                    NumberAnimation {
                                        objectName: "settings-swatch-ring-fade"
                                        duration: pane.viewModel.swatchChangeMs
                                        easing.type: Easing.InOutQuad
                                    }
                                }
                                radius: 26
                                color: "transparent"
                                border.width: 2
                                border.color: Theme.current.withOpacity(
                                    Theme.dark ? Theme.lightCardInk : Theme.primaryText, 0.75)
                            }
                        }
                    }
                }
            }
        }
    }

    SettingsCard {
        width: pane.width
        Text {
            bottomPadding: 4
            text: qsTr("Motion effects")
            textFormat: Text.PlainText
            font: Theme.font("sectionTitle")
            color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
        }
        Text {
            width: parent.width
            bottomPadding: 14
            wrapMode: Text.Wrap
            text: qsTr("Hovering a channel sweeps a gradient across its name once, and a working agent's avatar glows. Purely cosmetic \u2014 turn it off and every label renders in its resting style.")
            textFormat: Text.PlainText
            font: Theme.font("caption")
            color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
        }
        CardSwitch {
            objectName: "settings-motion-switch"
            text: qsTr("Agent motion effects")
            labelFont: Theme.font("bodyMedium")
            checked: pane.viewModel.motionEffectsEnabled
            onToggled: pane.viewModel.setMotionEffects(checked)
        }
        Item { width: 1; height: 14 }
        Item {
            width: parent.width
            height: 32
            opacity: pane.viewModel.motionEffectsEnabled ? 1 : 0.55
            Text {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Easing")
                textFormat: Text.PlainText
                font: Theme.font("bodyMedium")
                objectName: "settings-easing-label"
                color: pane.viewModel.motionEffectsEnabled
                       ? (Theme.dark ? Theme.lightCardInk : Theme.primaryText)
                       : Theme.lightCardTertiaryInk
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Repeater {
                    model: pane.viewModel.easings
                    ButtonBase {
                        id: chip
                        objectName: "settings-easing-" + choiceID
                        required property string choiceID
                        required property string title
                        required property bool selected
                        height: 32
                        implicitWidth: chipLabel.implicitWidth + 28
                        cornerRadius: 16
                        disabledOpacity: 1
                        enabled: pane.viewModel.motionEffectsEnabled
                        text: title
                        // The chosen one stands on the raised control's own fill (dark grey in
                        // the dark appearance) in the primary ink; the others lie on the card,
                        // white in both appearances, in its grey.
                        contentColor: selected ? Theme.primaryText
                                               : (Theme.dark ? Theme.lightCardSecondaryInk
                                                             : Theme.secondaryText)
                        fillColor: selected ? Theme.raisedControlFill : "transparent"
                        // One choice of several, the chosen one checked.
                        readonly property int accessibleRole: Accessible.RadioButton
                        readonly property bool accessibleChecked: selected
                        Accessible.role: accessibleRole
                        onClicked: pane.viewModel.chooseEasing(choiceID)
                        background: Rectangle {
                            radius: Theme.capsuleRadius(height)
                            color: chip.fillColor
                            border.width: 1
                            border.color: Theme.current.blackInk(chip.selected ? 0.10 : 0.05)
                        }
                        contentItem: Item {
                            Text {
                                id: chipLabel
                                anchors.centerIn: parent
                                text: chip.title
                                textFormat: Text.PlainText
                                font: Theme.font("bodyMedium")
                                color: chip.contentColor
                            }
                        }
                    }
                }
            }
        }
    }

    SettingsCard {
        width: pane.width
        FieldBlock {
            objectName: "settings-nickname"
            width: parent.width
            title: "Nickname"
            caption: "How the assistant addresses you."
            placeholder: "What should the AI call you?"
            text: pane.viewModel.nickname
            minimumHeight: 44
            onEdited: (text) => pane.viewModel.nickname = text
        }
        Item { width: 1; height: 22 }
        FieldBlock {
            objectName: "settings-instructions"
            width: parent.width
            title: "Custom instructions"
            caption: "List tone, style, and rules for replies."
            placeholder: "Tell the AI about your preferences\u2014response style, expertise, communication habits\u2026"
            text: pane.viewModel.customInstructions
            minimumHeight: 92
            onEdited: (text) => pane.viewModel.customInstructions = text
        }
        Item { width: 1; height: 16 }
        Item {
            width: parent.width
            height: 36
            CapsuleButton {
                objectName: "settings-personalization-save"
                anchors.right: parent.right
                text: qsTr("Save")
                onClicked: pane.viewModel.savePersonalization()
            }
        }
    }

    SettingsCard {
        width: pane.width
        Item {
            width: parent.width
            height: memoryToggle.implicitHeight
            Text {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Memory")
                textFormat: Text.PlainText
                font: Theme.font("sectionTitle")
                color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
            }
            MemoryToggle {
                id: memoryToggle
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                viewModel: pane.viewModel
            }
        }
        Item { width: 1; height: 14 }
        Rectangle {
            objectName: "settings-memory-notice"
            width: parent.width
            visible: pane.viewModel.memoryNotice.title !== undefined
            height: visible ? memoryNotice.implicitHeight + 32 : 0
            radius: 14
            color: Theme.current.wash(0.025)
            SettingsNotice {
                id: memoryNotice
                x: 16
                y: 16
                width: parent.width - 32
                notice: pane.viewModel.memoryNotice
            }
        }
    }
}
