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

    // Gives the keyboard to the first row that can be used (the menu has just opened). Only a
    // menu opened from the keyboard rings that row; one opened by the pointer does not.
    function focusFirstRow(fromKeyboard) {
        const first = card.nextItemInFocusChain(true)
        let inside = first
        while (inside && inside !== card)
            inside = inside.parent
        if (inside === card)
            first.forceActiveFocus(fromKeyboard === false ? Qt.PopupFocusReason
                                                          : Qt.TabFocusReason)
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
            AccountPreferenceRow {
                width: card.width
                title: "Theme"
                ThemeSegmentedControl { viewModel: card.viewModel }
            }
            // Language and chat position: shown, fixed, with the reason.
            Repeater {
                model: card.viewModel.fixedPreferences
                delegate: AccountPreferenceRow {
                    id: preference
                    required property var model
                    width: card.width
                    title: model.title
                    AccountMenuValueChip {
                        value: preference.model.value
                        unavailable: preference.model.unavailable
                        accessibleName: preference.model.accessibleName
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
                text: "Sign Out"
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
                accessibleName: card.viewModel.updateTitle
                onClicked: card.viewModel.activate("update")
            }
        }
    }
}
