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
    // One container per section (its heading row has no "/" in its key), holding its state
    // line and, below, the rows keyed under it: connector rows, the next step, when it was
    // checked.
    Repeater {
        model: authorizations.viewModel.authorizations
        delegate: Column {
            id: section
            required property string rowId
            required property int form
            required property string kind
            required property string title
            required property string value
            required property string detail
            required property string hint
            required property string accessibleName

            objectName: "agent-passport-section"
            visible: rowId.indexOf("/") < 0
            width: parent ? parent.width : 0
            spacing: 8
            Accessible.role: Accessible.Grouping
            Accessible.name: accessibleName

            Text {
                objectName: "agent-passport-section-heading"
                width: parent.width
                text: section.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.font("bodyMedium")
                color: authorizations.ink
            }
            // A section that is not a list: its truth-state notice, with the reference
            // to quote when there is one.
            Loader {
                objectName: "agent-passport-section-notice"
                active: section.form === PassportRowForm.Notice
                visible: active
                width: parent.width
                sourceComponent: TruthStateNotice {
                    width: parent ? parent.width : 0
                    notice: authorizations.viewModel.sectionNotice(section.kind, section.value,
                                                                   section.detail, section.hint)
                    titleInk: authorizations.ink
                    messageInk: authorizations.inkSecondary
                    referenceInk: authorizations.inkTertiary
                }
            }
            Loader {
                objectName: "agent-passport-section-loading"
                active: section.form === PassportRowForm.Loading
                visible: active
                width: parent.width
                sourceComponent: TruthStateLoadingRow {
                    row: authorizations.viewModel.sectionLoading(section.title)
                    ink: authorizations.inkSecondary
                }
            }
            Text {
                visible: section.form === PassportRowForm.Listed
                width: parent.width
                text: section.detail
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.font("caption")
                color: authorizations.inkSecondary
            }
            Repeater {
                model: section.visible ? authorizations.viewModel.authorizations : null
                delegate: Column {
                    id: item
                    required property string rowId
                    required property int form
                    required property string title
                    required property string value
                    required property string detail
                    required property string accessibleName

                    objectName: form === PassportRowForm.ConnectorRow ? "agent-passport-connector"
                                                                       : ""
                    visible: rowId.startsWith(section.rowId + "/")
                    width: parent ? parent.width : 0
                    spacing: 2
                    Accessible.role: Accessible.StaticText
                    Accessible.name: accessibleName

                    // A connector row's title.
                    Text {
                        visible: item.form === PassportRowForm.ConnectorRow
                        width: parent.width
                        text: item.title
                        textFormat: Text.PlainText
                        Accessible.ignored: true
                        wrapMode: Text.Wrap
                        font: Theme.roundedFont(14, "regular")
                        color: authorizations.ink
                    }
                    // A connector row's detail, or the next step after a list.
                    Text {
                        visible: item.form === PassportRowForm.ConnectorRow
                                 || item.form === PassportRowForm.Listed
                        width: parent.width
                        text: item.detail
                        textFormat: Text.PlainText
                        Accessible.ignored: true
                        wrapMode: Text.Wrap
                        font: Theme.font("caption")
                        color: authorizations.inkSecondary
                    }
                    // A connector row's status.
                    Text {
                        visible: item.form === PassportRowForm.ConnectorRow && item.value.length > 0
                        text: item.value
                        textFormat: Text.PlainText
                        Accessible.ignored: true
                        font: Theme.font("label")
                        color: authorizations.inkSecondary
                    }
                    // When the section was last checked.
                    Text {
                        objectName: "agent-passport-checked"
                        visible: item.form === PassportRowForm.Checked
                        text: item.title
                        textFormat: Text.PlainText
                        Accessible.ignored: true
                        font: Theme.font("label")
                        color: authorizations.inkTertiary
                    }
                }
            }
        }
    }
}
