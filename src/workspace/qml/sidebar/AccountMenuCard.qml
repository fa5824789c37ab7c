import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// The account menu's card, 252 points wide: the name and e-mail, the account destinations, the
// preferences (the theme switch; language and chat position are fixed and say why), "Sign Out"
// and the update command. Rows that cannot be used yet are dimmed, disabled and explained.
//
//   AccountMenuCard { viewModel: canvas.accountMenu }
Rectangle {
    id: card

    required property AccountMenuCardViewModel viewModel
    readonly property color dividerColor: Theme.current.wash(0.07)

    // Gives the keyboard to the first row that can be used (the menu has just opened).
    function focusFirstRow() {
        const first = card.nextItemInFocusChain(true)
        let inside = first
        while (inside && inside !== card)
            inside = inside.parent
        if (inside === card)
            first.forceActiveFocus(Qt.TabFocusReason)
    }

    objectName: "account-menu-card"
    implicitWidth: 252
    implicitHeight: body.implicitHeight
    width: 252
    color: Theme.detailPanelFill
    Accessible.role: Accessible.PopupMenu
    Accessible.name: qsTr("Account menu")

    component Divider: Rectangle {
        width: card.width
        height: 1
        color: card.dividerColor
    }

    Column {
        id: body

        width: card.width

        // Who is signed in.
        Column {
            width: card.width
            topPadding: 12
            bottomPadding: 9
            leftPadding: 14
            rightPadding: 14
            spacing: 2

            Text {
                objectName: "account-menu-name"
                width: card.width - 28
                elide: Text.ElideRight
                maximumLineCount: 1
                text: card.viewModel.name
                textFormat: Text.PlainText
                font: Theme.roundedFont(14, "semibold")
                color: Theme.primaryText
            }
            Text {
                objectName: "account-menu-email"
                width: card.width - 28
                visible: text.length > 0
                elide: Text.ElideRight
                maximumLineCount: 1
                text: card.viewModel.email
                textFormat: Text.PlainText
                font: Theme.roundedFont(12, "regular")
                color: Theme.secondaryText
            }
        }
        Divider {}
        Column {
            topPadding: 4
            bottomPadding: 4
            Repeater {
                model: card.viewModel.primaryRows
                delegate: MenuRow {
                    required property var model
                    width: card.width
                    objectName: "account-menu-" + model.id
                    text: model.title
                    symbol: model.symbol
                    external: model.external
                    trailingValue: model.trailingValue
                    unavailable: model.unavailable
                    accessibleName: model.accessibleName
                    onClicked: card.viewModel.activate(model.id)
                }
            }
        }
        Divider {}
        Column {
            bottomPadding: 5

            Text {
                leftPadding: 14
                topPadding: 7
                bottomPadding: 3
                text: qsTr("Preferences")
                textFormat: Text.PlainText
                font: Theme.roundedFont(11, "regular")
                color: Theme.tertiaryText
            }
            // Theme: system, light or dark, for the whole application.
            Item {
                width: card.width
                height: 32
                Text {
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Theme")
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(13, "regular")
                    color: Theme.primaryText
                }
                Rectangle {
                    objectName: "theme-control"
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: 82
                    height: 24
                    radius: 12
                    color: Theme.current.wash(0.05)
                    Accessible.role: Accessible.Grouping
                    Accessible.name: qsTr("Theme")

                    Row {
                        x: 2
                        y: 2
                        Repeater {
                            model: Theme.appearance ? Theme.appearance.modes : null
                            delegate: AbstractButton {
                                id: segment
                                required property var model
                                readonly property bool selected:
                                    Theme.appearance.mode === model.value
                                objectName: "theme-" + model.value
                                width: 26
                                height: 20
                                focusPolicy: Qt.StrongFocus
                                hoverEnabled: true
                                checkable: false
                                Accessible.role: Accessible.Button
                                Accessible.name: card.viewModel.themeSegmentName(model.label)
                                Accessible.checked: selected
                                ToolTip.visible: hovered
                                ToolTip.delay: 600
                                ToolTip.text: card.viewModel.themeSegmentToolTip(model.label,
                                                                                 selected)
                                Keys.onReturnPressed: clicked()
                                Keys.onEnterPressed: clicked()
                                onClicked: Theme.appearance.mode = model.value
                                background: Rectangle {
                                    radius: 10
                                    visible: segment.selected || segment.visualFocus
                                    color: segment.selected ? Theme.raisedControlFill
                                                            : "transparent"
                                    border.width: 1
                                    border.color: segment.visualFocus
                                                  ? Theme.settingsAccent
                                                  : Theme.current.hairline(0.07)
                                }
                                contentItem: Item {
                                    Icon {
                                        anchors.centerIn: parent
                                        name: segment.model.symbol
                                        size: 11
                                        color: segment.selected ? Theme.primaryText
                                                                : Theme.secondaryText
                                    }
                                }
                            }
                        }
                    }
                }
            }
            // Language and chat position: shown, fixed, with the reason.
            Repeater {
                model: card.viewModel.fixedPreferences
                delegate: Item {
                    id: preference
                    required property var model
                    width: card.width
                    height: 32
                    Text {
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: preference.model.title
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(13, "regular")
                        color: Theme.primaryText
                    }
                    Rectangle {
                        id: chip
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        width: chipRow.implicitWidth + 16
                        height: 24
                        radius: 7
                        opacity: 0.52
                        color: Theme.raisedControlFill
                        border.width: 1
                        border.color: Theme.current.hairline(0.1)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: preference.model.accessibleName
                        ToolTip.visible: chipHover.hovered
                        ToolTip.delay: 600
                        ToolTip.text: preference.model.unavailable
                        HoverHandler { id: chipHover }
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: 5
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: preference.model.value
                                textFormat: Text.PlainText
                                font: Theme.roundedFont(12, "regular")
                                color: Theme.primaryText
                            }
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "chevron.down"
                                size: 9
                                color: Theme.secondaryText
                            }
                        }
                    }
                }
            }
        }
        Divider {}
        Column {
            topPadding: 4
            bottomPadding: 4
            MenuRow {
                width: card.width
                objectName: "account-menu-signOut"
                text: qsTr("Sign Out")
                symbol: "rectangle.portrait.and.arrow.right"
                onClicked: card.viewModel.activate("signOut")
            }
        }
        Divider {}
        Column {
            topPadding: 4
            bottomPadding: 4
            MenuRow {
                width: card.width
                objectName: "account-menu-update"
                text: card.viewModel.updateTitle
                symbol: card.viewModel.updateSymbol
                onClicked: card.viewModel.activate("update")
            }
        }
    }
}
