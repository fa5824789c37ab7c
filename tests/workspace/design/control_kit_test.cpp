// The control kit: every control's text and glyphs read on what they are drawn over, in the light
// and the dark appearance and under increased contrast; and the keyboard reaches, shows and
// presses each control in a real window.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include "core/platform/storage/user_defaults.h"
#include "tests/workspace/item_tree.h"
#include "tests/workspace/screen_reader_on.h"
#include "workspace/services/appearance_fonts.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"

namespace velnor {
namespace {

// Relative luminance as the web contrast guidelines define it, from 0 for black to 1 for white.
// Alpha is ignored, so a translucent colour has to be put through `over` first. Mid grey (0.5 in
// each channel) comes out near 0.214, not 0.5.
double luminance(const QColor& color) {
    // Undoes the sRGB encoding of one channel, since the weights below hold for linear light. The
    // curve is a straight line near black and a power above 0.04045.
    auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

// Source-over blending of `top` on `bottom`, with `bottom` taken as opaque: its own alpha plays no
// part, and the result is opaque. Black at alpha 0.25 over white gives 0.75 in each channel.
QColor over(const QColor& top, const QColor& bottom) {
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a),
                            top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a));
}

// The contrast ratio, from 1 for equal colours to 21 for black on white (1.05 / 0.05). Taking the
// larger luminance as the numerator makes the order of the arguments irrelevant. Both colours must
// already be opaque, because `luminance` does not look at alpha.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// One control in one appearance, made in an engine of its own.
struct Made {
    // The order of these members matters. `appearance` is built from `defaults`, and destruction
    // runs backwards, so `control` goes first, while the engine that made it and the appearance
    // behind its colours still exist.
    InMemoryUserDefaults defaults;
    AppearanceController appearance{defaults};
    QQmlEngine engine;
    std::unique_ptr<QObject> control;

