// Every design primitive on one page, for looking at the design system in light and dark (the
// test run renders it to PNG) and as a catalogue of how each component is used.
//
//   DesignGallery { anchors.fill: parent }
import QtQuick
import QtQuick.Layouts
import Velnor

Item {
    id: root

    implicitWidth: 1100
    implicitHeight: 980

    AmbientBackground {
        anchors.fill: parent
        themeIndex: 1
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.spacingPage
        spacing: Theme.spacingXl

        Text {
            text: qsTr("Design system")
            font: Theme.font("pageTitle")
            color: Theme.primaryText
        }
        Text {
            text: qsTr("Tokens, motion, avatars, surfaces and symbols")
            font: Theme.font("pageSubtitle")
            color: Theme.secondaryText
        }

        Row {
            spacing: Theme.spacingLg
            Repeater {
                model: ["silk seed", "abc", "Flare", "Scout", "Atlas", "Mira", "Orion", "Juniper"]
                ZaviAvatar {
                    required property string modelData
                    seed: modelData
                    size: 48
                }
            }
            Repeater {
                model: ["abc", "", "Captain Tangent", "Breadcrumb Monk"]
                PixelSprite {
                    required property string modelData
                    seed: modelData
                    size: 48
                }
            }
        }

        Row {
            spacing: Theme.spacingLg
            InitialsAvatar { name: "Design Team"; size: 48; themeIndex: 1 }
            InitialsAvatar { name: "solo"; size: 48 }
            InitialsAvatar { name: "ß"; size: 48; themeIndex: 5 }
            MemberAvatar { name: "Captain Tangent"; isAgent: true; size: 48 }
            MemberAvatar { name: "Planner"; isAgent: true; size: 48; working: true }
            MemberAvatar { name: "Ada Lovelace"; avatarStyle: "blue"; avatarURL: "portrait:ada"; size: 48 }
            Item {
                width: 64
                height: 64
                GlowAura { anchors.centerIn: parent; size: 44 }
                ZaviAvatar { anchors.centerIn: parent; seed: "Planner"; size: 44 }
            }
            WorkingRing { size: 48 }
            Spinner { running: true; size: 24; anchors.verticalCenter: parent.verticalCenter }
        }

        Row {
            spacing: Theme.spacingXl
            ShimmerLabel {
                text: qsTr("Planning the launch")
                seed: "Planner"
                active: true
                font: Theme.font("sectionTitle")
            }
            ConnectPill { text: qsTr("Connect") }
            PlainButton { symbol: "xmark"; accessibleName: qsTr("Close") }
            Repeater {
                model: ["gearshape", "bubble.left", "magnifyingglass", "person.2", "sun.max",
                        "moon.stars", "macwindow", "checkmark.circle.fill", "exclamationmark.triangle",
                        "paperclip", "wand.and.stars", "xmark"]
                Icon {
                    required property string modelData
                    name: modelData
                    size: 18
                    color: Theme.secondaryText
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                }
            }
        }

        Row {
            spacing: Theme.spacingXl
            SoftGlassCard {
                width: 220
                height: 120
                radius: 12
                Text {
                    anchors.centerIn: parent
                    text: qsTr("Soft glass card")
                    font: Theme.font("cardTitle")
                    color: Theme.primaryText
                }
            }
            FloatingPanel {
                width: 300
                height: 160
                Column {
                    anchors.fill: parent
                    anchors.margins: Theme.spacingLg
                    spacing: Theme.spacingSm
                    Text { text: qsTr("Floating panel"); font: Theme.font("sectionTitle"); color: Theme.primaryText }
                    Text { text: qsTr("Secondary text"); font: Theme.font("body"); color: Theme.secondaryText }
                    Text { text: qsTr("Tertiary text"); font: Theme.font("caption"); color: Theme.tertiaryText }
                }
            }
            Grid {
                columns: 8
                spacing: 4
                Repeater {
                    model: 24
                    Rectangle {
                        required property int index
                        width: 26
                        height: 26
                        radius: 6
                        gradient: Gradient {
                            GradientStop { position: 0; color: Theme.backgroundTheme(index).previewTop }
                            GradientStop { position: 1; color: Theme.backgroundTheme(index).previewBottom }
                        }
                    }
                }
            }
        }
        // The control kit: every button, field, choice, menu row and surface.
        Row {
            spacing: Theme.spacingLg
            PrimaryButton { text: qsTr("Create"); symbol: "plus" }
            PrimaryButton { text: qsTr("Saving"); busy: true }
            SecondaryButton { text: qsTr("Cancel") }
            SecondaryButton { text: qsTr("Disabled"); enabled: false }
            IconButton { symbol: "ellipsis"; accessibleName: qsTr("More") }
            IconButton { symbol: "arrow.down"; accessibleName: qsTr("Jump"); raised: true; width: 36; height: 36 }
            PillButton { width: 260; symbol: "link"; text: qsTr("~/Drive/Launch"); status: qsTr("Authorized"); statusPositive: true }
            Chip { text: "👍 2" }
            Chip { symbol: "sparkles"; text: qsTr("Recap"); removable: true }
            Badge { text: qsTr("Beta") }
        }
        Row {
            spacing: Theme.spacingLg
            ToggleSwitch { text: qsTr("Dark"); checked: true }
            ToggleSwitch { text: qsTr("Sounds") }
            Checkbox { text: qsTr("Notify"); checked: true }
            Checkbox { text: qsTr("Archive") }
            SegmentedControl { model: [qsTr("Light"), qsTr("Dark"), qsTr("System")]; currentIndex: 1 }
            InputField { width: 200; prompt: qsTr("Workspace name") }
            SearchField { width: 200; text: qsTr("launch plan") }
        }
        Row {
            spacing: Theme.spacingLg
            Panel {
                width: 220
                height: 112
                Column {
                    anchors.fill: parent
                    anchors.margins: 6
                    MenuRow { width: parent.width; text: qsTr("Settings"); symbol: "gearshape"; radius: 8 }
                    MenuRow { width: parent.width; text: qsTr("Language"); symbol: "globe"; trailingValue: qsTr("English"); radius: 8 }
                    MenuRow { width: parent.width; text: qsTr("Pricing"); symbol: "link"; external: true; unavailable: qsTr("Not yet"); radius: 8 }
                }
            }
            Column {
                width: 220
                RowButton { width: parent.width; height: 36; text: qsTr("General"); selected: true; selectedStroke: Theme.current.hairline(0.035) }
                RowButton { width: parent.width; height: 36; text: qsTr("Launch plan") }
                RowButton { width: parent.width; height: 36; text: qsTr("Archived"); enabled: false }
            }
            Card {
                width: 220
                height: 112
                Text { x: 16; y: 14; text: qsTr("Card"); font: Theme.font("cardTitle"); color: Theme.primaryText }
            }
            Item {
                width: 220
                height: 112
                Text { anchors.centerIn: parent; text: qsTr("Under the dimming layer"); color: Theme.primaryText }
                DimmingLayer { anchors.fill: parent; radius: 12 }
            }
            Item {
                width: 120
                height: 40
                anchors.verticalCenter: parent.verticalCenter
                Rectangle { anchors.fill: parent; radius: 10; color: Theme.current.frost(0.9) }
                FocusRing { shown: true; radius: 12 }
            }
        }
        Text {
            text: qsTr("Serif display")
            font: Theme.font("serifDisplay")
            color: Theme.primaryText
        }
        Item { Layout.fillHeight: true }
    }
}
