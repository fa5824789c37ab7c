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
    readonly property color dividerColor: Theme.dark ? Qt.rgba(1, 1, 1, 0.112)
                                                     : Qt.rgba(0, 0, 0, 0.07)

    objectName: "account-menu-card"
    implicitWidth: 252
    implicitHeight: body.implicitHeight
    width: 252
    color: Theme.detailPanelFill
    Accessible.role: Accessible.PopupMenu
    Accessible.name: qsTr("Account menu")

    // A menu row: symbol, title, and a trailing value or the external-link glyph.
    component MenuRow: AbstractButton {
        id: row

        property string symbol
        property string trailingValue
        property bool external: false
        property string unavailable
        property string toolTipText: unavailable.length > 0 ? unavailable : text
        property string accessibleName: text

        width: card.width
        height: 30
        enabled: unavailable.length === 0
        opacity: enabled ? 1 : 0.52
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.MenuItem
        Accessible.name: accessibleName
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        ToolTip.visible: hoverArea.hovered
        ToolTip.delay: 600
        ToolTip.text: toolTipText

        // Hover is followed on disabled rows too, so their reason shows as a tooltip.
        HoverHandler { id: hoverArea }

        background: Rectangle {
            color: row.enabled && (row.hovered || row.visualFocus)
                   ? (Theme.dark ? Qt.rgba(1, 1, 1, 0.056) : Qt.rgba(0, 0, 0, 0.035))
                   : "transparent"
        }
        contentItem: Item {
            Item {
                id: symbolFrame
                x: 14
                width: 22
                height: parent.height
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: row.symbol
                    size: 13
                    color: Theme.secondaryText
                }
            }
            Text {
                anchors.left: symbolFrame.right
                anchors.right: trailing.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                text: row.text
                textFormat: Text.PlainText
                font: Theme.roundedFont(13, "regular")
                color: Theme.primaryText
            }
            Item {
                id: trailing
                anchors.right: parent.right
                anchors.rightMargin: 14
                height: parent.height
                width: row.trailingValue.length > 0 ? value.implicitWidth
                                                    : row.external ? 11 : 0
                Text {
                    id: value
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.right
                    visible: row.trailingValue.length > 0
                    text: row.trailingValue
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(13, "regular")
                    color: Theme.secondaryText
                }
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.right
                    visible: row.trailingValue.length === 0 && row.external
                    name: "arrow.up.forward.square"
                    size: 11
                    color: Theme.tertiaryText
                }
            }
        }
    }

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
                    required property var modelData
                    objectName: "account-menu-" + modelData.id
                    text: modelData.title
                    symbol: modelData.symbol
                    external: modelData.external
                    trailingValue: modelData.trailingValue
                    unavailable: modelData.unavailable
                    accessibleName: modelData.accessibleName
                    onClicked: card.viewModel.activate(modelData.id)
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
                    color: Theme.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.05)
                    Accessible.role: Accessible.Grouping
                    Accessible.name: qsTr("Theme")

                    Row {
                        x: 2
                        y: 2
                        Repeater {
                            model: Theme.appearance ? Theme.appearance.modes : []
                            delegate: AbstractButton {
                                id: segment
                                required property var modelData
                                readonly property bool selected:
                                    Theme.appearance.mode === modelData.value
                                objectName: "theme-" + modelData.value
                                width: 26
                                height: 20
                                focusPolicy: Qt.StrongFocus
                                hoverEnabled: true
                                checkable: false
                                Accessible.role: Accessible.Button
                                Accessible.name: card.viewModel.themeSegmentName(modelData.label)
                                Accessible.checked: selected
                                ToolTip.visible: hovered
                                ToolTip.delay: 600
                                ToolTip.text: card.viewModel.themeSegmentToolTip(modelData.label,
                                                                                 selected)
                                Keys.onReturnPressed: clicked()
                                Keys.onEnterPressed: clicked()
                                onClicked: Theme.appearance.mode = modelData.value
                                background: Rectangle {
                                    radius: 10
                                    visible: segment.selected || segment.visualFocus
                                    color: segment.selected ? Theme.raisedControlFill
                                                            : "transparent"
                                    border.width: 1
                                    border.color: segment.visualFocus
                                                  ? Theme.settingsAccent
                                                  : Theme.dark ? Qt.rgba(1, 1, 1, 0.133)
                                                               : Qt.rgba(0, 0, 0, 0.07)
                                }
                                contentItem: Item {
                                    Icon {
                                        anchors.centerIn: parent
                                        name: segment.modelData.symbol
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
                    required property var modelData
                    width: card.width
                    height: 32
                    Text {
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: preference.modelData.title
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
                        border.color: Theme.dark ? Qt.rgba(1, 1, 1, 0.19) : Qt.rgba(0, 0, 0, 0.1)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: preference.modelData.accessibleName
                        ToolTip.visible: chipHover.hovered
                        ToolTip.delay: 600
                        ToolTip.text: preference.modelData.unavailable
                        HoverHandler { id: chipHover }
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: 5
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: preference.modelData.value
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
                objectName: "account-menu-update"
                text: card.viewModel.updateTitle
                symbol: card.viewModel.updateSymbol
                onClicked: card.viewModel.activate("update")
            }
        }
    }
}