    Made(const QString& file, const QVariantMap& properties, bool dark, bool increasedContrast) {
        // The appearance is settled before the engine is attached and the control made, so the
        // control's bindings are evaluated in the wanted appearance from the start and nothing has
        // to be waited for.
        appearance.setMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        // Both cases are set explicitly. With "off" spelled out, the plain rows do not depend on
        // whatever an unset override would mean.
        appearance.setIncreasedContrastOverride(increasedContrast ? QStringLiteral("on")
                                                                  : QStringLiteral("off"));
        DesignTheme::attach(engine, appearance);
        // The component is only needed to make the object. It goes away at the end of the
        // constructor, while `control` lives on.
        QQmlComponent component(&engine,
                                QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/design/") + file));
        // The properties are given at creation rather than set afterwards, so those a control
        // declares as required are satisfied and its first bindings already see them.
        control.reset(component.createWithInitialProperties(properties));
        // A constructor cannot stop the test with ASSERT, so a file that fails to load is recorded
        // here and `control` stays null. Whoever makes a `Made` checks `control` before going on.
        if (!control)
            ADD_FAILURE() << file.toStdString() << ": " << component.errorString().toStdString();
    }
    // Reads a colour by its QML property name, as drawn at this moment and with its alpha. Needs a
    // non-null `control`.
    QColor color(const char* property) const { return control->property(property).value<QColor>(); }
};

// A colour a control draws (`foreground`) over what lies under it: its own `background`
// property composited over the page, or the page itself when none is named.
struct Pair {
    // The name of a property of the control, not a colour. The value is read from the live control
    // by `Made::color`, so a row follows whatever the theme gives that state.
    const char* foreground;
    const char* background;  // nullptr: the page
    double minimum;          // 4.5 for text in the primary colour; 3 for secondary text and glyphs
};

// One state of one control to be made and measured. `file` is relative to the kit's design
// directory, `properties` are the initial values that bring the state about, and `pairs` are the
// colours that must be legible in it.
struct ControlRow {
    QString file;
    QVariantMap properties;
    std::vector<Pair> pairs;
};

// Every control of the kit with the states that change its colours.
std::vector<ControlRow> kit() {
    // The common case: a control's text in the primary colour on the control's own fill. Controls
    // that show only a glyph or secondary text spell out their pair with a minimum of 3 instead.
    const Pair label{"contentColor", "fillColor", 4.5};
    // A state that changes colours has a row of its own, because a control is made afresh for each
    // row and not altered later. The switch and the check box have their label measured against
    // the page, as it lies outside their fill; their knob and tick are measured against the fill.
    // A new control or coloured state is covered only once it has a row here.
    return {
        {"PrimaryButton.qml", {{"text", "Create"}}, {label}},
        {"PrimaryButton.qml", {{"text", "Create"}, {"busy", true}}, {label}},
        {"SecondaryButton.qml", {{"text", "Cancel"}}, {label}},
        {"IconButton.qml",
         {{"symbol", "xmark"}, {"accessibleName", "Close"}},
         {{"contentColor", "fillColor", 3}}},
        {"IconButton.qml",
         {{"symbol", "arrow.down"}, {"accessibleName", "Jump"}, {"raised", true}},
         {{"contentColor", "fillColor", 3}}},
        {"PillButton.qml", {{"text", "~/Drive"}, {"status", "Not connected"}}, {label}},
        {"HoverScaleButton.qml", {{"accessibleName", "Open"}}, {label}},
        {"RowButton.qml", {{"text", "Gmail"}}, {label}},
        {"RowButton.qml", {{"text", "Gmail"}, {"selected", true}}, {label}},
        {"ToggleSwitch.qml", {{"text", "Dark"}}, {{"contentColor", nullptr, 4.5}}},
        {"ToggleSwitch.qml",
         {{"text", "Dark"}, {"checked", true}},
         {{"contentColor", nullptr, 4.5}, {"knobColor", "fillColor", 3}}},
        {"Checkbox.qml",
         {{"text", "Notify"}, {"checked", true}},
         {{"contentColor", nullptr, 4.5}, {"tickColor", "fillColor", 3}}},
        {"SegmentedControl.qml", {{"model", QStringList{"Light", "Dark"}}}, {label}},
        {"InputField.qml", {{"text", "Team"}}, {label}},
        {"SearchField.qml", {{"text", "plan"}}, {label}},
        {"MenuCard.qml", {}, {label}},
        {"MenuRow.qml", {{"text", "Settings"}, {"symbol", "gearshape"}}, {label}},
        {"Badge.qml", {{"text", "Beta"}}, {{"contentColor", "fillColor", 3}}},
        {"Chip.qml", {{"text", "Recap"}, {"removable", true}}, {label}},
        {"Card.qml", {}, {label}},
        {"Panel.qml", {}, {label}},
        {"FocusRing.qml", {{"shown", true}}, {{"contentColor", nullptr, 3}}},
        {"FileThumbnailTile.qml", {{"symbol", "doc"}}, {{"contentColor", "fillColor", 3}}},
    };
}

TEST(ControlKit, EveryControlReadsOnItsSurfaceInBothAppearances) {
    // Two appearances by two contrast settings give four passes. Each makes every row of the kit
    // once and measures each of its pairs over all three pages.
    for (const bool dark : {false, true})
        for (const bool increased : {false, true}) {
            // The pages controls sit on: the panel, the conversation's surface, the backdrop.
            InMemoryUserDefaults defaults;
            // A second controller, separate from the one inside `Made`, used only to work out the
            // page colours. Both must be given the same mode and contrast, otherwise a dark
            // control would be measured on a light page.
            AppearanceController appearance(defaults);
            appearance.setMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
            appearance.setIncreasedContrastOverride(increased ? QStringLiteral("on")
                                                              : QStringLiteral("off"));
            const DesignTheme theme(&appearance);
            const std::vector<QColor> pages = {theme.detailPanelFill(), theme.newMessageSurface(),
                                               theme.backdropWash()};
            for (const auto& row : kit()) {
                Made made(row.file, row.properties, dark, increased);
                // Stops the whole test, since `made.color` below would go through a null pointer.
                ASSERT_TRUE(made.control) << row.file.toStdString();
                for (const auto& pair : row.pairs)
                    for (const QColor& page : pages) {
                        // Composited from the bottom up: first the fill on the page, then the ink
                        // on the result. A fill that is fully transparent therefore leaves the
                        // page itself, and a translucent one gives a different surface on each
                        // page, which is why every pair is tried on all of them.
                        const QColor under =
                            pair.background ? over(made.color(pair.background), page) : page;
                        // The ink is blended too, so faded text is judged by the colour the eye
                        // gets. Black at alpha 0.5 on white becomes mid grey with a contrast of
                        // about 1.05 / 0.264 = 3.98: enough for a minimum of 3, too little for
                        // 4.5.
                        const QColor ink = over(made.color(pair.foreground), under);
                        // EXPECT rather than ASSERT, so one run lists every failing combination,
                        // each with its control, pair, appearance and page.
                        EXPECT_GE(contrast(ink, under), pair.minimum)
                            << row.file.toStdString() << " " << pair.foreground << " on "
                            << (pair.background ? pair.background : "the page") << ", "
                            << (dark ? "dark" : "light") << (increased ? ", increased" : "")
                            << " over " << page.name().toStdString();
                    }
            }
        }
}

// A few controls in a shown window.
struct Scene {
    // Declared in the order they depend on each other. `root` comes last and so is destroyed
    // first, while the window it is shown in and the engine that made it are still there.
    InMemoryUserDefaults defaults;
    AppearanceController appearance{defaults};
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> root;

