// The agent marketplace: a header with "Create agent", the search capsule and the category pills,
// then the example catalogue as a grid of cards, or the unavailable notice where there is none.
// Adding, creating and searching do not act yet: their controls are there, unavailable, and say
// why. The view model decides; this file lays out.
//
//   AgentMarketplaceView { anchors.fill: parent; viewModel: canvas.marketplace }
import QtQuick
import QtQuick.Controls
import Velnor
import "../design"
import "../conversation"

Item {
    id: page

    required property AgentMarketplaceViewModel viewModel
    // At most 1120 wide, 48 clear of either side, centred.
    readonly property real columnWidth: Math.max(0, Math.min(1120, width - 96))

    objectName: "agent-marketplace"

    // A control that cannot act yet: dimmed, with its reason as tooltip and description.
    component Unavailable: ButtonBase {
        enabled: false
        disabledOpacity: 0.45
    }
    // Holds an unavailable control: a disabled button takes no pointer, so the holder shows the
    // reason while the pointer rests on it.
    component ReasonHolder: Item {
        property string reason
        readonly property bool showsReason: holderHover.hovered && reason.length > 0
        HoverHandler { id: holderHover }
        ToolTip.visible: showsReason
        ToolTip.text: reason
        ToolTip.delay: 600
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 56
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            x: (page.width - width) / 2
            width: page.columnWidth
            topPadding: 44
            spacing: 0

            Item {
                width: parent.width
                height: titles.height
                Column {
                    id: titles
                    spacing: 10
                    Text {
                        objectName: "marketplace-title"
                        text: qsTr("Explore agents")
                        font.family: Theme.serifFamily
                        font.pixelSize: 34
                        color: Theme.primaryText
                        // Heard as the text it is (Qt 6.4 exposes a Text only when given a role).
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        text: qsTr("Bring specialized help into this workspace")
                        font: Theme.roundedFont(15, "regular")
                        color: Theme.secondaryText
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                // What it opens is not settled: unavailable until it acts.
                ReasonHolder {
                    objectName: "create-agent-holder"
                    visible: page.viewModel.createShown
                    anchors.right: parent.right
                    width: create.width
                    height: create.height
                    reason: create.unavailableReason
                    Unavailable {
                        id: create
                        objectName: "create-agent"
                        text: qsTr("Create agent")
                        unavailableReason: page.viewModel.createHelp
                        unavailableHint: page.viewModel.notLaunchedHint
                        padding: 0
                        horizontalPadding: 20
                        verticalPadding: 11
                        contentColor: "white"
                        fillColor: createFill.color
                        background: Rectangle {
                            id: createFill
                            radius: Theme.capsuleRadius(height)
                            color: Qt.rgba(0.19, 0.18, 0.19, 1)
                        }
                        contentItem: Text {
                            id: createLabel
                            text: qsTr("Create agent")
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font: Theme.roundedFont(13.5, "medium")
                            color: "white"
                        }
                    }
                }
            }

            Item { width: 1; height: 44 }

            Item {
                width: parent.width
                height: Math.max(search.height, pills.height)
                // Searching takes no input yet: the capsule is there, unavailable.
                ReasonHolder {
                    id: search
                    // 16 on each side of a spacer of at least 12 before the pills.
                    width: Math.max(0, Math.min(360, parent.width - pills.width - 44))
                    height: searchField.height
                    anchors.verticalCenter: parent.verticalCenter
                    reason: searchField.unavailableReason
                    Unavailable {
                        id: searchField
                        objectName: "marketplace-search"
                        width: parent.width
                        implicitHeight: searchRow.implicitHeight + 22
                        text: qsTr("Search agents")
                        unavailableReason: page.viewModel.searchHelp
                        unavailableHint: page.viewModel.notLaunchedHint
                        background: Rectangle {
                            radius: Theme.capsuleRadius(height)
                            color: Theme.current.frost(0.92)
                            border.width: 1
                            border.color: Theme.current.hairline(0.07)
                        }
                        contentItem: Row {
                            id: searchRow
                            leftPadding: 15
                            spacing: 9
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "magnifyingglass"
                                size: 13
                                color: Theme.tertiaryText
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTr("Search agents")
                                font: Theme.roundedFont(13.5, "regular")
                                color: Theme.tertiaryText
                            }
                        }
                    }
                }
                Row {
                    id: pills
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Repeater {
                        model: page.viewModel.categories
                        ButtonBase {
                            id: pill
                            required property string title
                            required property bool active
                            objectName: "category:" + title
                            text: title
                            implicitWidth: pillLabel.implicitWidth + 32
                            implicitHeight: pillLabel.implicitHeight + 18
                            // The chosen category is checked.
                            readonly property bool accessibleChecked: active
                            // A change of category eases over 0.16 s.
                            background: Rectangle {
                                radius: Theme.capsuleRadius(height)
                                color: pill.active ? Theme.tiffanyBlueFill : Theme.current.frost(0.9)
                                border.width: pill.active ? 0 : 1
                                border.color: Theme.dark ? Theme.current.whiteInk(0.096)
                                                         : Theme.current.blackInk(0.06)
                                Behavior on color { ColorAnimation { duration: 160; easing.type: Easing.InOutQuad } }
                            }
                            contentItem: Text {
                                id: pillLabel
                                text: pill.title
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                font: Theme.roundedFont(13, pill.active ? "medium" : "regular")
                                color: pill.active ? Theme.tiffanyBlueForeground : Theme.secondaryText
                                Behavior on color { ColorAnimation { duration: 160; easing.type: Easing.InOutQuad } }
                            }
                            onClicked: page.viewModel.selectCategory(title)
                        }
                    }
                }
            }

            Item { width: 1; height: 34 }

            TruthStateNotice {
                objectName: "marketplace-notice"
                visible: page.viewModel.showsNotice
                width: parent.width
                notice: page.viewModel.notice
            }

            // Three columns 22 apart, rows 24 apart, each row as tall as its own tallest card, the
            // shorter ones in its middle. The page keeps a card for every catalogue entry and places
            // those the category lists. A change of category eases over 0.16 s: leaving cards fade
            // out where they stood, arriving ones fade in at their place, the others move.
            Item {
                id: grid
                objectName: "marketplace-grid"
                visible: !page.viewModel.showsNotice
                width: column.width
                height: 0
                readonly property real columnSpacing: 22
                readonly property real rowSpacing: 24
                readonly property real cardWidth: (width - 2 * columnSpacing) / 3
                readonly property int columns: 3
                property real laidOutHeight: 0
                // How many times the grid has laid out its cards.
                property int layoutPasses: 0

                // Places every card from the slots and the cards' own heights. A slot that changed
                // since the last layout is a change of category, which eases; a new width or a
                // card that grew lays out without easing.
                function layOut() {
                    layoutPending = false
                    ++layoutPasses
                    const cards = []
                    for (let i = 0; i < cardRepeater.count; ++i) {
                        const card = cardRepeater.itemAt(i)
                        if (card)
                            cards.push(card)
                    }
                    const eased = cards.some(card => card.placed && card.slot !== card.laidSlot)
                    const heights = []
                    for (const card of cards) {
                        if (card.slot < 0)
                            continue
                        const row = Math.floor(card.slot / columns)
                        heights[row] = Math.max(heights[row] || 0, card.height)
                    }
                    const tops = [0]
                    for (let row = 0; row < heights.length; ++row)
                        tops.push(tops[row] + (heights[row] || 0) + rowSpacing)
                    for (const card of cards) {
                        if (card.slot < 0)
                            card.leave(eased)
                        else {
                            // A card shorter than its row's tallest stands in the row's middle.
                            const row = Math.floor(card.slot / columns)
                            card.placeAt((card.slot % columns) * (cardWidth + columnSpacing),
                                         tops[row] + (heights[row] - card.height) / 2, eased)
                        }
                    }
                    laidOutHeight = Math.max(0, tops[tops.length - 1] - rowSpacing)
                    // The page grows at once but shrinks only once leaving cards have faded, so
                    // that its end does not cut through one.
                    if (laidOutHeight >= height || !eased) {
                        shrink.stop()
                        height = laidOutHeight
                    } else {
                        shrink.restart()
                    }
                }
                // Once per turn of the event loop, however many cards changed in it: a category
                // change gives each card its new slot one after the other, and a layout for each
                // would walk every card each time, and would place a card while later ones still
                // hold their old slots, so that it glides to where the last layout puts it.
                // A card's text may take its size while a frame is being prepared, after the
                // turn's own work: what is pending then is laid out before that frame is drawn.
                property bool layoutPending: false
                function scheduleLayOut() {
                    if (layoutPending)
                        return
                    layoutPending = true
                    Qt.callLater(layOutIfPending)
                }
                function layOutIfPending() {
                    if (layoutPending)
                        layOut()
                }
                Connections {
                    target: grid.Window.window
                    function onAfterAnimating() { grid.layOutIfPending() }
                }
                onCardWidthChanged: scheduleLayOut()

                SequentialAnimation {
                    id: shrink
                    PauseAnimation { duration: 160 }
                    ScriptAction { script: grid.height = grid.laidOutHeight }
                }

                Repeater {
                    id: cardRepeater
                    model: page.viewModel.cards
                    onCountChanged: grid.scheduleLayOut()
                    delegate: SoftGlassCard {
                        id: card
                        required property string entryID
                        required property int slot
                        required property string name
                        required property string blurb
                        required property var toolIcons
                        required property string satelliteSeed
                        required property string addHelp
                        required property string addHint
                        // Where the grid last placed it: its slot then, -1 once it left.
                        property int laidSlot: -1
                        property bool placed: false
                        objectName: "card:" + entryID
                        width: grid.cardWidth
                        height: cardContent.height + 48
                        visible: laidSlot >= 0 || fading.running
                        onSlotChanged: grid.scheduleLayOut()
                        onHeightChanged: grid.scheduleLayOut()
                        Component.onCompleted: grid.scheduleLayOut()

                        function placeAt(toX, toY, eased) {
                            const arriving = laidSlot < 0
                            laidSlot = slot
                            if (arriving || !placed) {
                                moving.stop()
                                x = toX
                                y = toY
                                fadeTo(placed && eased ? 1 : -1)
                                placed = true
                            } else if (eased) {
                                if (moving.running && moveX.to === toX && moveY.to === toY)
                                    return
                                moving.stop()
                                moveX.to = toX
                                moveY.to = toY
                                moving.start()
                            } else {
                                moving.stop()
                                x = toX
                                y = toY
                            }
                        }
                        function leave(eased) {
                            const shown = laidSlot >= 0
                            laidSlot = -1
                            moving.stop()
                            if (shown && placed && eased) {
                                fadeTo(0)
                            } else if (!fading.running) {
                                opacity = 0
                            }
                            placed = true
                        }
                        // Eases the opacity to `to`, or shows the card at once for -1.
                        function fadeTo(to) {
                            fading.stop()
                            if (to < 0) {
                                opacity = 1
                                return
                            }
                            if (to > 0)
                                opacity = 0
                            fading.to = to
                            fading.start()
                        }
                        ParallelAnimation {
                            id: moving
                            NumberAnimation { id: moveX; target: card; property: "x"; duration: 160; easing.type: Easing.InOutQuad }
                            NumberAnimation { id: moveY; target: card; property: "y"; duration: 160; easing.type: Easing.InOutQuad }
                        }
                        NumberAnimation {
                            id: fading
                            target: card
                            property: "opacity"
                            duration: 160
                            easing.type: Easing.InOutQuad
                        }
                        radius: 20
                        fillOpacity: 0.9
                        shadowOpacity: 0.025

                        Column {
                            id: cardContent
                            x: 24
                            y: 24
                            width: card.width - 48
                            Item {
                                width: 118
                                height: 92
                                ZaviAvatar { y: 4; seed: card.name; size: 84 }
                                ZaviAvatar { x: 60; y: 26; seed: card.satelliteSeed; size: 54 }
                            }
                            Text {
                                topPadding: 20
                                width: parent.width
                                text: card.name
                                textFormat: Text.PlainText
                                // No line limit: a long name wraps.
                                wrapMode: Text.Wrap
                                font: Theme.font("sectionTitle")
                                color: Theme.primaryText
                            }
                            Text {
                                topPadding: 7
                                width: parent.width
                                height: topPadding + 2 * Math.ceil(fontInfo.pixelSize * 1.2 + 2.5)
                                text: card.blurb
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                lineHeightMode: Text.FixedHeight
                                lineHeight: Math.ceil(fontInfo.pixelSize * 1.2 + 2.5)
                                font: Theme.font("caption")
                                color: Theme.secondaryText
                            }
                            Item {
                                width: parent.width
                                height: 22 + add.height
                                Row {
                                    anchors.bottom: parent.bottom
                                    anchors.bottomMargin: (add.height - 14) / 2
                                    spacing: 14
                                    Repeater {
                                        model: card.toolIcons
                                        Icon {
                                            required property string modelData
                                            name: modelData
                                            size: 14
                                            color: Theme.secondaryText
                                        }
                                    }
                                }
                                // Adding installs nothing yet: unavailable, with the reason.
                                ReasonHolder {
                                    anchors.right: parent.right
                                    anchors.bottom: parent.bottom
                                    width: add.width
                                    height: add.height
                                    reason: card.addHelp
                                    Unavailable {
                                        id: add
                                        objectName: "add:" + card.entryID
                                        text: qsTr("Add")
                                        unavailableReason: card.addHelp
                                        unavailableHint: card.addHint
                                        padding: 0
                                        horizontalPadding: 26
                                        verticalPadding: 10
                                        contentColor: addText.color
                                        fillColor: addFill.color
                                        background: Rectangle {
                                            id: addFill
                                            radius: Theme.capsuleRadius(height)
                                            color: Theme.detailPanelFill
                                            border.width: 1
                                            border.color: Theme.dark ? Theme.current.whiteInk(0.144)
                                                                     : Theme.current.blackInk(0.09)
                                        }
                                        contentItem: Text {
                                            id: addText
                                            text: add.text
                                            horizontalAlignment: Text.AlignHCenter
                                            verticalAlignment: Text.AlignVCenter
                                            font: Theme.roundedFont(13, "medium")
                                            color: Theme.primaryText
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
