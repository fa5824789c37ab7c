import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velnor
import "../design"

// The calendar tab of the detail column: a header (the period, its chevrons, Today, the Month and
// Week switch and New event) over the month grid or the week, with the side panel beside them,
// and the new-event sheet. Each time the tab is built it starts again on the current month.
//
//   CalendarTabView { anchors.fill: parent; viewModel: canvas.calendar }
Item {
    id: tab

    required property CalendarTabViewModel viewModel

    // Set once the view model has started again on the current month: the grid and the side
    // panel are made after that, so they are built once, for what they show.
    property bool started: false

    objectName: "calendar-tab"
    Component.onCompleted: {
        viewModel.begin()
        started = true
    }

    Flickable {
        id: scroller

        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 26 + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content

            x: 30 + Math.max(0, (scroller.width - 60 - 1220) / 2)
            y: 26
            width: Math.min(1220, scroller.width - 60)
            spacing: 24

            RowLayout {
                width: parent.width
                spacing: 12

                IconButton {
                    objectName: "calendar-previous"
                    raised: true
                    fillColor: Theme.current.frost(0.85)
                    contentColor: Theme.secondaryText
                    symbol: "chevron.left"
                    symbolSize: 11
                    namesOnHover: false
                    accessibleName: tab.viewModel.previousLabel
                    onClicked: tab.viewModel.previous()
                }
                Text {
                    objectName: "calendar-period-title"
                    Layout.minimumWidth: 150
                    text: tab.viewModel.periodTitle
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(20, "semibold")
                    color: Theme.primaryText
                    // Heard as the text it is (Qt 6.4 exposes a Text only when given a role).
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                IconButton {
                    objectName: "calendar-next"
                    raised: true
                    fillColor: Theme.current.frost(0.85)
                    contentColor: Theme.secondaryText
                    symbol: "chevron.right"
                    symbolSize: 11
                    namesOnHover: false
                    accessibleName: tab.viewModel.nextLabel
                    onClicked: tab.viewModel.next()
                }
                SecondaryButton {
                    objectName: "calendar-today"
                    Layout.leftMargin: 10
                    leftPadding: 16
                    rightPadding: 16
                    fillColor: Theme.current.frost(0.85)
                    // The same hairline under increased contrast too.
                    rimColor: Theme.current.hairline(0.07)
                    text: qsTr("Today")
                    hoverTint: false
                    onClicked: tab.viewModel.today()
                }
                Item {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 12
                }
                MonthWeekSwitch {
                    objectName: "calendar-mode"
                    weekMode: tab.viewModel.weekMode
                    onChosen: (week) => tab.viewModel.setWeekMode(week)
                }
                PrimaryButton {
                    objectName: "calendar-new-event"
                    Layout.leftMargin: 6
                    implicitHeight: 36
                    // The same near-black in both appearances.
                    fillColor: Qt.rgba(0.19, 0.18, 0.19, 1)
                    text: qsTr("New event")
                    onClicked: tab.viewModel.newEvent()
                }
            }

            Row {
                width: parent.width
                spacing: 30

                Loader {
                    width: parent.width - 30 - 248
                    visible: active
                    active: tab.started && !tab.viewModel.weekMode
                    sourceComponent: CalendarMonthGrid { viewModel: tab.viewModel }
                }
                // The week's file is read at the first visit to the week, not with the tab.
                Loader {
                    width: parent.width - 30 - 248
                    visible: active
                    active: tab.started && tab.viewModel.weekMode
                    Component.onCompleted: setSource("CalendarWeekView.qml", { viewModel: tab.viewModel })
                }
                Loader {
                    width: 248
                    active: tab.started
                    sourceComponent: CalendarSidePanel { viewModel: tab.viewModel }
                }
            }
        }
    }

    // The sheet is built the first time it opens and kept from then on: its day picker and four
    // wheels would otherwise cost every first frame of the tab, and its file (with the fields and
    // pickers it uses) is read only then.
    Loader {
        id: sheetLoader

        function make() {
            if (source.toString().length === 0)
                setSource("NewEventSheet.qml", { viewModel: tab.viewModel })
        }

        Component.onCompleted: if (tab.viewModel.sheetOpen) make()
        Connections {
            target: tab.viewModel
            function onSheetChanged() {
                if (tab.viewModel.sheetOpen)
                    sheetLoader.make()
            }
        }
    }
}
