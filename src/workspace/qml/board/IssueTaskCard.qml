import QtQuick
import Velnor
import "../design"

// One task card: the title (two lines at most), the priority's dot and word, the owner's avatar
// and the due date. It draws only; the column makes it draggable and a drop target. It is no
// element of its own for assistive technology: each text is heard as it is (Qt 6.4 exposes a
// Text only when given a role).
//
//   IssueTaskCard { width: 248; title: model.title; priority: model.priority; ... }
Item {
    id: card

    property string title
    property string priority
    property string priorityTint
    property string dueLabel
    property string ownerAvatar

    implicitHeight: content.implicitHeight + 32

    SoftShadow {
        anchors.fill: parent
        radius: 14
        blur: 8
        offsetY: 3
        color: Theme.current.shadowInk(0.03)
    }
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Theme.detailPanelFill
        border.width: 1
        border.color: Theme.current.hairline(0.04)
    }
    Column {
        id: content
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12

        Text {
            objectName: "issue-card-title"
            width: parent.width
            text: card.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: Theme.font("bodyMedium")
            color: Theme.primaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Row {
            spacing: 7
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 7
                height: 7
                radius: 3.5
                color: Theme.systemTint(card.priorityTint)
            }
            Text {
                text: card.priority
                textFormat: Text.PlainText
                font: Theme.roundedFont(12.5, "regular")
                color: Theme.secondaryText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Item {
            width: parent.width
            height: 24
            MemberAvatar {
                width: 24
                height: 24
                size: 24
                avatarStyle: card.ownerAvatar
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "calendar"
                    size: 12
                    color: Theme.secondaryText
                }
                Text {
                    text: card.dueLabel
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(12.5, "regular")
                    color: Theme.secondaryText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }
}
