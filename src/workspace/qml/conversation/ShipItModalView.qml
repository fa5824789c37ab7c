// The ship-it confirmation: a card over a dimmed backdrop with its cover, "Ship it?", the status
// sentence and Cancel and Confirm. Cancel or a click on the backdrop closes it; Confirm says why
// it cannot be used.
//
// The scene shows it, fades it and takes it away as the store presents it.
//
//   ShipItModalView { anchors.fill: parent; shipIt: conversation.shipIt }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"

Item {
    id: root

    required property ShipItViewModel shipIt

    implicitWidth: 800
    implicitHeight: 600

    // The fixed artwork of the cover: a pastel sky, a rainbow disc with a highlight and a soft
    // glow, and a sheen over the lower half.
    component RainbowMoonCover: Item {
        id: cover
        width: 310
        height: 180
        clip: true
        Accessible.ignored: true

        // A rounded rectangle the size of the cover, as a path of `ctx`.
        function coverPath(ctx) {
            ctx.beginPath();
            ctx.roundedRect(0, 0, width, height, 12, 12);
        }
        Canvas {
            objectName: "ship-it-sky"
            anchors.fill: parent
            onPaint: {
                const ctx = getContext("2d");
                ctx.reset();
                const g = ctx.createLinearGradient(0, 0, width, height);
                g.addColorStop(0, Theme.shipItSkyLeft);
                g.addColorStop(0.5, Theme.shipItSkyMiddle);
                g.addColorStop(1, Theme.shipItSkyRight);
                cover.coverPath(ctx);
                ctx.fillStyle = g;
                ctx.fill();
            }
        }
        Item {
            id: disc
            x: (cover.width - width) / 2
            y: (cover.height - height) / 2 + 8
            width: 168
            height: 168
            SoftShadow {
                anchors.fill: parent
                radius: 84
                blur: 26
                color: Qt.rgba(0.85, 0.70, 0.95, 0.5)
            }
            Canvas {
                id: discFace
                objectName: "ship-it-disc"
                anchors.fill: parent
                antialiasing: true
                onPaint: {
                    const ctx = getContext("2d");
                    ctx.reset();
                    const r = width / 2;
                    // Clockwise from 40 degrees above the right-hand side: the canvas turns the
                    // other way, so the stops run backwards.
                    const rim = [Theme.shipItDiscTop, Theme.shipItDiscUpper,
                                 Theme.shipItDiscLower, Theme.shipItDiscBottom,
                                 Theme.shipItDiscMint, Theme.shipItDiscTop];
                    const angular = ctx.createConicalGradient(r, r, 40 * Math.PI / 180);
                    for (let i = 0; i < rim.length; ++i)
                        angular.addColorStop(1 - i / (rim.length - 1), rim[i]);
                    ctx.beginPath();
                    ctx.arc(r, r, r, 0, 2 * Math.PI);
                    ctx.fillStyle = angular;
                    ctx.fill();
                    const light = ctx.createRadialGradient(0.36 * width, 0.30 * height, 4,
                                                           0.36 * width, 0.30 * height, 96);
                    light.addColorStop(0, Theme.current.whiteInk(0.55));
                    light.addColorStop(1, Theme.current.whiteInk(0));
                    ctx.fillStyle = light;
                    ctx.fill();
                    ctx.beginPath();
                    ctx.arc(r, r, r - 0.5, 0, 2 * Math.PI);
                    ctx.lineWidth = 1;
                    ctx.strokeStyle = Theme.current.whiteInk(0.35);
                    ctx.stroke();
                }
            }
            // The disc's slight softening needs shaders; the software renderer draws it sharp.
            Loader {
                anchors.fill: parent
                active: Theme.drawsShaders
                sourceComponent: BlurredCopy {
                    source: discFace
                    radius: 0.6
                }
            }
        }
        Canvas {
            objectName: "ship-it-sheen"
            anchors.fill: parent
            onPaint: {
                const ctx = getContext("2d");
                ctx.reset();
                const g = ctx.createLinearGradient(0, height / 2, 0, height);
                g.addColorStop(0, Theme.current.whiteInk(0));
                g.addColorStop(1, Theme.current.whiteInk(0.22));
                cover.coverPath(ctx);
                ctx.fillStyle = g;
                ctx.fill();
            }
        }
    }

    // The backdrop: a click outside the card closes the modal.
    Rectangle {
        anchors.fill: parent
        color: Theme.shipItGlow
        Rectangle {
            anchors.fill: parent
            color: Theme.current.scrim(0.12)
        }
        MouseArea {
            objectName: "ship-it-backdrop"
            anchors.fill: parent
            onClicked: root.shipIt.dismiss()
        }
    }

    SoftShadow {
        anchors.fill: card
        radius: 20
        blur: 30
        offsetY: 14
        color: Theme.dark ? Qt.rgba(0, 0, 0, 0.4) : Qt.rgba(0, 0, 0, 0.1)
    }
    Rectangle {
        id: card
        objectName: "ship-it-card"
        anchors.centerIn: parent
        width: 340
        height: content.implicitHeight + 30
        radius: 20
        color: Theme.detailPanelFill
        // A click on the card stays on the card.
        MouseArea { anchors.fill: parent }

        Column {
            id: content
            x: 15
            y: 15
            width: parent.width - 30
            spacing: 0

            RainbowMoonCover {}

            Column {
                width: parent.width
                topPadding: 18
                spacing: 6
                Text {
                    objectName: "ship-it-title"
                    text: root.shipIt.title
                    textFormat: Text.PlainText
                    font: Theme.roundedFont(21, "bold")
                    color: Theme.primaryText
                }
                Text {
                    objectName: "ship-it-subtitle"
                    width: parent.width
                    text: root.shipIt.subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.font("caption")
                    color: Theme.secondaryText
                }
            }

            Row {
                topPadding: 20
                spacing: 10
                ButtonBase {
                    objectName: "ship-it-cancel"
                    width: (content.width - 10) / 2
                    height: 40
                    text: qsTr("Cancel")
                    cornerRadius: 11
                    contentColor: Theme.lightCardInk
                    fillColor: Theme.shipItCancelFill
                    onClicked: root.shipIt.dismiss()
                    contentItem: Item {}
                    background: Rectangle {
                        radius: 11
                        color: Theme.shipItCancelFill
                        border.width: 1
                        border.color: Theme.current.hairline(0.07)
                        Text {
                            anchors.centerIn: parent
                            text: qsTr("Cancel")
                            textFormat: Text.PlainText
                            font: Theme.roundedFont(13.5, "medium")
                            color: Theme.lightCardInk
                        }
                    }
                }
                ButtonBase {
                    id: confirm
                    objectName: "ship-it-confirm"
                    width: (content.width - 10) / 2
                    height: 40
                    text: qsTr("Confirm")
                    cornerRadius: 11
                    enabled: root.shipIt.confirmEnabled
                    disabledOpacity: 0.45
                    contentColor: Theme.accentForeground
                    fillColor: Theme.shipItConfirmFill
                    unavailableReason: root.shipIt.confirmEnabled ? "" : root.shipIt.confirmHelp
                    unavailableHint: root.shipIt.confirmEnabled ? "" : root.shipIt.confirmHint
                    ToolTip.delay: 400
                    contentItem: Item {}
                    background: Rectangle {
                        radius: 11
                        color: Theme.shipItConfirmFill
                        Text {
                            anchors.centerIn: parent
                            text: qsTr("Confirm")
                            textFormat: Text.PlainText
                            font: Theme.roundedFont(13.5, "medium")
                            color: Theme.accentForeground
                        }
                    }
                }
            }
        }
    }
}