    // Takes one QML object declaration without imports. On return the window is shown and has been
    // waited on to become active; if the QML fails, a failure is recorded, the window is left
    // unshown and `root` is null or not an item.
    explicit Scene(const QByteArray& qml) {
        DesignTheme::attach(engine, appearance);
        window.resize(640, 480);
        QQmlComponent component(&engine);
        // Placed beside the kit's own files, as a view of the module would be.
        component.setData("import QtQuick\nimport Velnor\nimport \"../calendar\"\n" + qml,
                          QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/design/Scene.qml")));
        // Creation gives null when the QML has an error, and the cast below gives null both for
        // that and for a root that is not an item, so one check covers both.
        root.reset(component.create());
        auto* item = qobject_cast<QQuickItem*>(root.get());
        if (!item) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        // This places the item in the window's visual tree only. Ownership stays with `root`.
        item->setParentItem(window.contentItem());
        window.show();
        // Key events reach the focused item only in an active window, and activation is granted
        // asynchronously by the platform, hence the wait before any test sends a key.
        window.requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Looks an object up by name below the root. `findChild` does not consider the object it is
    // called on, so the root is compared first. The search follows QObject children, not visual
    // ones, and gives null when nothing matches.
    QObject* find(const char* name) const {
        return root->objectName() == QLatin1String(name) ? root.get()
                                                         : root->findChild<QObject*>(name);
    }
    // The name of the focused control. Focus may sit on an unnamed item inside it, so the walk
    // goes up the visual parents to the nearest item with a name. Empty when nothing has focus or
    // no ancestor is named.
    QString focused() const {
        const QQuickItem* item = window.activeFocusItem();
        while (item && item->objectName().isEmpty())
            item = item->parentItem();
        return item ? item->objectName() : QString();
    }
    // Sends a press and a release to the window, which passes them to whatever has focus. The key
    // therefore takes the route a user's key would.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&window, key, modifiers);
    }
    // Reads one of the counters a scene declares on its root. A name the root does not have reads
    // as 0.
    int count(const char* property) const { return root->property(property).toInt(); }
};

// The focus ring of `control`, made visible only while it has keyboard focus.
bool ringShown(QObject* control) {
    // The ring is recognised by having both a `shown` and a `gap` property, so it needs no object
    // name. The first match decides, and a control without such a child counts as showing no ring.
    // `isVisible` also takes hidden ancestors into account.
    for (auto* child : control->findChildren<QQuickItem*>())
        if (child->property("shown").isValid() && child->property("gap").isValid())
            return child->isVisible();
    return false;
}

TEST(ControlKit, TabReachesEachEnabledControlWithARingAndTheKeysPressIt) {
    // The disabled button adds 100 where the others add 1, so a single stray press of it could not
    // be mistaken for a press of an enabled one in the final sum.
    Scene scene(R"(
        Column {
            property int presses: 0
            PrimaryButton { objectName: "primary"; text: "Create"; onClicked: parent.presses++ }
            SecondaryButton { objectName: "disabled"; text: "Never"; enabled: false
                              onClicked: parent.presses += 100 }
            SecondaryButton { objectName: "secondary"; text: "Cancel"; onClicked: parent.presses++ }
            IconButton { objectName: "icon"; symbol: "xmark"; accessibleName: "Close"
                         onClicked: parent.presses++ }
            PillButton { objectName: "pill"; text: "Folder"; onClicked: parent.presses++ }
            ToggleSwitch { objectName: "toggle"; text: "Dark" }
            Checkbox { objectName: "check"; text: "Notify" }
        })");
    // The declared order without "disabled", which Tab has to pass over.
    const std::vector<std::string> order = {"primary", "secondary", "icon",
                                            "pill",    "toggle",    "check"};
    for (const auto& name : order) {
        scene.press(Qt::Key_Tab);
        // Fatal, because each Tab starts from where the last one arrived: after one wrong stop all
        // the later names would be off as well.
        ASSERT_EQ(scene.focused().toStdString(), name);
        auto* control = scene.find(name.c_str());
        EXPECT_TRUE(ringShown(control)) << name;
        // Each stop must also have a name for a screen reader. The icon button has no text and
        // gets it from `accessibleName`.
        auto* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr) << name;
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << name;
    }
    // One step back from the last control, the check box, lands on the switch, and the ring has to
    // leave the control that lost focus.
    scene.press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(scene.focused(), "toggle");
    EXPECT_FALSE(ringShown(scene.find("check")));
    // Space and Return flip the switch; the check box likewise.
    scene.press(Qt::Key_Space);
    // The two keys are checked by the state they leave: Space turns the switch on and Return turns
    // it off again, so a key that did nothing would show.
    EXPECT_TRUE(scene.find("toggle")->property("checked").toBool());
    scene.press(Qt::Key_Return);
    EXPECT_FALSE(scene.find("toggle")->property("checked").toBool());
    scene.press(Qt::Key_Tab);
    scene.press(Qt::Key_Space);
    EXPECT_TRUE(scene.find("check")->property("checked").toBool());
    // Back to the first button: Return, Enter and Space each press it once.
    for (int i = 0; i < 5; ++i)
        scene.press(Qt::Key_Tab, Qt::ShiftModifier);
    // Five steps back from the check box: switch, pill, icon, secondary, primary. The disabled
    // button is passed over in this direction too.
    ASSERT_EQ(scene.focused(), "primary");
    scene.press(Qt::Key_Return);
    scene.press(Qt::Key_Enter);
    scene.press(Qt::Key_Space);
    // Exactly 3 says that each key pressed the button once, and also that nothing earlier in the
    // test pressed any button, since the counter was never reset.
    EXPECT_EQ(scene.count("presses"), 3);
}

// A screen reader presses a button through its press action: each of the kit's buttons answers
// it once, and an unavailable one not at all.
TEST(ControlKit, AScreenReadersPressActionPressesEachButtonOnce) {
    // Made before the scene and destroyed after it, so it is in force for as long as the controls
    // exist.
    testing_workspace::ScreenReaderOn reader;
    Scene scene(R"(
        Column {
            property int presses: 0
            PrimaryButton { objectName: "primary"; text: "Create"; onClicked: parent.presses++ }
            SecondaryButton { objectName: "secondary"; text: "Cancel"; onClicked: parent.presses++ }
            IconButton { objectName: "icon"; symbol: "xmark"; accessibleName: "Close"
                         onClicked: parent.presses++ }
            PillButton { objectName: "pill"; text: "Folder"; onClicked: parent.presses++ }
            PlainButton { objectName: "plain"; symbol: "xmark"; accessibleName: "Dismiss"
                          onClicked: parent.presses++ }
            ButtonBase { objectName: "base"; width: 40; height: 20
                         Accessible.name: "Open"; onClicked: parent.presses++ }
            PlainButton { objectName: "unavailable"; symbol: "xmark"; accessibleName: "Never"
                          enabled: false; onClicked: parent.presses += 100 }
            RowButton { objectName: "row"; text: "Gmail"; onClicked: parent.presses++ }
            MenuRow { objectName: "menuRow"; text: "Settings"; onClicked: parent.presses++ }
            ConnectPill { objectName: "connect"; text: "Connect"; onClicked: parent.presses++ }
            ToggleSwitch { objectName: "toggle"; text: "Dark" }
        })");
    // The running total is compared after every button, so a press that counts twice or not at all
    // is reported against the button that caused it.
    int expected = 0;
    for (const char* name : {"primary", "secondary", "icon", "pill", "plain", "base", "row",
                             "menuRow", "connect", "unavailable"}) {
        auto* accessible = QAccessible::queryAccessibleInterface(scene.find(name));
        ASSERT_NE(accessible, nullptr) << name;
        auto* actions = accessible->actionInterface();
        ASSERT_NE(actions, nullptr) << name;
        // The unavailable button goes through the same checks: it still lists the press action,
        // but carrying the action out must leave the count alone.
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
            << name;
        actions->doAction(QAccessibleActionInterface::pressAction());
        // Compared as a `string_view` because `name` is a plain pointer, and comparing pointers
        // would compare addresses instead of text.
        if (std::string_view(name) != "unavailable")
            ++expected;
        EXPECT_EQ(scene.count("presses"), expected) << name;
    }
    // A switch pressed so is flipped, as a click flips it.
    auto* toggle = QAccessible::queryAccessibleInterface(scene.find("toggle"));
    // The switch has no counter, so its `checked` state is what tells whether the action got
    // through. It starts off and has to end up on.
    ASSERT_NE(toggle, nullptr);
    ASSERT_NE(toggle->actionInterface(), nullptr);
    toggle->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(scene.find("toggle")->property("checked").toBool());
}

TEST(ControlKit, RowButtonCellsShowTheirRingInsideTheirBoundsAndTheKeysPressThem) {
    // The cells count differently, 1 for the first and 10 for the second, so the total also says
    // which of them took a key.
    Scene scene(R"(
        Row {
            property int presses: 0
            RowButton { objectName: "first"; width: 100; height: 60; accessibleName: "14"
                        inset: 3; showsFocusRing: true; onClicked: parent.presses++ }
            RowButton { objectName: "second"; width: 100; height: 60; accessibleName: "15"
                        accessibleDescription: "Selected"; selected: true
                        inset: 3; showsFocusRing: true; onClicked: parent.presses += 10 }
        })");
    scene.press(Qt::Key_Tab);
    ASSERT_EQ(scene.focused(), "first");
    EXPECT_TRUE(ringShown(scene.find("first")));
    scene.press(Qt::Key_Tab);
    ASSERT_EQ(scene.focused(), "second");
    EXPECT_FALSE(ringShown(scene.find("first")));
    // Rows lie edge to edge: the ring stays inside its row, clear of the next one.
    for (auto* child : scene.find("second")->findChildren<QQuickItem*>())
        if (child->property("gap").isValid()) {
            // Mapping to a null item gives scene coordinates. The ring and its row are both put
            // into that one system, so the comparison holds wherever the ring sits inside the row.
            const QRectF ring = child->mapRectToItem(nullptr, child->boundingRect());
            const auto* row = qobject_cast<QQuickItem*>(scene.find("second"));
            EXPECT_TRUE(row->mapRectToItem(nullptr, row->boundingRect()).contains(ring));
        }
    auto* accessible = QAccessible::queryAccessibleInterface(scene.find("second"));
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), "15");
    // The selection is reported as a state as well as in the description, so a screen reader can
    // announce it in its own words.
    EXPECT_TRUE(accessible->state().selected);
    scene.press(Qt::Key_Return);
    scene.press(Qt::Key_Enter);
    scene.press(Qt::Key_Space);
    // Three keys at 10 each. A key that went to the first cell would add 1 and give a total such
    // as 21.
    EXPECT_EQ(scene.count("presses"), 30);
}

