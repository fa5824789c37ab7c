import QtQuick
import QtQuick.Controls
import Velnor
import "../design"
import "../conversation"

// The files tab of the detail column: the title, the search field and Attach over the table of
// files (built lazily), with the selected file's detail panel beside it. Each time the tab is
// built it starts afresh with no query and the first row selected.
//
//   FilesTabView { anchors.fill: parent; viewModel: canvas.files }
Item {
    id: tab

    required property FilesTabViewModel viewModel
    readonly property real panelSpace: viewModel.hasDetail ? 300 + 22 + 28 : 0
    // The type, owner and date columns are fixed; the table hugs the leading edge and never
    // grows beyond 760 points.
    readonly property real ownerColumn: 140
    readonly property real dateColumn: 100
    readonly property real tableWidth: Math.max(320, Math.min(760, width - panelSpace - 40))

    objectName: "files-tab"
    Component.onCompleted: viewModel.appear()
    Component.onDestruction: viewModel.disappear()

    Timer {
        objectName: "files-cache-fill"
        interval: 120
        running: true
        onTriggered: table.cacheBuffer = 320
    }

    // The picker, made at the first Attach. One that cannot be made is said to the user, never
    // opened.
    Loader {
        id: picker
        active: false
        function open() {
            const problem = Pickers.problem("FileDialog")
            if (problem.length > 0) {
                tab.viewModel.pickerFailed(problem)
                return
            }
            if (!active)
                setSource("FilesAttachPicker.qml", { viewModel: tab.viewModel })
            active = true
            if (status !== Loader.Ready || item === null) {
                tab.viewModel.pickerFailed("FilesAttachPicker.qml did not load")
                return
            }
            item.open()
        }
    }

    // The scroll view takes all the width the panel leaves; the table in it hugs its leading
    // edge, 40 points in.
    ListView {
        id: table

        objectName: "files-table"
        width: tab.width - tab.panelSpace
        height: parent.height
        leftMargin: 40
        flickableDirection: Flickable.VerticalFlick
        topMargin: 36
        bottomMargin: 36
        clip: false
        boundsBehavior: Flickable.StopAtBounds
        // Only the rows on screen are made for the first frame; those the list keeps ready
        // below them (its usual 320 points) follow once it is drawn.
        cacheBuffer: 0
        model: tab.viewModel.rows
        // The selection is the view model's. A current row of the list's own would take the
        // keyboard from the search field whenever the rows come back after a filter.
        currentIndex: -1

        header: Column {
            width: tab.tableWidth
            spacing: 24
            bottomPadding: 0

            Text {
                objectName: "files-title"
                text: qsTr("Files")
                textFormat: Text.PlainText
                font: Theme.roundedFont(30, "semibold")
                color: Theme.primaryText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item {
                width: parent.width
                height: 40
                SearchField {
                    objectName: "files-search"
                    width: 320
                    height: 40
                    anchors.verticalCenter: parent.verticalCenter
                    prompt: qsTr("Search files")
                    clearName: qsTr("Clear file search")
                    cornerRadius: 12
                    sidePadding: 14
                    plainStyled: true
                    text: tab.viewModel.query
                    onEdited: (text) => tab.viewModel.query = text
                }
                HoverScaleButton {
                    objectName: "files-attach"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    height: 40
                    width: attachLabel.implicitWidth + 36
                    cornerRadius: 20
                    accessibleName: qsTr("Attach files")
                    Accessible.description: tab.viewModel.attachHelp
                    // Gone once pressed, also once the picker it opened has closed again.
                    ToolTip.visible: showsHoverTip
                    ToolTip.text: tab.viewModel.attachHelp
                    ToolTip.delay: 600
                    onClicked: picker.open()
                    contentItem: Item {
                        Rectangle {
                            anchors.fill: parent
                            radius: Theme.capsuleRadius(height)
                            color: Theme.current.frost(0.94)
                            border.width: 1
                            border.color: Theme.current.hairline(0.07)
                        }
                        Row {
                            id: attachLabel
                            anchors.centerIn: parent
                            spacing: 7
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "paperclip"
                                size: 14
                                color: Theme.primaryText
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTr("Attach")
                                font: Theme.roundedFont(13, "medium")
                                color: Theme.primaryText
                            }
                        }
                    }
                }
            }
            Column {
                width: parent.width
                Row {
                    x: 14
                    width: parent.width - 28
                    height: 26
                    Row {
                        width: parent.width - 120 - tab.ownerColumn - tab.dateColumn - 28
                        spacing: 5
                        Text {
                            text: qsTr("Name")
                            font: Theme.font("caption")
                            color: Theme.secondaryText
                        }
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "chevron.up"
                            size: 8
                            color: Theme.secondaryText
                        }
                    }
                    Text { width: 120; text: qsTr("Type"); font: Theme.font("caption"); color: Theme.secondaryText }
                    Text { width: tab.ownerColumn; text: qsTr("Owner"); font: Theme.font("caption"); color: Theme.secondaryText }
                    Text { width: tab.dateColumn; text: qsTr("Updated"); font: Theme.font("caption"); color: Theme.secondaryText }
                }
                Item {
                    visible: tab.viewModel.showsNotice
                    width: parent.width
                    height: visible ? notice.implicitHeight + 36 : 0
                    TruthStateNotice {
                        id: notice
                        objectName: "files-notice"
                        x: 14
                        y: 18
                        width: parent.width - 28
                        notice: tab.viewModel.notice
                    }
                }
            }
        }

        delegate: FileListRow {
            required property var model

            width: tab.tableWidth
            name: model.name
            kindLabel: model.kindLabel
            ownerName: model.ownerName
            ownerAvatar: model.ownerAvatar
            dateLabel: model.dateLabel
            symbol: model.symbol
            thumbnailSource: model.thumbnailSource
            isSelected: model.isSelected
            showsDivider: model.showsDivider
            onSelected: tab.viewModel.select(model.itemID)
        }
    }

    FileDetailPanel {
        id: panel
        objectName: "files-detail"
        // At the trailing edge, 28 points in.
        x: tab.width - 28 - width
        y: 36
        width: 300
        viewModel: tab.viewModel
        visible: opacity > 0
        opacity: tab.viewModel.hasDetail ? 1 : 0
        // A fade, which reduced motion leaves as it is.
        Behavior on opacity { NumberAnimation { duration: 160 } }
    }
}
