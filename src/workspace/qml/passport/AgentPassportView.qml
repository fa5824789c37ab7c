import QtQuick
import QtQuick.Controls
import Velnor
import "../design"
import "../conversation"

// The passport page of the mounted passport agent, in place of the conversation: header with the
// working indicator, readiness chips, figures, the activity heatmap, and four tabs. The page's
// surface is a fixed light card, so its texts take the fixed colours the view model gives.
//
//   AgentPassportView { anchors.fill: parent; viewModel: canvas.passport }
Rectangle {
    id: page

    required property AgentPassportViewModel viewModel
    readonly property color ink: viewModel.surfaceText
    readonly property color inkSecondary: viewModel.surfaceSecondaryText
    readonly property color inkTertiary: viewModel.surfaceTertiaryText
    readonly property real cellSize: 312 / 17

    objectName: "agent-passport"
    radius: 24
    color: viewModel.surfaceFill
    focus: true
    Keys.onEscapePressed: viewModel.close()
    Accessible.role: Accessible.Pane
    Accessible.name: viewModel.name

    // Clicks on the page stay on it.
    MouseArea { anchors.fill: parent }

    // The page's shadow, drawn beneath it.
    SoftShadow {
        objectName: "agent-passport-shadow"
        z: -1
        anchors.fill: parent
        radius: page.radius
        blur: 34
        offsetY: 14
        color: Theme.current.shadowInk(0.12)
    }

    // A passport opened after the launch's delay comes in slowly (ease-in-out), so its arrival
    // can be watched; any other shows at once.
    NumberAnimation {
        id: fadeIn
        target: page
        property: "opacity"
        from: 0
        to: 1
        duration: page.viewModel.fadeInMs
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
    }
    function fadeInIfAsked() {
        if (viewModel.fadeInMs > 0) {
            fadeIn.restart()
        } else {
            // A fade cut short does not dim the next opening.
            fadeIn.stop()
            opacity = 1
        }
    }
    Component.onCompleted: fadeInIfAsked()
    Connections {
        target: page.viewModel
        function onFadeInChanged() { page.fadeInIfAsked() }
    }

    Column {
        id: body

        x: 22
        y: 22
        width: parent.width - 44
        spacing: 0

        // Avatar with the working indicator, then the message and close buttons.
        Item {
            width: body.width
            height: 100

            Item {
                width: 99.84
                height: 99.84

                // The working indicator: shown at once when a run starts, settling away when it
                // ends. The kind it had while the run lasted stays while it settles.
                Item {
                    id: indicator

                    objectName: "agent-passport-working-indicator"
                    property bool glow: false
                    anchors.fill: parent
                    opacity: 0
                    visible: opacity > 0
                    states: State {
                        name: "running"
                        when: page.viewModel.isRunning
                        PropertyChanges { target: indicator; opacity: 1 }
                    }
                    transitions: Transition {
                        from: "running"
                        to: ""
                        NumberAnimation {
                            property: "opacity"
                            duration: Theme.runTerminalSettleMs
                            easing.type: Easing.OutQuad
                        }
                    }
                    Binding {
                        target: indicator
                        property: "glow"
                        value: page.viewModel.showsGlow
                        when: page.viewModel.isRunning
                        restoreMode: Binding.RestoreNone
                    }

                    GlowAura {
                        anchors.centerIn: parent
                        size: 78
                        visible: indicator.glow
                    }
                    Rectangle {
                        objectName: "agent-passport-resting-ring"
                        anchors.centerIn: parent
                        visible: !indicator.glow
                        width: 78 * 1.12
                        height: width
                        radius: Theme.capsuleRadius(width)
                        color: "transparent"
                        border.width: Math.max(78 * 0.07, 1.6)
                        border.color: Theme.current.withOpacity(page.viewModel.tint, 0.85)
                        Accessible.ignored: true
                    }
                }
                MemberAvatar {
                    anchors.centerIn: parent
                    name: page.viewModel.name
                    isAgent: true
                    avatarStyle: page.viewModel.avatarStyle
                    avatarURL: page.viewModel.avatarURL
                    size: 78
                }
            }
            Row {
                anchors.right: parent.right
                spacing: 8

                // Offered, dimmed with its reason, or refused, as the one capability gate says.
                CapabilityGated {
                    id: messageGate
                    gate: page.viewModel.messageGate
                    PlainButton {
                        id: messageButton

                        objectName: "agent-passport-message"
                        width: 28
                        height: 28
                        symbol: "bubble"
                        symbolSize: 12
                        symbolColor: page.inkSecondary
                        enabled: page.viewModel.messageEnabled
                        accessibleName: page.viewModel.messageAccessibleName
                        Accessible.role: messageGate.announcedAsButton ? Accessible.Button
                                                               : Accessible.StaticText
                        Accessible.description: page.viewModel.messageAnnouncement
                                            || messageGate.gate.accessibleHint || ""
                        hoverEnabled: true
                        ToolTip.visible: hovered
                        ToolTip.text: page.viewModel.messageHelp
                        onClicked: page.viewModel.activateMessage()
                        background: Rectangle { radius: 14; color: Theme.current.blackInk(0.05) }
                    }
                }
                PlainButton {
                    objectName: "agent-passport-close"
                    width: 28
                    height: 28
                    symbol: "xmark"
                    symbolSize: 12
                    symbolColor: page.inkSecondary
                    accessibleName: qsTr("Close passport")
                    onClicked: page.viewModel.close()
                    background: Rectangle { radius: 14; color: Theme.current.blackInk(0.05) }
                }
            }
        }
        Item { width: 1; height: 12 }
        Row {
            spacing: 8

            Text {
                objectName: "agent-passport-name"
                text: page.viewModel.name
                textFormat: Text.PlainText
                font: Theme.font("pageTitle")
                color: page.ink
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: badge.implicitWidth + 16
                height: 20
                radius: 10
                color: Theme.agentBadgeFill

                Text {
                    id: badge

                    anchors.centerIn: parent
                    text: qsTr("Agent")
                    textFormat: Text.PlainText
                    font: Theme.font("label")
                    color: Theme.agentBadgeInk
                }
            }
        }
        Item { width: 1; height: 12 }
        Grid {
            objectName: "agent-passport-readiness"
            columns: 2
            spacing: 8
            Accessible.role: Accessible.Grouping
            Accessible.name: qsTr("Readiness")

            Repeater {
                model: page.viewModel.chips
                delegate: Rectangle {
                    required property string title
                    required property string value
                    required property string icon
                    required property string help

                    width: chipRow.implicitWidth + 24
                    height: chipRow.implicitHeight + 16
                    radius: Theme.capsuleRadius(height)
                    color: page.viewModel.surfaceFill
                    border.width: 1
                    border.color: Theme.current.blackInk(0.10)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: title
                    Accessible.description: value
                    HoverHandler { id: chipHover }
                    ToolTip.visible: chipHover.hovered
                    ToolTip.text: help

                    Row {
                        id: chipRow

                        anchors.centerIn: parent
                        spacing: 4

                        Icon { name: icon; size: 11; color: page.inkSecondary }
                        Text {
                            text: title
                            textFormat: Text.PlainText
                            font: Theme.font("label")
                            color: page.ink
                        }
                    }
                }
            }
        }
        Item { width: 1; height: 16 }
        Text {
            objectName: "agent-passport-description"
            width: body.width
            text: page.viewModel.description
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font: Theme.roundedFont(14, "regular")
            color: page.inkSecondary
        }
        Row {
            visible: page.viewModel.departmentLine.length > 0
            spacing: 6
            topPadding: 6

            Icon { name: "person.3"; size: 10; color: page.inkTertiary }
            Text {
                objectName: "agent-passport-department"
                text: page.viewModel.departmentLine
                textFormat: Text.PlainText
                font: Theme.font("caption")
                color: page.inkTertiary
            }
        }
        Item { width: 1; height: 16 }
        Rectangle {
            objectName: "agent-passport-skills-pill"
            width: skillsText.implicitWidth + 24
            height: skillsText.implicitHeight + 16
            radius: Theme.capsuleRadius(height)
            color: page.viewModel.surfaceFill
            border.width: 1
            border.color: Theme.current.blackInk(0.10)

            Text {
                id: skillsText

                anchors.centerIn: parent
                text: page.viewModel.skillsPillText
                textFormat: Text.PlainText
                font: Theme.font("bodyMedium")
                color: page.ink
            }
        }
        Item { width: 1; height: 34 }
        Row {
            objectName: "agent-passport-stats"
            width: body.width
            Accessible.role: Accessible.Grouping

            Repeater {
                model: [
                    { value: page.viewModel.effortValue, title: qsTr("Efforts (hours)") },
                    { value: page.viewModel.tokensValue, title: page.viewModel.tokensTitle },
                    { value: page.viewModel.sessionsValue, title: qsTr("Sessions") }
                ]
                delegate: Column {
                    required property var modelData

                    width: body.width / 3
                    spacing: 3
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.title + ": " + modelData.value

                    Text {
                        text: modelData.value
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(24, "bold")
                        color: page.ink
                    }
                    Text {
                        text: modelData.title
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(13, "regular")
                        color: page.inkTertiary
                    }
                }
            }
        }
        Item { width: 1; height: 20 }
        Grid {
            objectName: "agent-passport-heatmap"
            columns: page.viewModel.gridColumns
            spacing: 3
            Accessible.role: Accessible.Grouping
            Accessible.name: page.viewModel.heatmapLabel

            Repeater {
                model: page.viewModel.gridRows * page.viewModel.gridColumns
                delegate: Rectangle {
                    required property int index

                    width: page.cellSize
                    height: page.cellSize
                    radius: 2.5
                    color: page.viewModel.cellEmpty(index)
                           ? Theme.current.blackInk(0.035)
                           : Theme.current.withOpacity(page.viewModel.tint,
                                                       page.viewModel.cellOpacity(index))
                    Accessible.role: Accessible.StaticText
                    Accessible.name: page.viewModel.cellLabel(index)
                }
            }
        }
        Item { width: 1; height: 12 }
        Rectangle {
            objectName: "agent-passport-tabs"
            width: body.width
            height: 38
            radius: 12
            color: Theme.current.blackInk(0.04)

            Row {
                x: 3
                y: 3
                spacing: 4

                Repeater {
                    model: page.viewModel.tabs
                    delegate: PlainButton {
                        id: tabButton

                        required property string modelData
                        readonly property bool selected: page.viewModel.tab === modelData

                        objectName: "agent-passport-tab-" + modelData
                        width: (body.width - 6 - 12) / 4
                        height: 32
                        padding: 0
                        accessibleName: modelData
                        Accessible.checkable: true
                        Accessible.checked: selected
                        onClicked: page.viewModel.selectTab(modelData)
                        contentItem: Text {
                            text: tabButton.modelData
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font: Theme.roundedFont(14, tabButton.selected ? "semibold" : "regular")
                            color: tabButton.selected ? page.ink : page.inkSecondary
                        }
                        background: Item {
                            // The shadow falls below the tab; only its lower half is drawn,
                            // because the software renderer leaves a one-pixel gap at the top
                            // of a rounded box's corners, through which a shadow would show.
                            Item {
                                visible: tabButton.selected
                                x: -8
                                y: parent.height / 2
                                width: parent.width + 16
                                height: parent.height / 2 + 8
                                clip: true
                                SoftShadow {
                                    objectName: "agent-passport-selected-tab-shadow"
                                    x: 8
                                    y: -parent.y
                                    width: tabButton.width
                                    height: tabButton.height
                                    radius: 9
                                    blur: 4
                                    offsetY: 1
                                    color: Theme.current.shadowInk(0.07)
                                }
                            }
                            Rectangle {
                                anchors.fill: parent
                                radius: 9
                                color: tabButton.selected ? page.viewModel.surfaceFill : "transparent"
                                border.width: tabButton.visualFocus ? 2 : 0
                                border.color: Theme.settingsAccent
                            }
                        }
                    }
                }
            }
        }
        Item { width: 1; height: 14 }
    }

    Flickable {
        id: tabBody

        anchors.top: body.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 22
        anchors.rightMargin: 22
        anchors.bottomMargin: 22
        clip: true
        contentHeight: tabLoader.height
        boundsBehavior: Flickable.StopAtBounds

        Loader {
            id: tabLoader

            width: tabBody.width
            sourceComponent: page.viewModel.tabPage === AgentPassportViewModel.Skills ? skillsTab
                             : page.viewModel.tabPage === AgentPassportViewModel.Auths ? authsTab
                             : page.viewModel.tabPage === AgentPassportViewModel.Memory ? memoryTab
                             : overviewTab
        }
    }

    Component {
        id: overviewTab

        Column {
            objectName: "agent-passport-recent-activity"
            spacing: 0

            Text {
                bottomPadding: 6
                text: qsTr("Recent activity")
                textFormat: Text.PlainText
                font: Theme.roundedFont(15, "semibold")
                color: page.ink
            }
            // A feed that cannot be listed says why, as a truth-state notice that announces
            // itself; made only then, so it is heard only then.
            Loader {
                objectName: "agent-passport-activity-notice"
                active: page.viewModel.activityNoticeTitle.length > 0
                visible: active
                width: parent.width
                sourceComponent: TruthStateNotice {
                    width: parent ? parent.width : 0
                    notice: page.viewModel.activityNotice
                    // The page is white in both appearances: its own inks.
                    titleInk: page.ink
                    messageInk: page.inkSecondary
                    referenceInk: page.inkTertiary
                }
            }
            Text {
                visible: page.viewModel.activityEmpty
                topPadding: 12
                bottomPadding: 12
                text: qsTr("No activity yet.")
                textFormat: Text.PlainText
                font: Theme.roundedFont(13, "regular")
                color: page.inkTertiary
            }
            Repeater {
                model: page.viewModel.activity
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
                               : page.inkTertiary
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
                            color: page.ink
                            Accessible.ignored: true
                        }
                        Text {
                            width: parent.width
                            text: run.detail
                            textFormat: Text.PlainText
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            font: Theme.roundedFont(12, "regular")
                            color: page.inkTertiary
                            Accessible.ignored: true
                        }
                    }
                    RunStatusPill {
                        id: pill
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        status: run.kind
                        label: run.trailing
                        neutralInk: page.inkSecondary
                    }
                }
            }
        }
    }

    // A run's outcome on a 22-point capsule, in the outcome's own ink and fill. The page keeps
    // its white in both appearances, so the neutral fill is the light one.
    component RunStatusPill: Rectangle {
        id: pillRoot

        required property string status
        required property string label
        required property color neutralInk
        readonly property bool completed: status === "completed"
        readonly property bool failed: status === "failed"

        objectName: "agent-passport-run-pill"
        width: word.implicitWidth + 18
        height: 22
        radius: Theme.capsuleRadius(height)
        color: completed ? Qt.rgba(0.90, 0.97, 0.92, 1)
               : failed ? Qt.rgba(0.99, 0.92, 0.92, 1)
               : Theme.current.blackInk(0.05)
        Accessible.ignored: true

        Text {
            id: word
            objectName: "agent-passport-run-status"
            anchors.centerIn: parent
            text: pillRoot.label
            textFormat: Text.PlainText
            font: Theme.roundedFont(12, "medium")
            color: pillRoot.completed ? Qt.rgba(0.20, 0.60, 0.36, 1)
                   : pillRoot.failed ? Qt.rgba(0.74, 0.24, 0.24, 1)
                   : pillRoot.neutralInk
        }
    }

    Component {
        id: skillsTab

        Column {
            objectName: "agent-passport-skills"
            spacing: 8
            topPadding: 2

            Text {
                bottomPadding: 0
                text: qsTr("Skills")
                textFormat: Text.PlainText
                font: Theme.roundedFont(15, "semibold")
                color: page.ink
            }
            Text {
                visible: page.viewModel.skills.count === 0
                topPadding: 12
                bottomPadding: 12
                text: qsTr("No skills listed for this agent.")
                textFormat: Text.PlainText
                font: Theme.roundedFont(13, "regular")
                color: page.inkTertiary
            }
            Repeater {
                model: page.viewModel.skills
                delegate: Item {
                    id: skillRow

                    required property string title
                    required property string trailing
                    required property string icon
                    required property string help
                    required property string hint
                    required property string value
                    required property int form

                    width: parent ? parent.width : 0
                    height: 24

                    // Every row explains itself on hover, also one that is not a button (a
                    // disabled control hears no hover of its own).
                    HoverHandler { id: skillHover }
                    ToolTip.visible: skillHover.hovered && skillRow.help.length > 0
                    ToolTip.text: skillRow.help

                    PlainButton {
                        id: skillButton

                        objectName: "agent-passport-skill"
                        anchors.fill: parent
                        padding: 0
                        // Only a runnable skill is a button; the others explain themselves.
                        enabled: skillRow.form === PassportRowForm.Runnable
                        opacity: skillRow.form === PassportRowForm.Dimmed ? 0.55 : 1
                        accessibleName: skillRow.title
                        Accessible.role: enabled ? Accessible.Button : Accessible.StaticText
                        Accessible.description: skillRow.hint
                        onClicked: page.viewModel.attachSkill(skillRow.value)
                        contentItem: Item {
                            Row {
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 10

                                Rectangle {
                                    width: 24
                                    height: 24
                                    radius: 7
                                    color: Theme.current.withOpacity(Theme.skillGlyph, 0.12)
                                    Icon {
                                        anchors.centerIn: parent
                                        name: skillRow.icon
                                        size: 11
                                        color: Theme.skillGlyph
                                    }
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: skillRow.title
                                    textFormat: Text.PlainText
                                    font: Theme.roundedFont(14, "regular")
                                    color: page.ink
                                }
                            }
                            Text {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: skillRow.trailing
                                textFormat: Text.PlainText
                                font: Theme.font("caption")
                                color: page.inkTertiary
                            }
                        }
                        background: Rectangle {
                            color: "transparent"
                            border.width: skillButton.visualFocus ? 2 : 0
                            border.color: Theme.settingsAccent
                        }
                    }
                }
            }
        }
    }

    Component {
        id: authsTab

        Column {
            objectName: "agent-passport-authorizations"
            spacing: 16
            topPadding: 2

            Column {
                width: parent.width
                spacing: 4
                Accessible.role: Accessible.StaticText
                Accessible.name: page.viewModel.authorizationsHeading + ". "
                                 + page.viewModel.authorizationsExplanation

                Text {
                    text: page.viewModel.authorizationsHeading
                    textFormat: Text.PlainText
                    font: Theme.font("cardTitle")
                    color: page.ink
                }
                Text {
                    width: parent.width
                    text: page.viewModel.authorizationsExplanation
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.font("caption")
                    color: page.inkSecondary
                }
            }
            Repeater {
                model: page.viewModel.authorizations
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
                        color: page.ink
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
                            notice: page.viewModel.sectionNotice(kind, value, detail, hint)
                            titleInk: page.ink
                            messageInk: page.inkSecondary
                            referenceInk: page.inkTertiary
                        }
                    }
                    Loader {
                        objectName: "agent-passport-section-loading"
                        active: form === PassportRowForm.Loading
                        visible: active
                        width: parent.width
                        sourceComponent: TruthStateLoadingRow {
                            row: page.viewModel.sectionLoading(title)
                            ink: page.inkSecondary
                        }
                    }
                    Text {
                        visible: form === PassportRowForm.Listed || form === PassportRowForm.ConnectorRow
                        width: parent.width
                        text: detail
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.font("caption")
                        color: page.inkSecondary
                    }
                    // A connector row's status.
                    Text {
                        visible: form === PassportRowForm.ConnectorRow && value.length > 0
                        text: value
                        textFormat: Text.PlainText
                        font: Theme.font("label")
                        color: page.inkSecondary
                    }
                    // When the section was last checked.
                    Text {
                        objectName: "agent-passport-checked"
                        visible: form === PassportRowForm.Checked
                        text: title
                        textFormat: Text.PlainText
                        font: Theme.font("label")
                        color: page.inkTertiary
                    }
                }
            }
        }
    }

    Component {
        id: memoryTab

        Column {
            objectName: "agent-passport-memory"
            spacing: 10
            topPadding: 2

            Repeater {
                model: page.viewModel.memoryLines
                delegate: Row {
                    required property string modelData
                    width: parent ? parent.width : 0
                    spacing: 10

                    Icon { id: bullet; name: "circle.fill"; size: 5; color: page.inkTertiary; y: 6 }
                    Text {
                        width: parent.width - bullet.width - 10
                        wrapMode: Text.Wrap
                        text: modelData
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(14, "regular")
                        color: page.ink
                    }
                }
            }
            // Nothing remembered here: the notice says why.
            Loader {
                objectName: "agent-passport-memory-notice"
                active: page.viewModel.memoryNoticeTitle.length > 0
                visible: active
                width: parent.width
                sourceComponent: TruthStateNotice {
                    width: parent ? parent.width : 0
                    notice: page.viewModel.memoryNotice
                    titleInk: page.ink
                    messageInk: page.inkSecondary
                    referenceInk: page.inkTertiary
                }
            }
        }
    }
}
