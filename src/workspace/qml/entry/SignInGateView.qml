import QtQuick
import QtQuick.Controls
import Velnor

// The screen a person sees while nobody is signed in: Google sign-in, or the local demo entered
// by typing "Velnor" and then a first name. Drawn in its own fixed dark design, the same in the
// light and the dark appearance.
Rectangle {
    id: gate

    required property SignInGateViewModel viewModel

    color: viewModel.pageColor

    // The gate moves no keyboard focus itself: Tab reaches its fields and buttons.

    // A flat button of the gate: a rounded rectangle 230 by 30 points with a centred label.
    component GateButton: Button {
        id: control

        property color fill
        property real fillOpacity: 1
        property color textColor
        property bool showsGoogleMark: false

        implicitWidth: 230
        implicitHeight: 30
        padding: 0
        focusPolicy: Qt.StrongFocus
        Accessible.name: text
        Keys.onReturnPressed: control.clicked()
        Keys.onEnterPressed: control.clicked()

        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 8

                // The letter G of Google sign-in, in an 11-point square.
                Loader {
                    active: control.showsGoogleMark
                    visible: active
                    anchors.verticalCenter: parent.verticalCenter
                    width: 11
                    height: 11
                    sourceComponent: GoogleGlyphShape {
                        color: gate.viewModel.googleMarkColor
                        Accessible.ignored: true
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: control.text
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: control.textColor
                }
            }
        }
        background: Item {
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: control.fill
                opacity: control.fillOpacity
            }
            Rectangle {
                anchors.fill: parent
                anchors.margins: -3
                radius: 10
                color: "transparent"
                border.width: 2
                border.color: gate.viewModel.focusRingColor
                visible: control.visualFocus
            }
        }
    }

    // A borderless field of the gate on a rounded rectangle 230 by 30 points, with its prompt
    // drawn behind while it is empty.
    component GateField: TextField {
        id: field

        property string prompt
        property bool centred: false

        implicitWidth: 230
        implicitHeight: 30
        leftPadding: 7
        rightPadding: 7
        topPadding: 0
        bottomPadding: 0
        verticalAlignment: TextInput.AlignVCenter
        horizontalAlignment: centred ? TextInput.AlignHCenter : TextInput.AlignLeft
        font.pixelSize: 12
        color: gate.viewModel.fieldTextColor
        selectionColor: gate.viewModel.dividerTextColor
        selectedTextColor: gate.viewModel.fieldTextColor
        placeholderText: ""
        palette.text: gate.viewModel.fieldTextColor

        background: Item {
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: gate.viewModel.fieldColor
                border.width: field.activeFocus ? 1 : 0
                border.color: gate.viewModel.focusRingColor
            }
            Text {
                anchors.fill: parent
                anchors.leftMargin: field.leftPadding
                anchors.rightMargin: field.rightPadding
                visible: field.text.length === 0
                text: field.prompt
                textFormat: Text.PlainText
                font: field.font
                color: gate.viewModel.placeholderColor
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: field.centred ? Text.AlignHCenter : Text.AlignLeft
                elide: Text.ElideRight
            }
        }
    }

    Column {
        id: column

        objectName: "sign-in-gate"
        anchors.centerIn: parent
        width: 260
        spacing: 20

        // The brand mark: the logo overflows its 28 by 24 slot, tinted white; without the image
        // the slot stays empty.
        Item {
            objectName: "brand-mark"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 28
            height: 24
            Accessible.role: Accessible.Graphic
            Accessible.name: gate.viewModel.logoAccessibleName

            Image {
                id: logo

                anchors.centerIn: parent
                width: 742 / 11
                height: 742 / 11
                fillMode: Image.PreserveAspectFit
                // A template image: every pixel of the logo in white, its shape from its alpha.
                source: DesignImages.templateImage(gate.viewModel.logoResourceName, "white")
                sourceSize: Qt.size(Math.ceil(width * 2), Math.ceil(height * 2))
                cache: false
            }
        }

        Column {
            objectName: "title-block"
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 10
            bottomPadding: 10

            Text {
                objectName: "title"
                anchors.horizontalCenter: parent.horizontalCenter
                height: 30.8
                text: gate.viewModel.title
                textFormat: Text.PlainText
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 22
                font.bold: true
                font.letterSpacing: -0.66
                color: gate.viewModel.titleColor
            }
            Text {
                objectName: "subtitle"
                anchors.horizontalCenter: parent.horizontalCenter
                width: gate.viewModel.isNamePrompt ? 260 : implicitWidth
                // On the name prompt the 6 points above are its top padding, in its implicit height.
                height: gate.viewModel.isNamePrompt ? implicitHeight : 18
                topPadding: gate.viewModel.isNamePrompt ? 6 : 0
                text: gate.viewModel.subtitle
                textFormat: Text.PlainText
                wrapMode: gate.viewModel.isNamePrompt ? Text.WordWrap : Text.NoWrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: gate.viewModel.isNamePrompt ? 12 : 22
                font.bold: !gate.viewModel.isNamePrompt
                font.letterSpacing: -0.66
                color: gate.viewModel.subtitleColor
            }
        }

        Column {
            objectName: "email-form"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !gate.viewModel.isNamePrompt
            spacing: 10

            GateButton {
                objectName: "google"
                text: gate.viewModel.googleButtonTitle
                enabled: gate.viewModel.googleEnabled
                fill: gate.viewModel.lightButtonColor
                textColor: gate.viewModel.lightButtonTextColor
                showsGoogleMark: true
                onClicked: gate.viewModel.signInWithGoogle()
            }

            Row {
                objectName: "divider"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 218
                height: 18
                spacing: 10
                Accessible.ignored: true

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: (parent.width - orWord.width - 2 * parent.spacing) / 2
                    height: 1
                    color: gate.viewModel.dividerLineColor
                }
                Text {
                    id: orWord

                    anchors.verticalCenter: parent.verticalCenter
                    text: gate.viewModel.dividerText
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    color: gate.viewModel.dividerTextColor
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: (parent.width - orWord.width - 2 * parent.spacing) / 2
                    height: 1
                    color: gate.viewModel.dividerLineColor
                }
            }

            GateField {
                id: emailField

                objectName: "email"
                prompt: gate.viewModel.emailPlaceholder
                font.weight: Font.Medium
                text: gate.viewModel.email
                Accessible.name: gate.viewModel.emailAccessibleName
                onTextEdited: gate.viewModel.email = text
                onAccepted: gate.viewModel.submitEmail()
            }

            GateButton {
                objectName: "email-continue"
                text: gate.viewModel.emailContinueTitle
                enabled: gate.viewModel.emailContinueEnabled
                opacity: gate.viewModel.emailContinueOpacity
                fill: gate.viewModel.fieldColor
                textColor: gate.viewModel.titleColor
                onClicked: gate.viewModel.submitEmail()
            }
        }

        // The name prompt of the local demo is made when it is first shown: the first frame of
        // the gate has no use for its fields.
        Loader {
            id: namePrompt

            anchors.horizontalCenter: parent.horizontalCenter
            active: gate.viewModel.isNamePrompt
            visible: active

            sourceComponent: Column {
                objectName: "name-prompt"
                spacing: 10

                GateField {
                    objectName: "first-name"
                    centred: true
                    prompt: gate.viewModel.firstNamePrompt
                    text: gate.viewModel.firstName
                    Accessible.name: gate.viewModel.firstNamePrompt
                    onTextEdited: gate.viewModel.firstName = text
                    onAccepted: gate.viewModel.submitName()
                }
                GateField {
                    objectName: "last-name"
                    centred: true
                    prompt: gate.viewModel.lastNamePrompt
                    text: gate.viewModel.lastName
                    Accessible.name: gate.viewModel.lastNamePrompt
                    onTextEdited: gate.viewModel.lastName = text
                    onAccepted: gate.viewModel.submitName()
                }
                GateButton {
                    objectName: "name-continue"
                    text: gate.viewModel.nameContinueTitle
                    enabled: gate.viewModel.nameContinueEnabled
                    fill: gate.viewModel.lightButtonColor
                    fillOpacity: gate.viewModel.nameContinueBackgroundOpacity
                    textColor: gate.viewModel.lightButtonTextColor
                    onClicked: gate.viewModel.submitName()
                }
            }
        }

        Text {
            objectName: "feedback"
            width: 260
            visible: gate.viewModel.hasFeedback
            text: gate.viewModel.feedbackText
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 11
            font.weight: Font.Medium
            color: gate.viewModel.feedbackColor
        }
    }
}