// Every kind of button of the kit, with the keyboard on it: Return, Enter and Space each press it
// once. An agent's profile target opens on Return and Space.
TEST(ControlKit, EachKindOfButtonTakesReturnEnterAndSpace) {
    Scene scene(R"(
        Column {
            property int presses: 0
            PlainButton { objectName: "plain"; symbol: "xmark"; accessibleName: "Dismiss"
                          onClicked: parent.presses++ }
            ButtonBase { objectName: "base"; width: 40; height: 20
                         Accessible.name: "Open"; onClicked: parent.presses++ }
            RowButton { objectName: "row"; text: "Gmail"; onClicked: parent.presses++ }
            MenuRow { objectName: "menuRow"; text: "Settings"; onClicked: parent.presses++ }
            AgentProfileTarget { objectName: "profile"; name: "Scout"; isAgent: true
                                 width: 30; height: 30; onActivated: parent.presses++ }
        })");
    // The keys are listed per control because they differ: the profile target is tried with Return
    // and Space only.
    const struct {
        const char* name;
        std::vector<Qt::Key> keys;
    } cases[] = {
        {"plain", {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}},
        {"base", {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}},
        {"row", {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}},
        {"menuRow", {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}},
        {"profile", {Qt::Key_Return, Qt::Key_Space}},
    };
    for (const auto& c : cases) {
        auto* control = qobject_cast<QQuickItem*>(scene.find(c.name));
        ASSERT_NE(control, nullptr) << c.name;
        // Focus is set directly, so a case does not depend on the tab order or on the case before
        // it. The reason given is Tab, so that controls which treat keyboard focus differently
        // behave as if it had arrived that way.
        control->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_EQ(scene.focused(), c.name);
        for (const auto key : c.keys) {
            // Read again before every key, so each is judged alone and one failure does not carry
            // over to the next.
            const int before = scene.count("presses");
            // `Key_Enter` is the Enter key of the number pad, which a real keyboard reports
            // together with the keypad modifier.
            scene.press(key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            EXPECT_EQ(scene.count("presses"), before + 1) << c.name << " key " << key;
        }
    }
}

// Capsules in the frame's scale at fractional positions, enabled and dimmed: across each one's
// middle and down through each of its ends the fill is unbroken. With a radius of exactly half
// the height the software renderer left a one-pixel seam across both ends.
TEST(ControlKit, CapsulesAtFractionalPositionsDrawWithoutSeams) {
    // The offsets and the scale put the edges between pixels. The first capsule has its top at 2.7
    // + 10.3 * 0.8731 = 11.69 and is 44 * 0.8731 = 38.42 high, and the different heights and
    // widths give the others other fractions. Labels are empty so that no text can be taken for a
    // break in the fill.
    Scene scene(R"(
        Item {
            width: 640; height: 480
            Item {
                objectName: "frame"
                x: 3.3; y: 2.7
                scale: 0.8731
                transformOrigin: Item.TopLeft
                Column {
                    x: 10.4; y: 10.3
                    spacing: 14
                    Repeater {
                        model: [44, 41, 40, 36, 34, 28]
                        PrimaryButton {
                            required property int modelData
                            required property int index
                            objectName: "capsule" + index
                            width: 300 + index * 3.7
                            height: modelData
                            enabled: index % 2 === 0
                            text: ""
                        }
                    }
                    // The calendar's event chips: rounded, not capsules, drawn by the dozen.
                    Repeater {
                        model: 4
                        EventChip {
                            required property int index
                            objectName: "chip" + index
                            x: index * 0.37
                            width: 121.3 + index * 0.41
                            fill: "#2a2a2a"
                            title: ""
                            time: ""
                        }
                    }
                }
            }
        }
    )");
    QTest::qWait(300);  // the press feedback and the dimming settle
    const QImage image = scene.window.grabWindow();
    // Tells the fill from the light page behind it. A seam lets the page through and lifts the
    // pixel's grey to 200 or more.
    const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 200; };
    for (int i = 0; i < 6; ++i) {
        // Made by a Repeater: an item of the column, not an object of the scene.
        QQuickItem* capsule = nullptr;
        // A depth-first walk over the visual children, which include what a Repeater makes.
        // `scene.find` follows QObject children and would miss them.
        std::vector<QQuickItem*> pending{scene.window.contentItem()};
        while (!pending.empty() && !capsule) {
            QQuickItem* at = pending.back();
            pending.pop_back();
            if (at->objectName() == QStringLiteral("capsule%1").arg(i))
                capsule = at;
            for (QQuickItem* child : at->childItems())
                pending.push_back(child);
        }
        ASSERT_NE(capsule, nullptr);
        const QRectF shown = capsule->mapRectToScene(capsule->boundingRect());
        // Scene coordinates are logical while the grabbed image is in device pixels, so every
        // length is multiplied by this ratio before it is used as a pixel index.
        const qreal dpr = image.devicePixelRatio();
        // `ceil` gives the first row that is wholly inside, and 2 more keep clear of the softened
        // edge. At the far side the last whole row is `floor` - 1, so the same margin makes it -
        // 3. For the first capsule at a ratio of 1, the top is 12 + 2 = 14 and the bottom, at
        // 50.11, is 50 - 3 = 47.
        const int top = static_cast<int>(std::ceil(shown.top() * dpr)) + 2;
        const int bottom = static_cast<int>(std::floor(shown.bottom() * dpr)) - 3;
        const int left = static_cast<int>(std::ceil(shown.left() * dpr)) + 2;
        const int right = static_cast<int>(std::floor(shown.right() * dpr)) - 3;
        const int middleY = static_cast<int>(shown.center().y() * dpr);
        SCOPED_TRACE(QStringLiteral("capsule %1, %2 high").arg(i).arg(capsule->height()).toStdString());
        for (int x = left; x <= right; ++x)
            EXPECT_TRUE(dark(x, middleY)) << "a seam across the middle at x " << x;
        // Down through each end, where its curve is full height.
        const int cap = static_cast<int>(shown.height() * dpr / 2);
        // The columns lie halfway into each curve and right around its join, where a seam would
        // run. The rows start a third of `cap` inside, because halfway into the curve the fill
        // begins about 0.13 of the radius below the top; for the first capsule that means rows 20
        // to 41.
        for (const int x : {left + cap / 2, left + cap - 1, left + cap, left + cap + 1,
                            right - cap / 2, right - cap, right - cap - 1, right - cap + 1})
            for (int y = top + cap / 3; y <= bottom - cap / 3; ++y)
                EXPECT_TRUE(dark(x, y)) << "a seam down an end at " << x << ", " << y;
    }
    // A chip's fill is unbroken along the rows and columns where its corners meet its edges.
    for (int i = 0; i < 4; ++i) {
        QQuickItem* chip = nullptr;
        std::vector<QQuickItem*> pending{scene.window.contentItem()};
        while (!pending.empty() && !chip) {
            QQuickItem* at = pending.back();
            pending.pop_back();
            if (at->objectName() == QStringLiteral("chip%1").arg(i))
                chip = at;
            for (QQuickItem* child : at->childItems())
                pending.push_back(child);
        }
        ASSERT_NE(chip, nullptr);
        const qreal dpr = image.devicePixelRatio();
        const QRectF shown = chip->mapRectToScene(chip->boundingRect());
        // The `radius` property is in the chip's own units and is not scaled by the mapping, so
        // the scale is recovered from the drawn width. A radius of 6 would become ceil(6 * 0.8731)
        // = 6 pixels at a ratio of 1.
        const qreal s = shown.width() / chip->width();  // the frame's scale
        const int r = static_cast<int>(std::ceil(chip->property("radius").toReal() * s * dpr));
        // One pixel closer to the edge than for the capsules, since here the outermost rows and
        // columns are sampled as well.
        const int left = static_cast<int>(std::ceil(shown.left() * dpr)) + 1;
        const int right = static_cast<int>(std::floor(shown.right() * dpr)) - 2;
        const int top = static_cast<int>(std::ceil(shown.top() * dpr)) + 1;
        const int bottom = static_cast<int>(std::floor(shown.bottom() * dpr)) - 2;
        SCOPED_TRACE(QStringLiteral("chip %1").arg(i).toStdString());
        // The two loops form a cross: rows between the left and right corners, then columns
        // between the upper and lower ones. The corner squares are left out, because the page
        // rightly shows outside their curve.
        for (int x = left + r; x <= right - r; ++x)
            for (const int y : {top + 1, top + r / 2, bottom - r / 2, bottom - 1})
                EXPECT_TRUE(dark(x, y)) << "a mark across the chip at " << x << ", " << y;
        for (int y = top + r; y <= bottom - r; ++y)
            for (const int x : {left + 1, left + r / 2, right - r / 2, right - 1})
                EXPECT_TRUE(dark(x, y)) << "a mark down the chip at " << x << ", " << y;
    }
}

