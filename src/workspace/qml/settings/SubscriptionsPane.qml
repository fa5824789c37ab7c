// The Billing and Subscriptions sections (one pane under two headers): the plan card, or why the
// billing plan is closed, and what every workspace includes today. Informational only.
import QtQuick
import Velnor
import "../design"

Column {
    id: pane

    required property SettingsViewModel viewModel
    readonly property bool planClosed: pane.viewModel.planNotice.title !== undefined

    component PlanFeatureRow: Row {
        id: feature
        property string text
        spacing: 12
        topPadding: 6
        bottomPadding: 6
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "checkmark.circle.fill"
            size: 14
            color: Theme.authorizedGreen
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: feature.text
            textFormat: Text.PlainText
            font: Theme.font("body")
            color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
        }
    }

    spacing: 0

    SettingsCard {
        width: pane.width
        SettingsNotice {
            width: parent.width
            visible: pane.planClosed
            notice: pane.viewModel.planNotice
        }
        Row {
            visible: !pane.planClosed
            spacing: 16
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "creditcard"
                size: 18
                color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    text: qsTr("Plan")
                    textFormat: Text.PlainText
                    font: Theme.font("sectionTitle")
                    color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
                }
                Text {
                    text: qsTr("Your workspace plan and entitlements.")
                    textFormat: Text.PlainText
                    font: Theme.font("caption")
                    color: Theme.dark ? Theme.lightCardSecondaryInk : Theme.secondaryText
                }
            }
        }
    }
    SettingsCard {
        width: pane.width
        Text {
            bottomPadding: 8
            text: qsTr("Included today")
            textFormat: Text.PlainText
            font: Theme.font("cardTitle")
            color: Theme.dark ? Theme.lightCardInk : Theme.primaryText
        }
        PlanFeatureRow { text: "Unlimited channels and members" }
        SettingsDivider { width: parent.width }
        PlanFeatureRow { text: "Google sign-in and workspace sync" }
    }
}
