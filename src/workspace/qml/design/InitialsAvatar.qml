// The circular initials monogram of the signed-in account: up to two initials in white on the
// colour of a workspace background theme (or a neutral slate), darkened a little for contrast.
// The account's picture address is kept with it, and never drawn: the monogram stands for the
// account whether or not it has a picture.
//
//   InitialsAvatar { name: account.displayName; size: 32; avatarURL: account.avatarURL
//                    themeIndex: workspace.backgroundIndex }
import QtQuick
import Velnor

Item {
    id: root

    property string name
    property real size: 32
    // The picture's address, empty for none.
    property string avatarURL
    // An index into the background themes, or undefined for the neutral fill.
    property var themeIndex: undefined
    readonly property string initials: Theme.initials(name)

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: name

    Rectangle {
        anchors.fill: parent
        radius: Theme.capsuleRadius(width)
        color: Theme.identityFill(root.themeIndex)
    }
    Rectangle {
        anchors.fill: parent
        radius: Theme.capsuleRadius(width)
        color: Qt.rgba(0, 0, 0, 0.22)
    }
    Text {
        anchors.centerIn: parent
        text: root.initials
        textFormat: Text.PlainText
        color: "white"
        font: Theme.roundedFont(root.size * Theme.initialsFontScale(root.initials), "medium")
    }
}