TEST(ControlKit, SegmentedControlMovesWithTheArrowsAndStopsAtItsEnds) {
    // The control reports the chosen segment through `activated`, and the scene's handler writes
    // `currentIndex`, as an owner would. The arrow keys step on from that value.
    Scene scene(R"(
        SegmentedControl {
            objectName: "segments"
            model: ["Light", "Dark", "System"]
            onActivated: (index) => currentIndex = index
        })");
    auto* segments = scene.find("segments");
    // The signal is named as text because it is declared in QML and has no C++ member to point at.
    // The spy has to exist before the first key, or that key's signal would be lost.
    QSignalSpy activated(segments, SIGNAL(activated(int)));
    scene.press(Qt::Key_Tab);
    ASSERT_EQ(scene.focused(), "segments");
    EXPECT_TRUE(ringShown(segments));
    scene.press(Qt::Key_Left);  // already first: nothing
    scene.press(Qt::Key_Right);
    scene.press(Qt::Key_Right);
    scene.press(Qt::Key_Right);  // already last: nothing
    // From index 0, Left does nothing, two Rights go to 1 and 2, and the third does nothing: two
    // signals for four keys. Wrapping around at either end would make it more.
    ASSERT_EQ(activated.count(), 2);
    EXPECT_EQ(segments->property("currentIndex").toInt(), 2);
    scene.press(Qt::Key_Left);
    EXPECT_EQ(segments->property("currentIndex").toInt(), 1);
}

