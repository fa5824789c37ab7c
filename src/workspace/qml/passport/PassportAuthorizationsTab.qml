// The Auths tab of the passport: which connector authorizations the agent needs, which are
// granted and which are still needed, and a section's notice where it cannot be listed.
//
//   PassportAuthorizationsTab { viewModel: page.viewModel; ink: page.ink; inkSecondary: page.inkSecondary; inkTertiary: page.inkTertiary }
import QtQuick
import Velnor
import "../conversation"

Column {
    id: authorizations

    required property AgentPassportViewModel viewModel
    required property color ink
    required property color inkSecondary
    required property color inkTertiary

    objectName: "agent-passport-authorizations"
    spacing: 16
    topPadding: 2

    Column {
        width: parent.width
        spacing: 4
        Accessible.role: Accessible.StaticText
        Accessible.name: authorizations.viewModel.authorizationsHeading + ". "
                         + authorizations.viewModel.authorizationsExplanation

        Text {
            text: authorizations.viewModel.authorizationsHeading
            textFormat: Text.PlainText
            font: Theme.font("cardTitle")
            color: authorizations.ink
        }
        Text {
            width: parent.width
            text: authorizations.viewModel.authorizationsExplanation
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.font("caption")
            color: authorizations.inkSecondary
        }
    }
    Repeater {
        model: authorizations.viewModel.authorizations
        delegate: Column {
            required property int form
            required property string kind
            required property string title
            required property string value
            required property string detail
            required property string hint
            required property string accessibleName

            width: parent ? parent.width : 0
            spacing: 4
            Accessible.role: Accessible.Grouping
            Accessible.name: accessibleName

            // A section's heading, or a connector row's title.
            Text {
                visible: form !== PassportRowForm.Checked && title.length > 0
                width: parent.width
                text: title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: form === PassportRowForm.ConnectorRow ? Theme.roundedFont(14, "regular")
                                                            : Theme.font("bodyMedium")
                color: authorizations.ink
            }
            // A section that is not a list: its truth-state notice, with the reference
            // to quote when there is one.
            Loader {
                objectName: "agent-passport-section-notice"
                active: form === PassportRowForm.Notice
                visible: active
                width: parent.width
                sourceComponent: TruthStateNotice {
                    width: parent ? parent.width : 0
                    notice: authorizations.viewModel.sectionNotice(kind, value, detail, hint)
                    titleInk: authorizations.ink
                    messageInk: authorizations.inkSecondary
                    referenceInk: authorizations.inkTertiary
                }
            }
            Loader {
                objectName: "agent-passport-section-loading"
                active: form === PassportRowForm.Loading
                visible: active
                width: parent.width
                sourceComponent: TruthStateLoadingRow {
                    row: authorizations.viewModel.sectionLoading(title)
                    ink: authorizations.inkSecondary
                }
            }
            Text {
                visible: form === PassportRowForm.Listed || form === PassportRowForm.ConnectorRow
                width: parent.width
                text: detail
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.font("caption")
                color: authorizations.inkSecondary
            }
            // A connector row's status.
            Text {
                visible: form === PassportRowForm.ConnectorRow && value.length > 0
                text: value
                textFormat: Text.PlainText
                font: Theme.font("label")
                color: authorizations.inkSecondary
            }
            // When the section was last checked.
            Text {
                objectName: "agent-passport-checked"
                visible: form === PassportRowForm.Checked
                text: title
                textFormat: Text.PlainText
                font: Theme.font("label")
                color: authorizations.inkTertiary
            }
        }
    }
}
