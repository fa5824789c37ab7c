import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// The modal sheet that adds one event: title, day, start and end, and a tint. Create needs a
// title besides white space; Return creates (once, whichever of the field and the sheet hears
// it), Escape cancels. The day picker moves by arrow keys (a day, a week) and Page Up/Down (a
// month); the hour and minute wheels turn by the mouse wheel, a click above or below the value,
// Up and Down, and a drag.
//
//   NewEventSheet { viewModel: tab.viewModel }
Popup {
    id: sheet

    required property CalendarTabViewModel viewModel
    readonly property NewEventSheetViewModel form: viewModel.sheet

    objectName: "new-event-sheet"
    modal: true
    focus: true
    width: 460
    padding: 26
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.CloseOnEscape
    visible: viewModel.sheetOpen
    onOpened: titleField.focusField()
    // Heard as a dialog named by its heading; the item that carries it is the popup's own.
    Component.onCompleted: {
        contentItem.parent.Accessible.role = Accessible.Dialog
        contentItem.parent.Accessible.name = qsTr("New event")
    }
    onClosed: viewModel.sheetClosed()

    // Opaque in both appearances: a sheet over the calendar shows none of its chips through
    // (the dark panel colour at 0.98 let the light chips show behind the time wheels).
    background: SoftGlassCard {
        radius: 16
        fillOpacity: 1
        shadowOpacity: 0.14
    }

    component FieldLabel: Text {
        textFormat: Text.PlainText
        font: Theme.roundedFont(13, "semibold")
        color: Theme.primaryText
    }

    // One clock wheel: the value with its neighbours above and below. The mouse wheel, a click
    // on a neighbour, Up and Down, and a vertical drag turn it; a press gives it the keyboard, so
    // the arrow keys never reach the date grid behind it.
    component ClockWheel: FocusScope {
        id: wheel

        required property int which
        required property int count
        property string accessibleName
        readonly property int value: which === NewEventSheetViewModel.StartHour ? sheet.form.startHour
                                     : which === NewEventSheetViewModel.StartMinute ? sheet.form.startMinute
                                     : which === NewEventSheetViewModel.EndHour ? sheet.form.endHour
                                     : sheet.form.endMinute
        readonly property real rowHeight: height / 3
        property real dragCarry: 0

        function two(n) { return n < 10 ? "0" + n : String(n) }
        function turn(steps) {
            if (steps !== 0)
                sheet.form.turn(which, steps)
        }

        width: 44
        height: 96
        activeFocusOnTab: true
        Accessible.role: Accessible.SpinBox
        Accessible.name: accessibleName
        Accessible.description: two(value)
        Keys.onUpPressed: turn(-1)
        Keys.onDownPressed: turn(1)
        Keys.onPressed: (event) => {
            // Left, Right, Page Up and Page Down stay with the wheel too.
            if (event.key === Qt.Key_PageUp) {
                turn(-10)
                event.accepted = true
            } else if (event.key === Qt.Key_PageDown) {
                turn(10)
                event.accepted = true
            } else if (event.key === Qt.Key_Left || event.key === Qt.Key_Right) {
                event.accepted = true
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: 8
            color: Theme.current.wash(0.035)
        }
        Repeater {
            model: [-1, 0, 1]
            Text {
                required property int modelData
                y: (modelData + 1) * wheel.rowHeight
                width: wheel.width
                height: wheel.rowHeight
                text: wheel.two((wheel.value + modelData + wheel.count) % wheel.count)
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font: Theme.roundedFont(15, modelData === 0 ? "semibold" : "regular")
                color: modelData === 0 ? Theme.primaryText : Theme.tertiaryText
                opacity: modelData === 0 ? 1 : 0.6
                Accessible.ignored: true
            }
        }
        WheelHandler {
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            property real carry: 0
            onWheel: (event) => {
                carry += event.angleDelta.y
                const notches = Math.trunc(carry / 120)
                carry -= notches * 120
                // Rolling up shows the values above: earlier ones.
                wheel.turn(-notches)
            }
        }
        TapHandler {
            onTapped: (point) => {
                wheel.forceActiveFocus(Qt.MouseFocusReason)
                if (point.position.y < wheel.rowHeight)
                    wheel.turn(-1)
                else if (point.position.y >= 2 * wheel.rowHeight)
                    wheel.turn(1)
            }
        }
        DragHandler {
            target: null
            xAxis.enabled: false
            onActiveChanged: {
                wheel.dragCarry = 0
                if (active)
                    wheel.forceActiveFocus(Qt.MouseFocusReason)
            }
            onTranslationChanged: {
                // Dragging up brings the later values into the middle, a row at a time.
                const rows = Math.trunc((-translation.y - wheel.dragCarry) / wheel.rowHeight)
                if (rows !== 0) {
                    wheel.dragCarry += rows * wheel.rowHeight
                    wheel.turn(rows)
                }
            }
        }
        FocusRing {
            shown: wheel.activeFocus
            radius: 8
        }
    }

    contentItem: FocusScope {
        implicitHeight: fields.implicitHeight
        // Return anywhere in the sheet that a control does not take for itself creates.
        Keys.onReturnPressed: sheet.form.create()
        Keys.onEnterPressed: sheet.form.create()

        Column {
            id: fields
            width: parent.width
            spacing: 20

            Text {
                text: qsTr("New event")
                textFormat: Text.PlainText
                font: Theme.roundedFont(22, "semibold")
                color: Theme.primaryText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Column {
                width: parent.width
                spacing: 6
                FieldLabel { text: qsTr("Title") }
                InputField {
                    id: titleField
                    objectName: "new-event-title"
                    width: parent.width
                    text: sheet.form.title
                    prompt: qsTr("What's the event?")
                    textFont: Theme.roundedFont(15, "regular")
                    onEdited: (text) => sheet.form.setTitle(text)
                    onAccepted: sheet.form.create()
                }
            }

            Column {
                width: parent.width
                spacing: 6
                FieldLabel { text: qsTr("Date") + "  \u00b7  " + sheet.form.dayText }
                Row {
                    spacing: 8
                    IconButton {
                        objectName: "new-event-previous-month"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "chevron.left"
                        symbolSize: 11
                        accessibleName: qsTr("Previous month")
                        namesOnHover: false
                        onClicked: sheet.form.shiftPickerMonth(-1)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 130
                        horizontalAlignment: Text.AlignHCenter
                        text: sheet.form.pickerTitle
                        textFormat: Text.PlainText
                        font: Theme.roundedFont(13, "medium")
                        color: Theme.primaryText
                    }
                    IconButton {
                        objectName: "new-event-next-month"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "chevron.right"
                        symbolSize: 11
                        accessibleName: qsTr("Next month")
                        namesOnHover: false
                        onClicked: sheet.form.shiftPickerMonth(1)
                    }
                }
                FocusScope {
                    id: dayPicker
                    objectName: "new-event-day"
                    width: parent.width
                    height: picker.implicitHeight
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Table
                    Accessible.name: qsTr("Date") + ", " + sheet.form.dayText
                    Keys.onLeftPressed: sheet.form.moveDay(-1)
                    Keys.onRightPressed: sheet.form.moveDay(1)
                    Keys.onUpPressed: sheet.form.moveDay(-7)
                    Keys.onDownPressed: sheet.form.moveDay(7)
                    Keys.onPressed: (event) => {
                        if (event.key === Qt.Key_PageUp) {
                            sheet.form.moveDay(-Math.max(28, sheet.form.dayOfMonth))
                            event.accepted = true
                        } else if (event.key === Qt.Key_PageDown) {
                            sheet.form.moveDay(28)
                            event.accepted = true
                        }
                    }

                    MonthGrid {
                        id: picker
                        // The picker around it is the stop, heard by its name and date: the
                        // grid was a stop of its own after it, without a name.
                        activeFocusOnTab: false
                        width: parent.width
                        month: sheet.form.pickerMonth
                        year: sheet.form.pickerYear
                        // Weeks run Sunday to Saturday here as everywhere in the calendar.
                        locale: Qt.locale("en_US")
                        spacing: 0
                        delegate: Item {
                            id: day
                            required property int index
                            required property var model
                            readonly property bool picked: model.day === sheet.form.dayOfMonth
                                                           && model.month === sheet.form.dayMonth
                                                           && model.year === sheet.form.dayYear
                            implicitWidth: 40
                            implicitHeight: 26
                            Rectangle {
                                anchors.centerIn: parent
                                width: 26
                                height: 26
                                radius: 13
                                color: day.picked ? Theme.accentFill : "transparent"
                            }
                            Text {
                                anchors.centerIn: parent
                                text: day.model.day
                                textFormat: Text.PlainText
                                font: Theme.roundedFont(12, day.picked ? "semibold" : "regular")
                                color: day.picked ? Theme.accentForeground
                                                  : day.model.month === picker.month ? Theme.primaryText
                                                                                     : Theme.tertiaryText
                            }
                            TapHandler {
                                onTapped: {
                                    sheet.form.pickDay(day.model.year, day.model.month, day.model.day)
                                    dayPicker.forceActiveFocus()
                                }
                            }
                        }
                    }
                    FocusRing {
                        shown: dayPicker.activeFocus
                        radius: 8
                    }
                }
            }

            Column {
                width: parent.width
                spacing: 8
                Row {
                    spacing: 16
                    Column {
                        spacing: 6
                        FieldLabel { text: qsTr("Starts") }
                        Row {
                            spacing: 4
                            ClockWheel {
                                objectName: "new-event-start-hour"
                                which: NewEventSheetViewModel.StartHour
                                count: 24
                                accessibleName: qsTr("Start hour")
                            }
                            ClockWheel {
                                objectName: "new-event-start-minute"
                                which: NewEventSheetViewModel.StartMinute
                                count: 60
                                accessibleName: qsTr("Start minute")
                            }
                        }
                    }
                    Column {
                        spacing: 6
                        FieldLabel { text: qsTr("Ends") }
                        Row {
                            spacing: 4
                            ClockWheel {
                                objectName: "new-event-end-hour"
                                which: NewEventSheetViewModel.EndHour
                                count: 24
                                accessibleName: qsTr("End hour")
                            }
                            ClockWheel {
                                objectName: "new-event-end-minute"
                                which: NewEventSheetViewModel.EndMinute
                                count: 60
                                accessibleName: qsTr("End minute")
                            }
                        }
                    }
                }
            }

            Column {
                spacing: 8
                FieldLabel { text: qsTr("Color") }
                Row {
                    spacing: 10
                    Repeater {
                        model: sheet.form.tintNames
                        ButtonBase {
                            id: swatch
                            required property int index
                            required property string modelData
                            readonly property bool chosen: index === sheet.form.tintIndex
                            objectName: "new-event-tint:" + modelData
                            width: 24
                            height: 24
                            // Picked by the pointer; for a screen reader one choice of four,
                            // named by its colour, the chosen one checked.
                            focusPolicy: Qt.NoFocus
                            showsFocusRing: false
                            readonly property int accessibleRole: Accessible.RadioButton
                            readonly property bool accessibleChecked: chosen
                            Accessible.role: accessibleRole
                            accessibleName: sheet.form.tintTitles[index]
                            // A click chooses, with no press look; nor is the swatch drawn into
                            // a picture of its own size, which would cut the ring off.
                            pressFeedback: false
                            onClicked: sheet.form.setTintIndex(index)
                            background: Item {
                                Rectangle {
                                    anchors.fill: parent
                                    radius: 12
                                    color: sheet.form.tintDots[swatch.index]
                                }
                                // Drawn over the swatch and 3 points beyond it, taking no room
                                // in the row.
                                Rectangle {
                                    objectName: "new-event-tint-ring"
                                    anchors.fill: parent
                                    anchors.margins: -3
                                    visible: swatch.chosen
                                    radius: 15
                                    color: "transparent"
                                    border.width: 2
                                    border.color: Theme.current.withOpacity(Theme.primaryText, 0.5)
                                }
                            }
                        }
                    }
                }
            }

            Row {
                anchors.right: parent.right
                spacing: 8
                SecondaryButton {
                    objectName: "new-event-cancel"
                    text: qsTr("Cancel")
                    onClicked: sheet.close()
                }
                PrimaryButton {
                    objectName: "new-event-create"
                    text: qsTr("Create")
                    enabled: sheet.form.canCreate
                    onClicked: sheet.form.create()
                }
            }
        }
    }
}