TEST(ControlKit, MenuFocusesItsFirstUsableRowArrowsMoveAndEscapeCloses) {
    // The first row is unavailable, so focus on opening has to pass it and go to "settings". The
    // two usable rows write different numbers to `chosen`, which shows which one was pressed.
    Scene scene(R"(
        Item {
            width: 400; height: 300
            property int chosen: 0
            MenuCard {
                id: menu
                objectName: "menu"
                accessibleName: "Account"
                MenuRow { objectName: "language"; text: "Language"; unavailable: "Not yet" }
                MenuRow { objectName: "settings"; text: "Settings"; onClicked: chosen = 1 }
                MenuRow { objectName: "signOut"; text: "Sign out"; onClicked: chosen = 2 }
            }
        })");
    auto* menu = scene.find("menu");
    // Called by name, as `open` is reached through the meta-object without any C++ type for the
    // menu. Opening may take several frames, so focus is looked at only once `opened` is true.
    QMetaObject::invokeMethod(menu, "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }));
    EXPECT_EQ(scene.focused(), "settings");
    scene.press(Qt::Key_Down);
    EXPECT_EQ(scene.focused(), "signOut");
    scene.press(Qt::Key_Up);
    EXPECT_EQ(scene.focused(), "settings");
    scene.press(Qt::Key_Return);
    EXPECT_EQ(scene.count("chosen"), 1);
    scene.press(Qt::Key_Escape);
    // Closing is waited for as well, since the menu may stay visible for a while after the key.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }));
}

TEST(ControlKit, SearchFieldClearsThroughItsOwnerAndDimmingLayerTakesClicks) {
    // Later siblings lie on top: the mouse area at the bottom, the dimming layer over it, the
    // search field above both. The field's `onEdited` handler is the only thing here that writes
    // the edited value back to `text`.
    Scene scene(R"(
        Item {
            width: 400; height: 300
            property int dismissals: 0
            property int clicksUnder: 0
            MouseArea { anchors.fill: parent; onClicked: clicksUnder++ }
            DimmingLayer { objectName: "dim"; anchors.fill: parent; onDismissed: dismissals++ }
            SearchField {
                objectName: "search"
                width: 240
                text: "plan"
                onEdited: (value) => text = value
            }
        })");
    auto* clear = scene.find("search-field-clear");
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->property("visible").toBool());
    // Emits the button's signal directly. The field must then report an empty value through
    // `edited`, the handler stores it, and the clear button hides because there is nothing left to
    // clear.
    QMetaObject::invokeMethod(clear, "clicked");
    EXPECT_EQ(scene.find("search")->property("text").toString(), QString());
    EXPECT_FALSE(clear->property("visible").toBool());
    // The field starts at the origin and is 240 wide, so x = 300 is beside it and the click lands
    // on the dimming layer. The layer must take it as a dismissal and keep it from the mouse area
    // below.
    QTest::mouseClick(&scene.window, Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_EQ(scene.count("dismissals"), 1);
    EXPECT_EQ(scene.count("clicksUnder"), 0);
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

// A switch of the appearance while controls are shown reaches every colour at once, also those
// the Theme derives from an opacity, in both directions.
TEST(ControlKit, ColoursFollowALiveAppearanceSwitchBothWays) {
    // Two of the colours come from function calls on the theme with an opacity. Such a binding has
    // to be evaluated again on a switch just like a plain property.
    Scene scene(R"(
        Column {
            Rectangle { objectName: "derived"; width: 10; height: 10; color: Theme.current.hairline(0.1) }
            Rectangle { objectName: "frost"; width: 10; height: 10; color: Theme.current.frost(0.9) }
            SecondaryButton { objectName: "button"; text: "Cancel" }
        })");
    // Returns copies, so a snapshot keeps its values when the controls change afterwards.
    const auto colours = [&] {
        return std::vector<QColor>{scene.find("derived")->property("color").value<QColor>(),
                                   scene.find("frost")->property("color").value<QColor>(),
                                   scene.find("button")->property("fillColor").value<QColor>(),
                                   scene.find("button")->property("contentColor").value<QColor>()};
    };
    const auto light = colours();
    // Read again on the next line with no wait, so the switch has to reach every binding before
    // `setMode` returns.
    scene.appearance.setMode(QStringLiteral("dark"));
    const auto dark = colours();
    for (std::size_t i = 0; i < light.size(); ++i)
        EXPECT_NE(light[i], dark[i]) << i;
    scene.appearance.setMode(QStringLiteral("light"));
    // Exact equality with the first snapshot. It also relies on a scene with fresh defaults
    // starting out with the colours of the light mode.
    EXPECT_EQ(colours(), light);
}

// How many pixels of each row of `area` carry ink (well off the row's first pixel, the fill).
std::vector<int> inkPerRow(const QImage& image, const QRect& area) {
    // One count per row, from the top of `area` down, both edges included. `area` must lie inside
    // the image and its leftmost column must be free of ink, as that pixel is the row's reference.
    // With a fill of 230, a pixel of 220 is taken as fill and one of 40 as ink.
    std::vector<int> rows;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const int fill = qGray(image.pixel(area.left(), y));
        int ink = 0;
        for (int x = area.left(); x <= area.right(); ++x)
            ink += std::abs(qGray(image.pixel(x, y)) - fill) > 12 ? 1 : 0;
        rows.push_back(ink);
    }
    return rows;
}

// Given a reason, every kit button is the one unavailable action whatever its own disabled look
// and whatever its own `enabled` says: off, 0.45, no longer a button, heard by the reason's
// headline and next step as given beside the tooltip (the tooltip keeps the feature's name before
// them, in whatever form a translation gives it); available again, it is a button once more.
TEST(ControlKit, AnUnavailableButtonIsDimmedHeardByItsReasonAndNoLongerAButton) {
    // The ways of being unavailable are mixed on purpose: by the reason alone, against `enabled:
    // true`, and together with `enabled: false`. All but "own" and "plain" hang on `open`, so one
    // property on the root makes them available and back.
    Scene scene(R"(
        Column {
            property bool open: false
            property int clicks: 0
            readonly property string help: open ? "" : "Ship It: Turned off for this workspace. "
                                                       + "A workspace owner can turn this back on."
            readonly property string hint: open ? "" : "Turned off for this workspace. "
                                                       + "A workspace owner can turn this back on."
            // The reason alone turns it off.
            PrimaryButton { objectName: "primary"; text: "Ship"
                            unavailableReason: parent.help; unavailableHint: parent.hint
                            onClicked: parent.clicks++ }
            SecondaryButton { objectName: "secondary"; text: "Ship"; enabled: true
                              unavailableReason: parent.help; unavailableHint: parent.hint
                              onClicked: parent.clicks++ }
            IconButton { objectName: "icon"; symbol: "xmark"; accessibleName: "Ship"
                         enabled: parent.open; unavailableReason: parent.help
                         unavailableHint: parent.hint }
            PillButton { objectName: "pill"; text: "Ship"; enabled: parent.open
                         unavailableReason: parent.help; unavailableHint: parent.hint }
            // A tooltip in another form: what is heard is the hint, not a reading of it.
            SecondaryButton { objectName: "translated"; text: "Ship"
                              unavailableReason: parent.open ? "" : "Ship It : " + parent.hint
                              unavailableHint: parent.hint }
            SecondaryButton { objectName: "own"; text: "Open"; enabled: false
                              unavailableReason: "The file is still uploading."
                              unavailableHint: "The file is still uploading." }
            SecondaryButton { objectName: "plain"; text: "Never"; enabled: false }
        })");
    // Fatal, since `find` goes through `root` without a check.
    ASSERT_NE(scene.root, nullptr);
    const QString hint = QStringLiteral(
        "Turned off for this workspace. A workspace owner can turn this back on.");
    // An ASSERT in here leaves only the lambda, so the test goes on to the next button after a
    // failure.
    const auto expectUnavailable = [&](const char* name, const QString& description) {
        auto* button = qobject_cast<QQuickItem*>(scene.find(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->isEnabled()) << name;
        // The opacity may be on its way to its value, so it is waited for, and compared with a
        // tolerance because it is a floating-point value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return qFuzzyCompare(button->opacity(), 0.45); }))
            << name << " drawn at " << button->opacity();
        auto* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr) << name;
        EXPECT_NE(accessible->role(), QAccessible::Button) << name;
        EXPECT_EQ(accessible->text(QAccessible::Description), description) << name;
    };
    // "own" is left out: its reason is fixed text and does not go away when `open` is set.
    const char* const reasoned[] = {"primary", "secondary", "icon", "pill", "translated"};
    for (const char* name : reasoned)
        expectUnavailable(name, hint);
    expectUnavailable("own", QStringLiteral("The file is still uploading."));
    // Disabled for no given reason: the button's own disabled look, still a button.
    auto* plain = qobject_cast<QQuickItem*>(scene.find("plain"));
    // 0.5 against 0.45 is what tells a button's own disabled look from the unavailable one.
    EXPECT_DOUBLE_EQ(plain->opacity(), 0.5);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(plain)->role(), QAccessible::Button);
    // Off means off: neither a click nor a key presses it.
    for (const char* name : {"primary", "secondary"}) {
        auto* button = qobject_cast<QQuickItem*>(scene.find(name));
        // Two routes are tried: a real click at the button's centre, and `activate` called
        // directly. The direct call does not pass through the event delivery that holds input back
        // from a disabled item, so the button has to refuse it itself.
        QTest::mouseClick(button->window(), Qt::LeftButton, {},
                          button->mapToScene(button->boundingRect().center()).toPoint());
        QMetaObject::invokeMethod(button, "activate");
    }
    EXPECT_EQ(scene.root->property("clicks").toInt(), 0);

    // Empties the reason and the hint and turns `enabled` on where it is bound, so every button in
    // `reasoned` changes through its bindings alone.
    scene.root->setProperty("open", true);
    for (const char* name : reasoned) {
        auto* button = qobject_cast<QQuickItem*>(scene.find(name));
        EXPECT_TRUE(button->isEnabled()) << name;
        EXPECT_TRUE(QTest::qWaitFor([&] { return qFuzzyCompare(button->opacity(), 1.0); }))
            << name;
        auto* accessible = QAccessible::queryAccessibleInterface(button);
        EXPECT_EQ(accessible->role(), QAccessible::Button) << name;
        EXPECT_TRUE(accessible->text(QAccessible::Description).isEmpty()) << name;
    }
    auto* primary = qobject_cast<QQuickItem*>(scene.find("primary"));
    QMetaObject::invokeMethod(primary, "activate");
    // Exactly 1: the same call that was refused above now counts, and the earlier attempts have
    // left nothing behind.
    EXPECT_EQ(scene.root->property("clicks").toInt(), 1);
    // And back once more, since a binding overwritten during the first change would fail to follow
    // the second.
    scene.root->setProperty("open", false);
    for (const char* name : {"primary", "secondary", "pill"})
        expectUnavailable(name, hint);
}

