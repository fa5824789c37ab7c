import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

// The modal sheet that adds one event: title, day, start and end, and a tint. Create needs a
// title besides white space; Return creates (once, whichever of the field and the sheet hears
// it), Escape cancels. The day picker moves by arrow keys (a day, a week) and Page Up/Down (a
// month); the hour and minute wheels turn by Up and Down.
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
    // The wheels report their turns once the sheet is open: the indexes they take while they are
    // built are theirs, not the user's.
    onOpened: {
        // Read the seeded times first: turning one wheel reports its pair with the other's old
        // value until that wheel turns too.
        const seeded = [form.startHour, form.startMinute, form.endHour, form.endMinute]
        startHour.positionViewAtIndex(seeded[0], Tumbler.Center)
        startMinute.positionViewAtIndex(seeded[1], Tumbler.Center)
        endHour.positionViewAtIndex(seeded[2], Tumbler.Center)
        endMinute.positionViewAtIndex(seeded[3], Tumbler.Center)
        titleField.focusField()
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

    component ClockWheel: Tumbler {
        id: wheel
        property string accessibleName
        width: 44
        height: 96
        visibleItemCount: 3
        wrap: true
        clip: true
        focusPolicy: Qt.StrongFocus
        Accessible.name: accessibleName
        delegate: Text {
            required property int index
            required property var modelData
            text: modelData < 10 ? "0" + modelData : String(modelData)
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font: Theme.roundedFont(15, index === wheel.currentIndex ? "semibold" : "regular")
            color: index === wheel.currentIndex ? Theme.primaryText : Theme.tertiaryText
            opacity: 1.0 - Math.abs(Tumbler.displacement) / (wheel.visibleItemCount / 2)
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
                Accessible.role: Accessible.Heading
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
                    accessibleName: qsTr("Title")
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

            Row {
                spacing: 16
                Column {
                    spacing: 6
                    FieldLabel { text: qsTr("Starts") }
                    Row {
                        spacing: 4
                        ClockWheel {
                            id: startHour
                            objectName: "new-event-start-hour"
                            model: 24
                            accessibleName: qsTr("Start hour")
                            onCurrentIndexChanged: if (sheet.opened) sheet.form.setStart(currentIndex, startMinute.currentIndex)
                        }
                        ClockWheel {
                            id: startMinute
                            objectName: "new-event-start-minute"
                            model: 60
                            accessibleName: qsTr("Start minute")
                            onCurrentIndexChanged: if (sheet.opened) sheet.form.setStart(startHour.currentIndex, currentIndex)
                        }
                    }
                }
                Column {
                    spacing: 6
                    FieldLabel { text: qsTr("Ends") }
                    Row {
                        spacing: 4
                        ClockWheel {
                            id: endHour
                            objectName: "new-event-end-hour"
                            model: 24
                            accessibleName: qsTr("End hour")
                            onCurrentIndexChanged: if (sheet.opened) sheet.form.setEnd(currentIndex, endMinute.currentIndex)
                        }
                        ClockWheel {
                            id: endMinute
                            objectName: "new-event-end-minute"
                            model: 60
                            accessibleName: qsTr("End minute")
                            onCurrentIndexChanged: if (sheet.opened) sheet.form.setEnd(endHour.currentIndex, currentIndex)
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
                            width: 30
                            height: 30
                            // It draws its own focus ring.
                            showsFocusRing: false
                            readonly property int accessibleRole: Accessible.RadioButton
                            Accessible.role: accessibleRole
                            accessibleName: modelData
                            Accessible.checked: chosen
                            onClicked: sheet.form.setTintIndex(index)
                            background: Item {
                                Rectangle {
                                    anchors.centerIn: parent
                                    width: 24
                                    height: 24
                                    radius: 12
                                    color: sheet.form.tintDots[swatch.index]
                                }
                                Rectangle {
                                    anchors.fill: parent
                                    visible: swatch.chosen
                                    radius: 15
                                    color: "transparent"
                                    border.width: 2
                                    border.color: Theme.current.withOpacity(Theme.primaryText, 0.5)
                                }
                                FocusRing {
                                    shown: swatch.visualFocus
                                    radius: 17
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
