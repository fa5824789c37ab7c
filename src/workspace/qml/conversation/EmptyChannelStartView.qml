// The start cards of an empty channel, at 18 % of the height but at least 60 points down, in
// place of the message list: one adds a task to the board through the inline editor below the
// cards, the other invites people. How the last task submission ended shows once the editor
// closes.
//
//   EmptyChannelStartView { anchors.fill: list; conversation: root.conversation; compact: false
//                           columnWidth: 878; columnShift: -46 }
import QtQuick
import Velnor
import "../design"

Item {
    id: startView

    required property ConversationViewModel conversation
    required property bool compact
    // The list's column (centred, then shifted): the cards stand 22 points inside it on either side.
    required property real columnWidth
    required property real columnShift
    // The height the whole conversation is offered: the cards stand 18 % of it down.
    property real offeredHeight: height

    objectName: "empty-channel-start"
    // The editor and the notice under the cards come and go with a fade of this length.
    readonly property int fadeMs: 350
    visible: startView.conversation.showsStartView

    // The cards are made while the channel is empty: most channels are not.
    Loader {
        anchors.fill: parent
        active: startView.visible
        sourceComponent: Component {
            Item {
                Column {
                    x: (parent.width - width) / 2 + startView.columnShift
                    y: Math.max(startView.offeredHeight * 0.18, 60)
                    width: Math.min(878, startView.columnWidth - 44)
                    spacing: 16

                    Flow {
                        id: startCardFlow
                        width: parent.width
                        spacing: 16

                        Repeater {
                            model: startView.conversation.startCards
                            delegate: CapabilityGated {
                                id: slot
                                required property var model
                                // Offered, or dimmed with its reason, as the one capability gate says.
                                gate: model.gate
                                StartActionCard {
                                    width: startView.compact ? startCardFlow.width
                                                             : (startCardFlow.width - 16) / 2
                                    conversation: startView.conversation
                                    entry: slot.model
                                    announcedAsButton: slot.announcedAsButton
                                }
                            }
                        }
                    }

                    // The editor fades in and out; it stays made until it has faded.
                    Loader {
                        objectName: "start-task-editor-slot"
                        readonly property bool shown: startView.conversation.taskEditor.presented
                        active: shown || opacity > 0
                        visible: active
                        opacity: shown ? 1 : 0
                        Behavior on opacity {
                            NumberAnimation {
                                duration: startView.fadeMs
                                easing.type: Easing.InOutQuad
                            }
                        }
                        width: parent.width
                        // Compiled the first time the editor opens.
                        Component.onCompleted: setSource("StartTaskEditor.qml", {
                            editor: Qt.binding(() => startView.conversation.taskEditor)
                        })
                    }
                    // How the last task submission ended, once the editor is closed: as wide as
                    // the cards at most, wrapping.
                    // It fades too, keeping its last words while it fades out.
                    Row {
                        id: outcomeNotice
                        objectName: "start-task-outcome-notice"
                        readonly property bool shown: !startView.conversation.taskEditor.presented
                                                      && startView.conversation.taskEditor.showsOutcome
                        property string shownText
                        property string shownSymbol
                        Binding on shownText {
                            when: outcomeNotice.shown
                            value: startView.conversation.taskEditor.outcomeText
                            restoreMode: Binding.RestoreNone
                        }
                        Binding on shownSymbol {
                            when: outcomeNotice.shown
                            value: startView.conversation.taskEditor.outcomeSymbol
                            restoreMode: Binding.RestoreNone
                        }
                        visible: shown || opacity > 0
                        opacity: shown ? 1 : 0
                        Behavior on opacity {
                            NumberAnimation {
                                duration: startView.fadeMs
                                easing.type: Easing.InOutQuad
                            }
                        }
                        width: parent.width
                        spacing: 6
                        Accessible.role: Accessible.StaticText
                        Accessible.name: outcomeNotice.shownText
                        Icon {
                            name: outcomeNotice.shownSymbol
                            visible: name.length > 0
                            size: 13
                            color: Theme.secondaryText
                        }
                        Text {
                            objectName: "start-task-outcome"
                            // Heard once, as the notice itself.
                            Accessible.ignored: true
                            width: parent.width - 19
                            text: outcomeNotice.shownText
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Theme.font("caption")
                            color: Theme.secondaryText
                        }
                    }
                }
            }
        }
    }
}