// Under the software renderer a dimmed button is drawn whole first and then placed: its label
// keeps the tops of its capitals (drawn at another size than the button's own, the renderer cut
// each letter at the box it had worked out for the button's size).
TEST(ControlKit, ADimmedButtonKeepsTheTopsOfItsLabel) {
    // Loaded before the scene is made, so that the labels are laid out with these fonts from the
    // first frame.
    AppearanceFonts::load();
    // Four equal buttons, the first enabled as the reference. They are (28 + 9.5) * 0.9653 = 36.2
    // apart, with tops near 12.64, 48.84, 85.04 and 121.24, so each one falls differently on the
    // pixel grid.
    Scene scene(R"(
        Item {
            width: 640; height: 480
            Item {
                x: 3.3; y: 2.7
                scale: 0.9653
                transformOrigin: Item.TopLeft
                Column {
                    x: 10.4; y: 10.3
                    spacing: 9.5
                    Repeater {
                        model: 4
                        SecondaryButton {
                            required property int index
                            objectName: index === 0 ? "whole" : "dimmed" + index
                            height: 28
                            leftPadding: 14
                            rightPadding: 14
                            fillColor: Theme.raisedControlFill
                            font: Theme.font("label")
                            text: "TTTT TTTT"
                            enabled: index === 0
                        }
                    }
                }
            }
        }
    )");
    ASSERT_NE(scene.root, nullptr);
    const QImage image = scene.window.grabWindow().convertToFormat(QImage::Format_RGB32);
    // A row of capital T: the first row with ink is their bars, several times wider than the
    // stems below them; cut off, the first row with ink is a stem.
    for (const char* name : {"whole", "dimmed1", "dimmed2", "dimmed3"}) {
        // Found through the visual tree, because these buttons are made by a Repeater.
        auto* button = testing_render::itemNamed(scene.window.contentItem(), QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        const QRectF box = button->mapRectToScene(button->boundingRect());
        // Ten in from the side is still within the padding of 14 * 0.9653 = 13.5, so the left
        // column is plain fill, as `inkPerRow` needs. Three off the top and bottom keep the
        // button's edge out, and the intersection keeps every pixel read inside the image.
        const QRect band = QRectF(box.left() + 10, box.top() + 3, box.width() - 20,
                                  box.height() - 6)
                               .toAlignedRect()
                               .intersected(image.rect());
        std::vector<int> rows = inkPerRow(image, band);
        // Drops the blank rows above and below the text, so that `rows[0]` is the first row with
        // ink. The check for at least four rows then makes the indexing below valid.
        std::erase(rows, 0);
        ASSERT_GE(rows.size(), 4u) << name << ": no label";
        // The middle inked row crosses only the stems of the capitals.
        const int stems = rows[rows.size() / 2];
        // The better of the first two rows is taken, since the topmost may be too faint to count
        // in full. With eight letters, stems of 2 pixels and bars of 8, the rows hold 16 and 64,
        // and 64 is well above 32; with the bars cut off, the first rows hold 16 and fail.
        EXPECT_GE(std::max(rows[0], rows[1]), 2 * stems)
            << name << ": the tops of the letters are cut (" << rows[0] << ", " << rows[1]
            << " inked against " << stems << " in a row of stems)";
    }
}

}  // namespace
}  // namespace velnor
