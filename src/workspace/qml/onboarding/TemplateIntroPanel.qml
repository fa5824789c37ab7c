// The text column beside the room in front: the template's title and summary, pills with its
// people, agents and connectors, and "Start this space". The content sits low, at most 90 points
// above the bottom of the band it is given.
//
//   TemplateIntroPanel { viewModel: gallery; width: 300; height: cardHeight }
import QtQuick
import Velnor
import "../design"

Item {
    id: panel

    required property OnboardingViewModel viewModel
    // The first control of the panel, for the window's focus chain.
    property alias startButton: start

    Column {
        id: content
        width: panel.width
        // The free space is shared by a spacer above and one below, the lower at most 90 high.
        y: Math.max(0, panel.height - height - Math.min(90, Math.max(0, panel.height - height) / 2))

        Text {
            objectName: "intro-title"
            width: parent.width
            text: panel.viewModel.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.font("serifDisplayLarge")
            color: Theme.primaryText
        }
        Text {
            objectName: "intro-summary"
            width: parent.width
            topPadding: 14
            text: panel.viewModel.summary
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.ceil(fontInfo.pixelSize * 1.2 + 4)
            font: Theme.roundedFont(13, "regular")
            color: Theme.secondaryText
        }
        Column {
            topPadding: 20
            spacing: 10
            Row {
                spacing: 10
                CountPill {
                    objectName: "people-pill"
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: panel.viewModel.peopleText
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(12, "regular")
                        color: Theme.primaryText
                    }
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: -5
                        Repeater {
                            model: panel.viewModel.peopleAvatars
                            MemberAvatar {
                                required property string modelData
                                name: panel.viewModel.peopleAvatarName
                                avatarStyle: modelData
                                size: 16
                            }
                        }
                    }
                }
                CountPill {
                    objectName: "agents-pill"
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: panel.viewModel.agentsText
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(12, "regular")
                        color: Theme.primaryText
                    }
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: -4
                        Repeater {
                            model: panel.viewModel.agentSeeds
                            ZaviAvatar {
                                required property string modelData
                                seed: modelData
                                size: 16
                            }
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: panel.viewModel.agentOverflowText.length > 0
                        text: panel.viewModel.agentOverflowText
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(10, "medium")
                        color: Theme.secondaryText
                    }
                }
            }
            CountPill {
                objectName: "connectors-pill"
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: panel.viewModel.connectorsText
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(12, "regular")
                    color: Theme.primaryText
                }
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3
                    Repeater {
                        model: panel.viewModel.connectors
                        Item {
                            required property string symbol
                            required property string label
                            required property color glyphColor
                            width: 14
                            height: 14
                            Icon {
                                anchors.centerIn: parent
                                objectName: "connector-glyph"
                                name: parent.symbol
                                size: 9
                                color: parent.glyphColor
                                accessibleName: parent.label
                            }
                        }
                    }
                }
            }
        }
        Item {
            width: 1
            height: 40
        }
        TryWorkspacePillButton {
            id: start
            objectName: "intro-start"
            text: qsTr("Start this space")
            pillFill: panel.viewModel.startFill
            pillText: panel.viewModel.startText
            onClicked: panel.viewModel.startSpace()
        }
    }
}
