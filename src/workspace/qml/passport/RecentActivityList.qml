// The Overview tab of the passport: the agent's most recent runs, each with its channel, its time
// and duration and its outcome, or the notice that says why the runs cannot be listed.
//
//   RecentActivityList { viewModel: page.viewModel; ink: page.ink; inkSecondary: page.inkSecondary; inkTertiary: page.inkTertiary }
import QtQuick
import Velnor
import "../design"
import "../conversation"

Column {
    id: activity

    required property AgentPassportViewModel viewModel
    required property color ink
    required property color inkSecondary
    required property color inkTertiary

    objectName: "agent-passport-recent-activity"
    spacing: 0

    Text {
        bottomPadding: 6
        text: qsTr("Recent activity")
        textFormat: Text.PlainText
        font: Theme.roundedFont(15, "semibold")
        color: activity.ink
    }
    // A feed that cannot be listed says why, as a truth-state notice that announces
    // itself; made only then, so it is heard only then.
    Loader {
        objectName: "agent-passport-activity-notice"
        active: activity.viewModel.activityNoticeTitle.length > 0
        visible: active
        width: parent.width
        sourceComponent: TruthStateNotice {
            width: parent ? parent.width : 0
            notice: activity.viewModel.activityNotice
            // The page is white in both appearances: its own inks.
            titleInk: activity.ink
            messageInk: activity.inkSecondary
            referenceInk: activity.inkTertiary
        }
    }
    Text {
        visible: activity.viewModel.activityEmpty
        topPadding: 12
        bottomPadding: 12
        text: qsTr("No activity yet.")
        textFormat: Text.PlainText
        font: Theme.roundedFont(13, "regular")
        color: activity.inkTertiary
    }
    Repeater {
        model: activity.viewModel.activity
        delegate: Item {
            id: run

            required property string kind
            required property string title
            required property string detail
            required property string trailing
            required property string icon
            required property string accessibleName

            objectName: "agent-passport-run-" + kind
            width: parent ? parent.width : 0
            implicitHeight: Math.max(18, texts.implicitHeight, pill.height) + 18
            height: implicitHeight
            Accessible.role: Accessible.StaticText
            Accessible.name: accessibleName

            Icon {
                id: statusIcon
                objectName: "agent-passport-run-icon"
                anchors.verticalCenter: parent.verticalCenter
                name: run.icon
                size: 18
                // A finished run and a failed one each keep their own colour.
                color: run.kind === "completed" ? Qt.rgba(0.20, 0.72, 0.42, 1)
                       : run.kind === "failed" ? Qt.rgba(0.80, 0.28, 0.28, 1)
                       : activity.inkTertiary
                Accessible.ignored: true
            }
            Column {
                id: texts
                anchors.left: statusIcon.right
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                // At least 8 points before the pill: a long channel name is cut short.
                width: Math.max(0, run.width - statusIcon.width - 12 - 8 - pill.width)
                spacing: 2
                Text {
                    objectName: "agent-passport-run-channel"
                    width: parent.width
                    text: run.title
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font: Theme.roundedFont(14, "semibold")
                    color: activity.ink
                    Accessible.ignored: true
                }
                Text {
                    width: parent.width
                    text: run.detail
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font: Theme.roundedFont(12, "regular")
                    color: activity.inkTertiary
                    Accessible.ignored: true
                }
            }
            RunStatusPill {
                id: pill
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                status: run.kind
                label: run.trailing
                neutralInk: activity.inkSecondary
            }
        }
    }
}
