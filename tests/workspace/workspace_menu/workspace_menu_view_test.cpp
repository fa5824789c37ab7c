// The workspace menu, the header and the members popover on screen: drawn in the light and the
// dark appearance, and the menu driven from the rail by keyboard alone: open it, switch, open the
// create surface, and walk back out with Escape to find the focus on the trigger again.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string_view>

#include "core/design/motion.h"
#include "core/design/palette.h"
#include "core/services/release/update_servicing.h"
#include "core/stores/workspace/workspace_onboarding_store.h"
#include "core/stores/workspace/workspace_rail_store.h"
#include "core/stores/workspace/workspace_spaces_store.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/design/logo_mark_check.h"
#include "tests/workspace/item_tree.h"
#include "tests/workspace/marked_translator.h"
#include "tests/workspace/render_capture.h"
#include "tests/workspace/screen_reader_on.h"
#include "tests/workspace/stepped_animations.h"
#include "tests/workspace/workspace_menu/scripted_navigation.h"
#include "workspace/app/workspace_canvas_factory.h"
#include "workspace/viewmodels/onboarding/onboarding_view_model.h"
#include "workspace/viewmodels/shell/icon_rail_view_model.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"

namespace velnor {
namespace {

using testing_menu::ScriptedActions;
using testing_menu::ScriptedNavigationSource;
using testing_menu::workspaceID;
using testing_render::capture;
using testing_render::expectReadable;
using testing_render::save;

// Draws the real QML views over a workspace store and scripted navigation, and drives them with
// synthetic mouse and key events. capture() shows one QML file in a window of the given size,
// onPanel prepares that window, and the last callback acts on it and checks it; save() keeps the
// picture. Results are read from the drawn items, from their accessible interfaces, and from the
// store, the trigger and the recorded calls behind them. These models outlive each capture, so
// their state carries over to the next one in the same test.
struct WorkspaceMenuViews : testing_workspace::WorkspaceStoreFixture {
    // Members are initialised in the order they are declared. The rail and the canvas below are
    // built from the store, and the trigger from the source, so each of those has to stand before
    // its users.
    std::shared_ptr<WorkspaceStore> store = makeStore();
    ScriptedActions actions;
    ScriptedNavigationSource source;
    // The key source answers K1 each time. A recorded create call is therefore the same for a
    // retry and for a new attempt, so these tests cannot tell the two apart.
    WorkspaceMenuTriggerViewModel trigger{{source, executor, [] { return std::string("K1"); }}};
    IconRailViewModel rail{store};
    UnavailableUpdateService updates;
    // Built for the header, the members popover and the account menu that some tests draw. Its own
    // tenant context is empty: the workspace menu takes its context from the scripted source
    // instead.
    std::unique_ptr<WorkspaceCanvasViewModel> canvasOwner = makeWorkspaceCanvas({
        .store = store,
        .clock = executor.clock(),
        .executor = executor,
        .updates = updates,
        .tenantContext = [] { return std::optional<WorkspaceTenantNavigationContext>(); },
        .reduceMotion = [] { return false; },
        .openURL = [](const std::string&) {},
        .signOut = [] {},
        .pricingURL = "https://pricing.test/",
    });
    // Dereferences the owner above while the fixture is being constructed, so it has to follow it.
    WorkspaceCanvasViewModel& canvas = *canvasOwner;

    // The starting context has Acme as the current workspace, Beta Research at version 2 and Gamma
    // at version 1. Tests that set a context of their own replace it whole, and most of those
    // leave Gamma out.
    void SetUp() override {
        source.set(actions.context({{workspaceID('b'), "Beta Research", 2},
                                    {workspaceID('c'), "Gamma", 1}}));
        rail.setMenuTrigger(&trigger);
    }

    // The window takes the panel's fill, as the popover and the header sit on it.
    static void onPanel(QQuickItem& item) {
        // Evaluated in the item's own QML context, so the fill is the one for the appearance the
        // capture was made in, light or dark.
        QQmlExpression fill(qmlContext(&item), &item, QStringLiteral("Theme.detailPanelFill"));
        item.window()->setColor(fill.evaluate().value<QColor>());
    }

    // Searches the QObject children and returns the first match, visible or not, or null. Items
    // that hang on the root only by their visual parent, such as a repeater's delegates, are not
    // reached this way; drawn() finds those.
    static QQuickItem* named(QQuickItem& root, const QString& name) {
        for (auto* child : root.findChildren<QQuickItem*>())
            if (child->objectName() == name)
                return child;
        return nullptr;
    }
    // By the visual tree from the window down: repeater delegates and the popups on the overlay.
    static QQuickItem* drawn(QQuickItem& from, const QString& name) {
        // Depth first, beginning with the item itself, and without regard to visibility. A match
        // proves that the item is in the tree; callers that need it on screen ask isVisible() as
        // well.
        if (from.objectName() == name)
            return &from;
        for (auto* child : from.childItems())
            if (auto* found = drawn(*child, name))
                return found;
        return nullptr;
    }
    static QQuickItem* drawn(QQuickWindow& window, const QString& name) {
        return drawn(*window.contentItem(), name);
    }
    static QString focused(QQuickWindow& window) {
        // Gives an empty string when nothing has the focus, which is also the answer for a focused
        // item without an object name. Compare it with a real name only.
        return window.activeFocusItem() ? window.activeFocusItem()->objectName() : QString();
    }
    // Focus moves one turn after the event that asks for it.
    static bool focusReaches(QQuickWindow& window, const QString& name) {
        // Runs the event loop until the name matches, for two seconds at most. False therefore
        // means that the focus did not arrive in that time, not merely that it was late by a turn.
        return QTest::qWaitFor([&] { return focused(window) == name; }, 2000);
    }
    // The tooltip is drawn on the window's overlay, outside the hovered item's own children.
    static bool shows(QQuickItem* item, const QString& wanted) {
        // A hidden item ends the search of its whole subtree, so the text left in a closed tooltip
        // does not count as shown.
        if (!item->isVisible())
            return false;
        // The whole text has to match. "Theme, Dark" is not found in a tip that reads "Theme,
        // Dark, selected", and the tests of the theme tooltips depend on this.
        if (item->inherits("QQuickText") && item->property("text").toString() == wanted)
            return true;
        for (auto* child : item->childItems())
            if (shows(child, wanted))
                return true;
        return false;
    }
    // Presses Tab until the named item has the focus or the limit is used up, then says whether it
    // got there. If the item already has the focus, no key is sent.
    static bool tabTo(QQuickWindow& window, const QString& name, int limit = 30) {
        for (int i = 0; i < limit && focused(window) != name; ++i)
            QTest::keyClick(&window, Qt::Key_Tab);
        return focused(window) == name;
    }
};

// Six pictures in each appearance, all from the same models. The trigger is opened for the first,
// moved to the create surface for the second and dismissed before the header is drawn.
TEST_F(WorkspaceMenuViews, MenuHeaderAndMembersInLightAndDark) {
    for (const bool dark : {false, true}) {
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        trigger.toggle();
        save(capture(dark, "qml/workspace_menu/SecureWorkspaceSwitcherPopover.qml",
                     {{"viewModel", QVariant::fromValue(trigger.switcher())}}, {252, 420},
                     onPanel,
                     // Rows and tabs are a repeater's, which the check cannot reach; the pictures show them.
                     expectReadable({"Workspaces", "Create workspace"},
                                    "workspace-menu" + suffix)),
             "workspace-menu" + suffix);
        trigger.switcher()->openCreate();
        save(capture(dark, "qml/workspace_menu/SecureWorkspaceSwitcherPopover.qml",
                     {{"viewModel", QVariant::fromValue(trigger.switcher())}}, {252, 420},
                     onPanel,
                     expectReadable({"Name your workspace", "Cancel"},
                                    "workspace-menu-create" + suffix)),
             "workspace-menu-create" + suffix);
        // toggle() closes an open menu, so the menu must be closed here: otherwise the dark pass
        // would begin by closing it instead of opening it. The false asks for no focus return, as
        // no trigger is on screen.
        trigger.dismiss(false);
        store->selectTab(WorkspaceTab::channel);
        save(capture(dark, "qml/workspace_menu/WorkspaceHeaderView.qml",
                     {{"viewModel", QVariant::fromValue(canvas.header())},
                      {"refreshButton", QVariant::fromValue(canvas.refreshButton())}},
                     {1000, 76}, onPanel,
                     expectReadable({canvas.header()->title()},
                                    "workspace-header" + suffix)),
             "workspace-header" + suffix);
        save(capture(dark, "qml/workspace_menu/MembersPopover.qml",
                     {{"viewModel", QVariant::fromValue(canvas.header()->membersPopover())}},
                     {300, 360}, onPanel,
                     expectReadable({"Channel members"}, "members-popover" + suffix)),
             "members-popover" + suffix);
        // The rail's top with the menu's trigger, at rest and with the keyboard's focus on it.
        const QVariantMap railView{{"viewModel", QVariant::fromValue(&rail)}};
        save(capture(dark, "qml/shell/IconRailView.qml", railView, {60, 300}, onPanel),
             "icon-rail-trigger" + suffix);
        save(capture(dark, "qml/shell/IconRailView.qml", railView, {60, 300}, onPanel,
                     [](QQuickWindow& window, QQuickItem&) {
                         // Tab can move the active focus only in a window that has the keyboard,
                         // so the window is activated and that is waited for before the first key.
                         window.requestActivate();
                         ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                         ASSERT_TRUE(tabTo(window, QStringLiteral("workspace-menu-trigger")));
                     }),
             "icon-rail-trigger-focused" + suffix);
    }
}

// The presence dot is drawn in the desktop's status green, and only someone offline is grey, in
// either appearance: the pixel at each dot's centre.
// The members popover hangs on the chip and follows the header's `isMembersPresented`, which
// starts false; a click on the chip opens the people page, not the popover.
TEST_F(WorkspaceMenuViews, TheMembersPopoverIsAttachedToTheChipAndFollowsItsFlag) {
    store->selectTab(WorkspaceTab::channel);
    // The window is 500 high where the header's own picture takes 76, so that the popover has room
    // to open below the chip.
    capture(false, "qml/workspace_menu/WorkspaceHeaderView.qml",
            {{"viewModel", QVariant::fromValue(canvas.header())},
             {"refreshButton", QVariant::fromValue(canvas.refreshButton())}},
            {1000, 500}, onPanel, [&](QQuickWindow& window, QQuickItem& root) {
                const QString popoverName = QStringLiteral("members-popover");
                EXPECT_FALSE(root.property("isMembersPresented").toBool());
                // Null, not merely hidden: until the flag is set the popover has no item anywhere
                // in the window.
                EXPECT_EQ(drawn(window, popoverName), nullptr);
                // The flag is set on the root item directly, with no pointer involved. The popover
                // appears some turns later, so it is waited for and must be visible, not just
                // created.
                root.setProperty("isMembersPresented", true);
                QQuickItem* popover = nullptr;
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] {
                        popover = drawn(window, popoverName);
                        return popover && popover->isVisible();
                    },
                    2000));
                auto* chip = drawn(window, QStringLiteral("workspace-header-members"));
                ASSERT_NE(chip, nullptr);
                // The chip's lower left corner in window coordinates. The popover's top may touch
                // this line but not lie above it, which would cover the chip.
                const QPointF below = chip->mapToScene(QPointF(0, chip->height()));
                EXPECT_GE(popover->mapToScene(QPointF()).y(), below.y());
                root.setProperty("isMembersPresented", false);
                // Closing takes a moment as well. The test waits until the popover has left the
                // window's tree, so that the click below meets the chip alone.
                EXPECT_TRUE(
                    QTest::qWaitFor([&] { return drawn(window, popoverName) == nullptr; }, 2000));
                // The chip's own action: the people page.
                const QPoint centre =
                    chip->mapToScene(QPointF(chip->width() / 2, chip->height() / 2)).toPoint();
                QTest::mouseClick(&window, Qt::LeftButton, {}, centre);
                EXPECT_TRUE(store->isOverlayPresented(WorkspaceOverlay::people));
                EXPECT_FALSE(root.property("isMembersPresented").toBool());
            });
}

// The header's title is plain text to assistive technology, heard by its spoken name: no heading.
TEST_F(WorkspaceMenuViews, TheHeaderTitleIsPlainTextNotAHeading) {
    // Held from before the view is made until the test returns, so the items are created with a
    // screen reader already running.
    testing_workspace::ScreenReaderOn reader;
    store->selectTab(WorkspaceTab::channel);
    capture(false, "qml/workspace_menu/WorkspaceHeaderView.qml",
            {{"viewModel", QVariant::fromValue(canvas.header())},
             {"refreshButton", QVariant::fromValue(canvas.refreshButton())}},
            {1000, 500}, onPanel, [&](QQuickWindow& window, QQuickItem&) {
                auto* title = drawn(window, QStringLiteral("workspace-header-title"));
                ASSERT_NE(title, nullptr);
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(title);
                ASSERT_NE(face, nullptr);
                EXPECT_EQ(face->role(), QAccessible::StaticText);
                // Compared with the spoken name from the view model, which need not be the same as
                // the title that is drawn.
                EXPECT_EQ(face->text(QAccessible::Name), canvas.header()->titleAccessibleName());
            });
}

// The tabs are plain buttons: held down they neither shrink nor fade, and the shown one is heard
// as selected, as it is drawn. The members chip is heard by what it shows, the count, with
// "Channel members" only its help.
TEST_F(WorkspaceMenuViews, TheHeaderTabsArePlainAndTheMembersChipIsHeardByItsCount) {
    testing_workspace::ScreenReaderOn reader;
    testing_render::SteppedAnimations animations;
    store->selectTab(WorkspaceTab::channel);
    capture(false, "qml/workspace_menu/WorkspaceHeaderView.qml",
            {{"viewModel", QVariant::fromValue(canvas.header())},
             {"refreshButton", QVariant::fromValue(canvas.refreshButton())}},
            {1000, 500}, onPanel, [&](QQuickWindow& window, QQuickItem&) {
                // All four tabs are asked, not just the shown one, so a second tab told as
                // selected fails as surely as a channel tab that is not.
                for (const char* id : {"channel", "files", "calendar", "signals"}) {
                    auto* tab = drawn(window, QStringLiteral("workspace-tab-") + id);
                    ASSERT_NE(tab, nullptr) << id;
                    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(tab);
                    ASSERT_NE(face, nullptr) << id;
                    EXPECT_EQ(face->role(), QAccessible::Button) << id;
                    EXPECT_EQ(face->state().selected, std::string_view(id) == "channel") << id;
                }
                auto* chip = drawn(window, QStringLiteral("workspace-header-members"));
                ASSERT_NE(chip, nullptr);
                QAccessibleInterface* said = QAccessible::queryAccessibleInterface(chip);
                ASSERT_NE(said, nullptr);
                EXPECT_EQ(said->role(), QAccessible::Button);
                // The name is the bare number: with twelve members the chip is heard as "12". The
                // words "Channel members" are checked apart, as the help text.
                EXPECT_EQ(said->text(QAccessible::Name),
                          QString::number(canvas.header()->memberCount()));
                EXPECT_EQ(canvas.header()->membersHelp(), QStringLiteral("Channel members"));

                auto* files = drawn(window, QStringLiteral("workspace-tab-files"));
                ASSERT_NE(files, nullptr);
                EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(window, *files, animations.driver));
                // The press that was held ends as a click, so the store has moved to the Files
                // tab. This also shows that the tab took the press: one that ignored it would have
                // kept its look too.
                EXPECT_EQ(store->state().selectedTab, WorkspaceTab::files);
            });
}

// The channel's mark before the header's title is not heard: the title says what it is.
TEST_F(WorkspaceMenuViews, TheHeadersChannelMarkIsNotHeard) {
    testing_workspace::ScreenReaderOn reader;
    store->selectTab(WorkspaceTab::channel);
    // The mark under test belongs to a channel, so the header must have one; otherwise there would
    // be nothing to be silent about.
    ASSERT_TRUE(canvas.header()->hasChannel());
    capture(false, "qml/workspace_menu/WorkspaceHeaderView.qml",
            {{"viewModel", QVariant::fromValue(canvas.header())},
             {"refreshButton", QVariant::fromValue(canvas.refreshButton())}},
            {1000, 500}, onPanel, [&](QQuickWindow& window, QQuickItem&) {
                auto* mark = drawn(window, QStringLiteral("workspace-header-mark"));
                ASSERT_NE(mark, nullptr);
                // Walks the accessible tree from the window and fails for the mark and for each
                // item inside it. Nodes with no QQuickItem behind them give a null cast and are
                // passed over.
                testing_workspace::eachAccessible(
                    QAccessible::queryAccessibleInterface(&window), [&](QAccessibleInterface& face) {
                        auto* item = qobject_cast<QQuickItem*>(face.object());
                        if (item == mark || (item && mark->isAncestorOf(item)))
                            ADD_FAILURE() << "heard: " << face.role() << " "
                                          << face.text(QAccessible::Name).toStdString();
                    });
            });
}

// The workspace menu's "Workspaces" is plain text to assistive technology, heard once: neither a
// heading nor also the name of the menu around it.
TEST_F(WorkspaceMenuViews, TheMenuTitleIsPlainTextHeardOnce) {
    const testing_workspace::ScreenReaderOn screenReader;
    // The popover is drawn on its own here, without the rail, from the trigger's switcher. Opening
    // the trigger first puts the switcher in the state it has in a menu the user opened.
    trigger.toggle();
    ASSERT_TRUE(trigger.menuPresented());
    capture(false, "qml/workspace_menu/SecureWorkspaceSwitcherPopover.qml",
            {{"viewModel", QVariant::fromValue(trigger.switcher())}}, {252, 420}, onPanel,
            [&](QQuickWindow& window, QQuickItem&) {
                auto* title = drawn(window, QStringLiteral("secure-workspace-title"));
                ASSERT_NE(title, nullptr);
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(title);
                ASSERT_NE(face, nullptr);
                EXPECT_EQ(face->role(), QAccessible::StaticText);
                EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Workspaces"));
                // Each node whose name is exactly the title adds 1. The title alone gives 1; a
                // surrounding menu that took the same words as its name would make it 2.
                int namedAsTitle = 0;
                testing_workspace::eachAccessible(
                    QAccessible::queryAccessibleInterface(&window),
                    [&](QAccessibleInterface& node) {
                        namedAsTitle += node.text(QAccessible::Name) == "Workspaces";
                    });
                EXPECT_EQ(namedAsTitle, 1) << "only the title says it";
            });
}

// The create form's "Name your workspace" is heard as the text it is, not as a heading.
TEST_F(WorkspaceMenuViews, TheCreateFormsTitleIsPlainTextNotAHeading) {
    const testing_workspace::ScreenReaderOn screenReader;
    trigger.toggle();
    ASSERT_TRUE(trigger.menuPresented());
    // Opened before the view is made, so the popover has to come up on the create surface straight
    // away rather than change over to it.
    trigger.switcher()->openCreate();
    capture(false, "qml/workspace_menu/SecureWorkspaceSwitcherPopover.qml",
            {{"viewModel", QVariant::fromValue(trigger.switcher())}}, {252, 520}, onPanel,
            [&](QQuickWindow& window, QQuickItem&) {
                QQuickItem* title = nullptr;
                // The return holds an assignment, not a comparison: the item found ends the wait
                // and stays in title for the checks that follow.
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    return (title = drawn(window, QStringLiteral("create-workspace-heading")));
                }));
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(title);
                ASSERT_NE(face, nullptr);
                EXPECT_EQ(face->role(), QAccessible::StaticText);
                EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Name your workspace"));
                int namedAsTitle = 0;
                testing_workspace::eachAccessible(
                    QAccessible::queryAccessibleInterface(&window),
                    [&](QAccessibleInterface& node) {
                        namedAsTitle += node.text(QAccessible::Name) == "Name your workspace";
                    });
                EXPECT_EQ(namedAsTitle, 1) << "only the title says it";
            });
}

// Reads the pixel from a grabbed picture instead of asking the dot for its colour, so what is
// checked is what was painted. Grey is expected for offline and green for each other presence,
// away included.
TEST_F(WorkspaceMenuViews, PresenceDotsAreStatusGreenAndOfflineGrey) {
    // The largest channel holds everyone: someone away, who is green too, and someone offline.
    const auto& channels = store->channels();
    // Picks the first channel with the highest member count. For an empty list max_element returns
    // end(), which the assertion below catches before the iterator is used.
    const auto largest = std::max_element(
        channels.begin(), channels.end(),
        [](const auto& a, const auto& b) { return a.memberCount < b.memberCount; });
    ASSERT_NE(largest, channels.end());
    store->openChannel(largest->id);
    store->selectTab(WorkspaceTab::channel);
    const auto members = store->selectedChannelMembers();
    // The test data must contain someone away and someone offline. Without both, the loop below
    // could pass without having looked at the two cases that matter.
    for (const auto presence : {WorkspaceMember::Presence::away, WorkspaceMember::Presence::offline})
        ASSERT_TRUE(std::any_of(members.begin(), members.end(),
                                [&](const WorkspaceMember& m) { return m.presence == presence; }));
    for (const bool dark : {false, true}) {
        const auto scheme = dark ? ColorScheme::dark : ColorScheme::light;
        // The height allows 52 for each member and 80 for the rest: ten members give a window 600
        // high.
        capture(dark, "qml/workspace_menu/MembersPopover.qml",
                {{"viewModel", QVariant::fromValue(canvas.header()->membersPopover())}},
                // Tall enough that every member's row is drawn, none scrolled out.
                {300, int(members.size()) * 52 + 80}, onPanel,
                [&](QQuickWindow& window, QQuickItem&) {
                    const QImage picture = window.grabWindow();
                    // The picture is in device pixels, the items in logical ones. With a ratio of
                    // 2, a dot centred at (20, 30) is read at (40, 60); without the factor the
                    // pixel would come from somewhere else in the popover.
                    const qreal ratio = window.devicePixelRatio();
                    int checked = 0;
                    for (const auto& member : members) {
                        QQuickItem* dot = drawn(
                            window, "presence-dot-" + QString::fromStdString(member.id.uuidString()));
                        ASSERT_NE(dot, nullptr) << member.name;
                        const Color want = (member.presence == WorkspaceMember::Presence::offline
                                                ? velnor_palette::systemGray
                                                : velnor_palette::systemGreen)
                                               .value(scheme);
                        const QPointF centre =
                            dot->mapToScene({dot->width() / 2, dot->height() / 2}) * ratio;
                        const QColor pixel = picture.pixelColor(centre.toPoint());
                        // The palette's channels run from 0 to 1, the picture's from 0 to 255. A
                        // channel of 0.5 becomes 128 after rounding, and a drawn value from 125 to
                        // 131 is accepted, which leaves room for blending and rounding in the
                        // renderer.
                        const auto near = [](double channel, int drawnValue) {
                            return std::abs(int(std::lround(channel * 255)) - drawnValue) <= 3;
                        };
                        EXPECT_TRUE(near(want.red, pixel.red()) && near(want.green, pixel.green()) &&
                                    near(want.blue, pixel.blue()))
                            << member.name << (dark ? " dark " : " light ")
                            << pixel.name().toStdString();
                        ++checked;
                    }
                    EXPECT_EQ(checked, int(members.size()));
                });
    }
}

// The popover is read as what it draws: its title is plain text named by its words, told neither
// as a heading nor twice by a name the popover gives itself. A row is as tall as its two lines of
// text, which outgrow the 28-point avatar, and 6 points more above and below.
TEST_F(WorkspaceMenuViews, TheMembersTitleIsPlainTextAndARowHoldsItsTwoLines) {
    const testing_workspace::ScreenReaderOn screenReader;
    store->selectTab(WorkspaceTab::channel);
    // With no members there would be no rows to measure further down.
    ASSERT_FALSE(store->selectedChannelMembers().empty());
    capture(false, "qml/workspace_menu/MembersPopover.qml",
            {{"viewModel", QVariant::fromValue(canvas.header()->membersPopover())}}, {300, 360},
            onPanel, [&](QQuickWindow& window, QQuickItem& root) {
                auto* title = testing_render::itemNamed(&root, "members-popover-title");
                ASSERT_NE(title, nullptr);
                QAccessibleInterface* told = QAccessible::queryAccessibleInterface(title);
                ASSERT_NE(told, nullptr);
                EXPECT_EQ(told->role(), QAccessible::StaticText);
                EXPECT_EQ(told->text(QAccessible::Name), QStringLiteral("Channel members"));
                // Both counts run over the whole window, not just the title: no heading may exist
                // anywhere, and the title's words may be the name of exactly one node.
                int headings = 0;
                int namedAsTitle = 0;
                testing_workspace::eachAccessible(
                    QAccessible::queryAccessibleInterface(&window),
                    [&](QAccessibleInterface& node) {
                        headings += node.role() == QAccessible::Heading;
                        namedAsTitle += node.text(QAccessible::Name) == "Channel members";
                    });
                EXPECT_EQ(headings, 0);
                EXPECT_EQ(namedAsTitle, 1) << "only the title says it";

                // Rows are found by the start of their object name. An empty result fails here, so
                // the loop cannot pass without having measured a row.
                const auto rows = testing_render::shownStartingWith(&root, "members-popover-row");
                ASSERT_FALSE(rows.empty());
                for (QQuickItem* row : rows) {
                    auto* texts = testing_render::itemNamed(row, "members-popover-texts");
                    ASSERT_NE(texts, nullptr);
                    // Both boxes are measured in the root's coordinates, so their edges can be
                    // subtracted from each other directly.
                    const QRectF box = testing_render::boxIn(&root, row);
                    const QRectF lines = testing_render::boxIn(&root, texts);
                    ASSERT_GT(lines.height(), 28) << "two lines outgrow the avatar";
                    EXPECT_NEAR(box.height(), lines.height() + 12, 0.5);
                    EXPECT_NEAR(lines.top() - box.top(), 6, 0.5);
                    EXPECT_NEAR(box.bottom() - lines.bottom(), 6, 0.5);
                }
            });
}

// A refused switch is said aloud once, by the drawn switch notice; a later refusal says its own.
TEST_F(WorkspaceMenuViews, ARefusedSwitchIsAnnouncedByItsNotice) {
    trigger.toggle();
    ASSERT_TRUE(trigger.menuPresented());
    const QString beta = QStringLiteral("secure-workspace-row-") +
                         QString::fromStdString(workspaceID('b').rawValue.lowercaseString());
    capture(false, "qml/workspace_menu/SecureWorkspaceSwitcherPopover.qml",
            {{"viewModel", QVariant::fromValue(trigger.switcher())}}, {252, 480}, onPanel,
            [&](QQuickWindow& window, QQuickItem& root) {
                // The row is looked up and its centre worked out again for each click. The notice
                // raised by the first refusal takes room in the menu, so the place of the row from
                // before may no longer be right.
                const auto click = [&] {
                    QQuickItem* row = drawn(window, beta);
                    ASSERT_NE(row, nullptr);
                    QTest::mouseClick(&window, Qt::LeftButton, {},
                                      row->mapToScene({row->width() / 2, row->height() / 2})
                                          .toPoint());
                };
                using R = WorkspaceMountCommandRejection;
                // The two texts differ, so the second announcement cannot be mistaken for the
                // first one repeated, and the order of the list is the order of the clicks.
                const std::vector<std::pair<R, QString>> refusals{
                    {R::membershipChanged,
                     "Workspace switch needs attention. Refresh your authorized Workspace "
                     "access before trying again."},
                    {R::offline,
                     "Workspace switch needs attention. Reconnect, then reopen the Workspace "
                     "menu."}};
                // The announcer the view speaks through: how often, what, on which item.
                const auto said = [&](const char* property) {
                    // Evaluated in the root item's QML context, where the announcer's name
                    // resolves to the same object as it does for the view.
                    QQmlExpression read(qmlContext(&root), &root,
                                        QStringLiteral("TruthStateAnnouncer.") + property);
                    return read.evaluate();
                };
                // Taken as a baseline, since the announcer may have spoken before. The first
                // refusal must bring the count to before + 1 and the second to before + 2; two
                // announcements for one click would overshoot.
                const int before = said("announcementCount").toInt();
                for (std::size_t i = 0; i < refusals.size(); ++i) {
                    actions.switchAnswer = WorkspaceMountCommandResult::rejected(refusals[i].first);
                    click();
                    EXPECT_TRUE(trigger.menuPresented());
                    EXPECT_EQ(said("announcementCount").toInt(), before + int(i) + 1)
                        << "one announcement per refusal";
                    EXPECT_EQ(said("lastAnnouncement").toString(), refusals[i].second);
                    // Raised on the switch notice on screen, whose accessible name is the text.
                    QQuickItem* notice = drawn(window, "secure-workspace-switch-error");
                    ASSERT_NE(notice, nullptr);
                    EXPECT_EQ(said("lastSource").value<QObject*>(), notice);
                    EXPECT_TRUE(notice->isVisible());
                    EXPECT_EQ(QAccessible::queryAccessibleInterface(notice)->text(
                                  QAccessible::Name),
                              refusals[i].second);
                }
                // Closed and opened again: no notice, and nothing more is said.
                trigger.dismiss(false);
                trigger.toggle();
                EXPECT_EQ(drawn(window, "secure-workspace-switch-error"), nullptr);
                EXPECT_EQ(said("announcementCount").toInt(), before + int(refusals.size()));
            });
}

// The rows as the menu draws them: a switchable row is a plain button (no hover wash, a press
// leaves its look), its content from the row's leading edge; the read-only current row still
// shows its name as a tooltip. References in the notices and the form are caption-sized
// monospaced text.
TEST_F(WorkspaceMenuViews, RowsArePlainAndReferencesAreCaptionMonospaced) {
    // The failure is in the context before the menu is opened, so the action notice and its
    // reference are there from the start. The same failure shows again in the create form at the
    // end.
    auto failed = actions.context({{workspaceID('b'), "Beta Research", 2}});
    failed.mutationState.failure = WorkspaceAccessError(
        WorkspaceAccessError::Code::rateLimited, 429, "req_0123456789abcdef0123456789abcdef");
    source.set(failed);
    // Refused on purpose: an accepted switch would close the menu, and the checks on the current
    // row and on the form need it open after Beta's row has been clicked.
    actions.switchAnswer =
        WorkspaceMountCommandResult::rejected(WorkspaceMountCommandRejection::membershipChanged);
    trigger.toggle();
    ASSERT_TRUE(trigger.menuPresented());
    const auto rowName = [](char id) {
        return QStringLiteral("secure-workspace-row-") +
               QString::fromStdString(workspaceID(id).rawValue.lowercaseString());
    };
    // Finds a text item by its exact words among the QObject children, visible or not, and returns
    // null when there is none.
    const auto textIn = [](QQuickItem& from, const QString& wanted) -> QQuickItem* {
        for (auto* child : from.findChildren<QQuickItem*>())
            if (child->inherits("QQuickText") && child->property("text").toString() == wanted)
                return child;
        return nullptr;
    };
    const auto expectCaptionMonospaced = [](QQuickItem* text, const char* what) {
        ASSERT_NE(text, nullptr) << what;
        EXPECT_TRUE(text->isVisible()) << what;
        const QFont font = text->property("font").value<QFont>();
        // pixelSize() is -1 for a font that was given its size in points, so this also pins that
        // the size is set in pixels.
        EXPECT_EQ(font.pixelSize(), 13) << what;
        EXPECT_EQ(font.family(), QStringLiteral("monospace")) << what;
    };
    capture(false, "qml/workspace_menu/SecureWorkspaceSwitcherPopover.qml",
            {{"viewModel", QVariant::fromValue(trigger.switcher())}}, {252, 560}, onPanel,
            [&](QQuickWindow& window, QQuickItem& root) {
                // A failure's reference line under the action notice.
                expectCaptionMonospaced(drawn(window, "secure-workspace-notice-reference"),
                                        "notice reference");

                QQuickItem* beta = drawn(window, rowName('b'));
                ASSERT_NE(beta, nullptr);
                QQuickItem* background = named(*beta, "switcher-row-background");
                ASSERT_NE(background, nullptr);
                QQuickItem* label = textIn(*beta, "Beta Research");
                ASSERT_NE(label, nullptr);
                // Mapped into the row's coordinates, so 0 is the row's own left edge however
                // deeply the label is nested.
                EXPECT_EQ(label->mapToItem(beta, QPointF(0, 0)).x(), 0)
                    << "the name starts at the row's leading edge";
                EXPECT_EQ(beta->height(), 44);
                const QPoint middle = beta->mapToScene({beta->width() / 2, beta->height() / 2})
                                          .toPoint();
                // The pointer is first put in a corner outside the row, so that the second move
                // enters the row and starts the hover.
                QTest::mouseMove(&window, QPoint(2, 2));
                QTest::mouseMove(&window, middle);
                ASSERT_TRUE(QTest::qWaitFor([&] { return beta->property("hovered").toBool(); }));
                // The row has just reported that it is hovered, so a background with no opacity
                // shows that the hover is known but not drawn.
                EXPECT_EQ(background->property("color").value<QColor>().alpha(), 0)
                    << "no hover wash";
                // Press and release are sent apart, so the look can be read while the button is
                // down. Scale and opacity must both still be 1, which rules out shrinking and
                // fading.
                QTest::mousePress(&window, Qt::LeftButton, {}, middle);
                EXPECT_TRUE(beta->property("pressed").toBool());
                EXPECT_FALSE(beta->property("pressFeedback").toBool());
                EXPECT_EQ(beta->scale(), 1);
                EXPECT_EQ(beta->opacity(), 1);
                QTest::mouseRelease(&window, Qt::LeftButton, {}, middle);
                // The release completes the click: one request, with the version 2 listed for
                // Beta. The answer is the refusal set above, so the menu stays open.
                EXPECT_EQ(actions.calls, std::vector<std::string>{"switch:Beta Research:2"});

                // The current row is read-only, and its name is its tooltip.
                QQuickItem* acme = drawn(window, rowName('a'));
                ASSERT_NE(acme, nullptr);
                // The tooltip is searched for on the overlay alone. The row draws the same word
                // "Acme", so a search of the whole window would find it without any tooltip being
                // up.
                QQuickItem* overlay = nullptr;
                for (auto* child : window.contentItem()->childItems())
                    if (child->inherits("QQuickOverlay"))
                        overlay = child;
                ASSERT_NE(overlay, nullptr);
                // 22 is half of the 44-point row height checked on Beta's row.
                QTest::mouseMove(&window, acme->mapToScene({acme->width() / 2, 22}).toPoint());
                EXPECT_TRUE(QTest::qWaitFor([&] { return shows(overlay, "Acme"); }, 3000))
                    << "the current row's tooltip";
                QTest::mouseClick(&window, Qt::LeftButton, {},
                                  acme->mapToScene({acme->width() / 2, 22}).toPoint());
                EXPECT_EQ(actions.calls.size(), 1u) << "the current row switches nowhere";

                // The create form's failure block: its reference the same way.
                trigger.switcher()->openCreate();
                // The form takes its failure from the same context as the list, so the error block
                // comes up without anything having been sent from the form. It is waited for
                // because the surface has only just changed.
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return drawn(window, "create-workspace-error") != nullptr; }));
                expectCaptionMonospaced(drawn(window, "create-workspace-error-reference"),
                                        "form reference");
                (void)root;
            });
}

// The create form lives as long as the create surface: typed into, cancelled and opened again, it
// shows an empty name, and Return with it sends nothing.
TEST_F(WorkspaceMenuViews, TheCreateFormStartsEmptyEachTimeItIsOpened) {
    trigger.toggle();
    ASSERT_TRUE(trigger.menuPresented());
    capture(false, "qml/workspace_menu/SecureWorkspaceSwitcherPopover.qml",
            {{"viewModel", QVariant::fromValue(trigger.switcher())}}, {252, 560}, onPanel,
            [&](QQuickWindow& window, QQuickItem&) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                // Waits until the item is there and visible, as each click changes the surface and
                // the next target appears a little later. An ASSERT in here leaves just this
                // lambda; the assertion after each call stops the test if the click did not take
                // effect.
                const auto clickOn = [&](const char* name) {
                    QQuickItem* item = nullptr;
                    ASSERT_TRUE(QTest::qWaitFor([&] {
                        item = drawn(window, QString::fromUtf8(name));
                        return item && item->isVisible();
                    })) << name;
                    QTest::mouseClick(&window, Qt::LeftButton, {},
                                      item->mapToScene(QPointF(item->width() / 2,
                                                               item->height() / 2))
                                          .toPoint());
                };
                clickOn("secure-workspace-create");
                // The name field takes the focus by itself when the form opens, so the keys that
                // follow need no click into it.
                ASSERT_TRUE(focusReaches(window, QStringLiteral("create-workspace-name")));
                for (const char key : std::string_view("Foo Labs"))
                    QTest::keyClick(&window, key);
                // The typed name has reached the view model. Otherwise the empty name found after
                // reopening would prove nothing.
                ASSERT_EQ(trigger.switcher()->createForm()->name(), QStringLiteral("Foo Labs"));
                clickOn("create-workspace-cancel");
                ASSERT_EQ(trigger.switcher()->surface(),
                          WorkspaceSwitcherViewModel::Surface::Directory);

                clickOn("secure-workspace-create");
                ASSERT_TRUE(focusReaches(window, QStringLiteral("create-workspace-name")));
                QQuickItem* field = drawn(window, QStringLiteral("create-workspace-name"));
                // The drawn field and the view model are checked separately: a field that kept its
                // old text over an emptied form would look filled in but send nothing.
                EXPECT_EQ(field->property("text").toString(), QString());
                EXPECT_FALSE(trigger.switcher()->createForm()->canSubmit());
                // Return submits a form that has a name. With an empty one it must do nothing, and
                // as opening and cancelling send nothing either, the list of calls is empty for
                // the whole test.
                QTest::keyClick(&window, Qt::Key_Return);
                EXPECT_TRUE(actions.calls.empty());
            });
}

// The failure's title, its reference and the button row stay inside the menu's 22-point padding:
// the title and the reference wrap, and the create button gives way to Cancel.
TEST_F(WorkspaceMenuViews, AFailureAndTheFormsButtonsStayInsideTheMenu) {
    auto failed = actions.context({{workspaceID('b'), "Beta Research", 2}});
    // Chosen for its long title and its reference without a space to break at. Both have to fit
    // the 208 points left between the paddings, which is 252 less 22 on either side.
    failed.mutationState.failure =
        WorkspaceAccessError(WorkspaceAccessError::Code::idempotencyKeyReused, 409,
                             "req_0123456789abcdef0123456789abcdef");
    source.set(failed);
    trigger.toggle();
    trigger.switcher()->openCreate();
    ASSERT_TRUE(trigger.switcher()->createForm()->failureVisible());
    for (const bool dark : {false, true}) {
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        save(capture(dark, "qml/workspace_menu/SecureWorkspaceSwitcherPopover.qml",
                     {{"viewModel", QVariant::fromValue(trigger.switcher())}}, {252, 640},
                     onPanel,
                     [&](QQuickWindow& window, QQuickItem& root) {
                         for (const char* name :
                              {"create-workspace-error-title", "create-workspace-error-reference",
                               "create-workspace-submit", "create-workspace-cancel"}) {
                             QQuickItem* item = drawn(window, QString::fromUtf8(name));
                             ASSERT_NE(item, nullptr) << name;
                             ASSERT_TRUE(item->isVisible()) << name;
                             const QRectF box = testing_render::boxIn(&root, item);
                             // With half a point allowed for rounding, each box must lie between
                             // 21.5 and 230.5 in the root's coordinates.
                             EXPECT_GE(box.left(), 22 - 0.5) << name;
                             EXPECT_LE(box.right(), 252 - 22 + 0.5) << name;
                             // Text items have this property; for others the variant is invalid
                             // and the check is skipped. It is needed because text can be painted
                             // past the edge of its own item, which the box alone would not show.
                             const QVariant painted = item->property("paintedWidth");
                             if (painted.isValid()) {
                                 EXPECT_LE(painted.toDouble(), item->width() + 0.5) << name;
                             }
                         }
                         QQuickItem* title = drawn(window, "create-workspace-error-title");
                         EXPECT_EQ(title->property("text").toString(),
                                   QStringLiteral("A new creation attempt is required"));
                         // The create button's title wraps here, its lines at the leading edge.
                         QQuickItem* label = nullptr;
                         // The search begins at the submit button, so a title of the same object
                         // name on some other button cannot be taken for this one.
                         for (QQuickItem* item : testing_render::itemTree(
                                  drawn(window, QStringLiteral("create-workspace-submit"))))
                             if (item->objectName() == QLatin1String("entry-primary-title"))
                                 label = item;
                         ASSERT_NE(label, nullptr);
                         EXPECT_EQ(label->property("lineCount").toInt(), 2);
                         // The effective alignment is the one in force after any mirroring of the
                         // layout, which the plain alignment property would not tell.
                         EXPECT_EQ(label->property("effectiveHorizontalAlignment").toInt(),
                                   int(Qt::AlignLeft));
                     }),
             "workspace-menu-create-failure" + suffix);
    }
}

// The create button's capsule casts black at 8 % in light and 32 % in dark; while an action is
// pending it is disabled and heard with its value and its hint both.
TEST_F(WorkspaceMenuViews, TheCreateButtonsShadowAndWhatItSaysWhilePending) {
    const testing_workspace::ScreenReaderOn screenReader;
    trigger.toggle();
    // Recognised by its type: the class name of an item defined in QML begins with the type's name
    // and can go on with a generated ending, hence the comparison of the beginning only.
    const auto shadowOf = [](QQuickItem* button) -> QQuickItem* {
        for (QQuickItem* item : testing_render::itemTree(button))
            if (QByteArrayView(item->metaObject()->className()).startsWith("SoftShadow"))
                return item;
        return nullptr;
    };
    for (const bool dark : {false, true}) {
        capture(dark, "qml/workspace_menu/SecureWorkspaceSwitcherPopover.qml",
                {{"viewModel", QVariant::fromValue(trigger.switcher())}}, {252, 420}, onPanel,
                [&](QQuickWindow& window, QQuickItem&) {
                    QQuickItem* create = drawn(window, QStringLiteral("secure-workspace-create"));
                    ASSERT_NE(create, nullptr);
                    QQuickItem* shadow = shadowOf(create);
                    ASSERT_NE(shadow, nullptr);
                    const QColor ink = shadow->property("color").value<QColor>();
                    // rgb() holds the alpha in its top byte. The mask drops that and leaves the
                    // three colour channels, which are all 0 for black; the alpha has its own
                    // check below.
                    EXPECT_EQ(ink.rgb() & 0xFFFFFF, 0u);
                    EXPECT_NEAR(ink.alphaF(), dark ? 0.32 : 0.08, 0.005) << dark;
                });
    }
    auto pending = actions.context({{workspaceID('b'), "Beta Research", 2}});
    pending.mutationState.isPending = true;
    // The context changes between two captures while the trigger stays open, so the next view
    // starts out in the pending state.
    source.set(pending);
    capture(false, "qml/workspace_menu/SecureWorkspaceSwitcherPopover.qml",
            {{"viewModel", QVariant::fromValue(trigger.switcher())}}, {252, 420}, onPanel,
            [&](QQuickWindow& window, QQuickItem&) {
                QQuickItem* create = drawn(window, QStringLiteral("secure-workspace-create"));
                ASSERT_NE(create, nullptr);
                EXPECT_FALSE(create->isEnabled());
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(create);
                ASSERT_NE(face, nullptr);
                // The value, which says why the button is off, and the hint, which says what it
                // does, are joined into one description with a full stop and a space between them.
                EXPECT_EQ(face->text(QAccessible::Description),
                          QStringLiteral("Unavailable while a workspace action is in progress. "
                                         "Open the secure Workspace creation form"));
            });
}

// Assistive technology hears a read-only row as an entry with no action, the current one selected
// and checked (it is drawn with its checkmark); a row that switches is an entry it can press, not
// checkable.
// While an action is pending every row is read-only, and takes neither a click nor focus.
TEST_F(WorkspaceMenuViews, ReadOnlyRowsAreEntriesThatCannotBeChosen) {
    const auto rowName = [](char id) {
        return QStringLiteral("secure-workspace-row-") +
               QString::fromStdString(workspaceID(id).rawValue.lowercaseString());
    };
    // An item with no action interface counts as one that cannot be pressed. Where there is one,
    // its list of actions decides.
    const auto pressable = [](QAccessibleInterface* face) {
        QAccessibleActionInterface* actionable = face->actionInterface();
        return actionable &&
               actionable->actionNames().contains(QAccessibleActionInterface::pressAction());
    };
    auto pending = actions.context({{workspaceID('b'), "Beta Research", 2}});
    pending.mutationState.isPending = true;
    trigger.toggle();
    ASSERT_TRUE(trigger.menuPresented());
    capture(false, "qml/workspace_menu/SecureWorkspaceSwitcherPopover.qml",
            {{"viewModel", QVariant::fromValue(trigger.switcher())}}, {252, 480}, onPanel,
            [&](QQuickWindow& window, QQuickItem&) {
                // Idle first, then pending, in the same open menu. The second pass therefore
                // checks that the rows already shown change, not that a new menu is built
                // correctly.
                for (const bool isPending : {false, true}) {
                    SCOPED_TRACE(isPending ? "pending" : "idle");
                    if (isPending) {
                        source.set(pending);
                        // Lets updates queued by the new context run before the rows are looked at
                        // again.
                        QCoreApplication::processEvents();
                    }
                    // Looked up again in each pass, since the new context may have led the view to
                    // make new row items.
                    QQuickItem* acme = drawn(window, rowName('a'));
                    QQuickItem* beta = drawn(window, rowName('b'));
                    ASSERT_NE(acme, nullptr);
                    ASSERT_NE(beta, nullptr);
                    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(acme);
                    QAccessibleInterface* other = QAccessible::queryAccessibleInterface(beta);
                    ASSERT_NE(current, nullptr);
                    ASSERT_NE(other, nullptr);
                    EXPECT_EQ(current->role(), QAccessible::MenuItem);
                    // Read-only is told by the missing press action, not by the disabled state, so
                    // the current workspace is still heard as an ordinary entry with its
                    // checkmark.
                    EXPECT_FALSE(current->state().disabled);
                    EXPECT_FALSE(pressable(current));
                    EXPECT_TRUE(current->state().checkable);
                    EXPECT_TRUE(current->state().checked);
                    EXPECT_TRUE(current->state().selected);
                    EXPECT_EQ(current->text(QAccessible::Description),
                              QStringLiteral("Current workspace"));
                    EXPECT_EQ(other->role(), QAccessible::MenuItem);
                    EXPECT_FALSE(other->state().disabled);
                    // For Beta's row, the press action and the hint are the two answers that
                    // differ between the passes: both are there when idle, and both are gone when
                    // pending.
                    EXPECT_EQ(pressable(other), !isPending);
                    EXPECT_FALSE(other->state().checkable);
                    EXPECT_FALSE(other->state().checked);
                    EXPECT_FALSE(other->state().selected);
                    EXPECT_EQ(other->text(QAccessible::Description),
                              isPending ? QString() : QStringLiteral("Switch to this workspace"));
                }
                // Pending, Beta's row takes no click and no focus.
                QQuickItem* beta = drawn(window, rowName('b'));
                QTest::mouseClick(&window, Qt::LeftButton, {},
                                  beta->mapToScene({beta->width() / 2, 22}).toPoint());
                EXPECT_TRUE(actions.calls.empty());
                EXPECT_FALSE(beta->hasActiveFocus());
            });
}

// A screen reader hears the directory's rows as the menu's entries, with no list element of its
// own around them (the spaces below are a list of their own, named by their title).
TEST_F(WorkspaceMenuViews, TheDirectoryRowsStandInNoListOfTheirOwn) {
    const testing_workspace::ScreenReaderOn reader;  // running before the view is made
    trigger.toggle();
    ASSERT_TRUE(trigger.menuPresented());
    const QString beta = QStringLiteral("secure-workspace-row-") +
                         QString::fromStdString(workspaceID('b').rawValue.lowercaseString());
    capture(false, "qml/workspace_menu/SecureWorkspaceSwitcherPopover.qml",
            {{"viewModel", QVariant::fromValue(trigger.switcher())}}, {252, 480}, onPanel,
            [&](QQuickWindow& window, QQuickItem&) {
                QQuickItem* directory = drawn(window, "secure-workspace-directory");
                QQuickItem* row = drawn(window, beta);
                ASSERT_NE(directory, nullptr);
                ASSERT_NE(row, nullptr);
                ASSERT_TRUE(directory->isVisible());
                QAccessibleInterface* heardRow = nullptr;
                // One walk does two jobs: each list it meets must be the one named "Spaces", and
                // the node that stands for Beta's row is kept for the check below. A tree without
                // any list passes as well.
                testing_workspace::eachAccessible(
                    QAccessible::queryAccessibleInterface(&window),
                    [&](QAccessibleInterface& node) {
                        if (node.role() == QAccessible::List) {
                            EXPECT_EQ(node.text(QAccessible::Name), QStringLiteral("Spaces"));
                        }
                        if (node.object() == row)
                            heardRow = &node;
                    });
                ASSERT_NE(heardRow, nullptr);
                EXPECT_EQ(heardRow->role(), QAccessible::MenuItem);
                // Climbs from the row to the top of the tree. A list anywhere on the way would
                // make assistive technology present the row as an entry of that list, even with
                // other nodes in between.
                for (QAccessibleInterface* up = heardRow->parent(); up; up = up->parent())
                    EXPECT_NE(up->role(), QAccessible::List);
                // Nor is the directory itself one, wherever the tree places it.
                if (QAccessibleInterface* heardDirectory =
                        QAccessible::queryAccessibleInterface(directory)) {
                    EXPECT_NE(heardDirectory->role(), QAccessible::List);
                }
                // Qt 6.4 hears a scroll view as a pane whatever role it is given: the role asked
                // for is read where the view sets it.
                EXPECT_NE(QQmlProperty(directory, "Accessible.role", qmlContext(directory))
                              .read()
                              .toInt(),
                          int(QAccessible::List));
            });
}

// The workspace menu's trigger speaks in the user's language: its label with the workspace's
// name put in as it is, its value and hint, closed and then opened by the keyboard.
TEST_F(WorkspaceMenuViews, TheTriggersWordingIsInTheUsersLanguage) {
    // Puts marks around each text looked up in this context, so a text that never went through
    // translation is recognised by having none. It is in place before the view is made.
    testing_i18n::MarkedTranslator translation("WorkspaceMonogram");
    capture(false, "qml/shell/IconRailView.qml", {{"viewModel", QVariant::fromValue(&rail)}},
            {420, 700}, onPanel, [&](QQuickWindow& window, QQuickItem&) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                ASSERT_TRUE(tabTo(window, QStringLiteral("workspace-menu-trigger")));
                QQuickItem* button = drawn(window, QStringLiteral("workspace-menu-trigger"));
                ASSERT_NE(button, nullptr);
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
                ASSERT_NE(face, nullptr);
                // The marks enclose the workspace's name too: it is put into the translated label,
                // not added after it, so a language is free to place it elsewhere.
                EXPECT_EQ(face->text(QAccessible::Name),
                          QStringLiteral("\u00ABWorkspace menu, Acme\u00BB"));
                // Two pairs of marks, as the value and the hint are translated separately. The
                // full stop and the space that join them stand outside both.
                EXPECT_EQ(face->text(QAccessible::Description),
                          QStringLiteral("\u00ABCollapsed\u00BB. \u00ABOpen workspace menu\u00BB"));
                QTest::keyClick(&window, Qt::Key_Space);
                ASSERT_TRUE(trigger.menuPresented());
                // The same interface is asked again after the key, so the description has to
                // follow the state of a view that already exists.
                EXPECT_EQ(
                    face->text(QAccessible::Description),
                    QStringLiteral("\u00ABExpanded\u00BB. \u00ABClose workspace menu\u00BB"));
                trigger.dismiss(false);
            });
}

// With no workspace mounted the trigger says why, unless the user's language has nothing to say
// there: then it gives the general reason, in that language too.
TEST_F(WorkspaceMenuViews, AReasonThatReadsBlankGivesTheGeneralOne) {
    // Marks the trigger's texts as looked up, and says nothing for why it is unavailable.
    struct SilentReason final : QTranslator {
        // The application keeps a plain pointer to an installed translator, and this one lives on
        // the stack, so it is taken out again when it ends.
        SilentReason() { QCoreApplication::installTranslator(this); }
        ~SilentReason() override { QCoreApplication::removeTranslator(this); }
        // No catalogue is loaded, so the base class would report itself as empty. Answering false
        // makes it count as a translator that has something to say.
        bool isEmpty() const override { return false; }
        QString translate(const char* context, const char* source, const char*,
                          int) const override {
            // A null string means that this translator has no answer, and the lookup goes on.
            // Texts of other contexts are therefore left as they are.
            if (QByteArrayView(context) != "WorkspaceMonogram")
                return {};
            // Blank but not null, so it counts as a translation that was found. The view itself
            // has to notice that the text reads as nothing and fall back to the general reason.
            if (QByteArrayView(source).startsWith("Workspace menu is unavailable until"))
                return QStringLiteral(" \n");
            return QStringLiteral("\u00AB") + QString::fromUtf8(source) + QStringLiteral("\u00BB");
        }
    } translation;
    // With no context the label loses the workspace's name, and the reason takes the place of the
    // hint.
    source.set(std::nullopt);
    capture(false, "qml/shell/IconRailView.qml", {{"viewModel", QVariant::fromValue(&rail)}},
            {420, 700}, onPanel, [&](QQuickWindow& window, QQuickItem&) {
                QQuickItem* button = drawn(window, QStringLiteral("workspace-menu-trigger"));
                ASSERT_NE(button, nullptr);
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
                ASSERT_NE(face, nullptr);
                EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("\u00ABWorkspace menu\u00BB"));
                EXPECT_EQ(face->text(QAccessible::Description),
                          QStringLiteral("\u00ABCollapsed\u00BB. "
                                         "\u00ABWorkspace menu is unavailable.\u00BB"));
            });
}

// One long walk in a single window, where each step starts from the focus the last one left. After
// each closing the executor has to run first, because the trigger asks for its focus back in a
// later turn; only then can focusReaches() wait for the window to move it.
TEST_F(WorkspaceMenuViews, TheKeyboardOpensSwitchesCreatesAndWalksBackOut) {
    capture(false, "qml/shell/IconRailView.qml", {{"viewModel", QVariant::fromValue(&rail)}},
            {420, 700}, onPanel, [&](QQuickWindow& window, QQuickItem& root) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                ASSERT_TRUE(tabTo(window, QStringLiteral("workspace-menu-trigger")));
                // The focus came by Tab, which is what brings the ring; no pointer has touched the
                // trigger so far.
                EXPECT_TRUE(trigger.showsFocusRing());
                QTest::keyClick(&window, Qt::Key_Space);
                ASSERT_TRUE(trigger.menuPresented());
                // The keyboard back on the trigger while its menu is open: Escape there closes
                // the menu; Space opens it again.
                auto* triggerItem = named(root, QStringLiteral("workspace-menu-trigger"));
                ASSERT_NE(triggerItem, nullptr);
                // Puts the keyboard on the trigger as if stepping back to it, without a press
                // outside the menu. The menu must survive this, or the Escape below would have
                // nothing to close.
                triggerItem->forceActiveFocus(Qt::BacktabFocusReason);
                ASSERT_TRUE(trigger.menuPresented());
                ASSERT_EQ(focused(window), QStringLiteral("workspace-menu-trigger"));
                QTest::keyClick(&window, Qt::Key_Escape);
                EXPECT_FALSE(trigger.menuPresented());
                executor.runUntilIdle();
                ASSERT_TRUE(focusReaches(window, QStringLiteral("workspace-menu-trigger")));
                QTest::keyClick(&window, Qt::Key_Space);
                ASSERT_TRUE(trigger.menuPresented());

                // Switch to Beta: the session is asked with the version listed, the menu closes.
                const QString beta = QStringLiteral("secure-workspace-row-") +
                                     QString::fromStdString(workspaceID('b').rawValue.lowercaseString());
                ASSERT_TRUE(tabTo(window, beta));
                QTest::keyClick(&window, Qt::Key_Return);
                EXPECT_EQ(actions.calls, std::vector<std::string>{"switch:Beta Research:2"});
                EXPECT_FALSE(trigger.menuPresented());
                executor.runUntilIdle();
                EXPECT_TRUE(focusReaches(window, QStringLiteral("workspace-menu-trigger")));

                // Open again, go to the create form, then Escape twice.
                QTest::keyClick(&window, Qt::Key_Return);
                // Opened with Return this time, where Space was used before: both keys have to
                // work on the trigger.
                ASSERT_TRUE(trigger.menuPresented());
                ASSERT_TRUE(tabTo(window, QStringLiteral("secure-workspace-create")));
                QTest::keyClick(&window, Qt::Key_Return);
                ASSERT_EQ(trigger.switcher()->surface(), WorkspaceSwitcherViewModel::Surface::Create);
                EXPECT_TRUE(focusReaches(window, QStringLiteral("create-workspace-name")));
                QTest::keyClick(&window, Qt::Key_Escape);
                EXPECT_EQ(trigger.switcher()->surface(),
                          WorkspaceSwitcherViewModel::Surface::Directory);
                // The first Escape leaves the form alone, and the focus goes to the button that
                // opened it. Escape is then pressed from there and closes the menu.
                EXPECT_TRUE(focusReaches(window, QStringLiteral("secure-workspace-create")));
                QTest::keyClick(&window, Qt::Key_Escape);
                EXPECT_FALSE(trigger.menuPresented());
                executor.runUntilIdle();
                EXPECT_TRUE(focusReaches(window, QStringLiteral("workspace-menu-trigger")));
                EXPECT_NE(named(root, QStringLiteral("workspace-monogram-tile")), nullptr);
            });
}

// The menu's panel leaves the window each time it closes and comes back when it opens. Closed
// by Escape or by a switch and opened again from the keyboard, over and over, it brings its
// arrow back drawn as the first time, in either appearance. The software renderer crashed on
// such a reopening when the arrow's new scene graph node came at its old one's address.
TEST_F(WorkspaceMenuViews, TheMenuOpenedAgainAndAgainDrawsItsArrowEachTime) {
    for (const bool dark : {false, true}) {
        capture(dark, "qml/shell/IconRailView.qml", {{"viewModel", QVariant::fromValue(&rail)}},
                {420, 700}, onPanel, [&](QQuickWindow& window, QQuickItem&) {
                    window.requestActivate();
                    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                    ASSERT_TRUE(tabTo(window, QStringLiteral("workspace-menu-trigger")));
                    // Waits until the arrow is visible and has a width, then cuts its area out of
                    // a picture of the window. If it never appears the result is a null image,
                    // which fails the check on the first picture, and in a later round the
                    // comparison with it.
                    const auto arrowPicture = [&] {
                        QQuickItem* arrow = nullptr;
                        if (!QTest::qWaitFor([&] {
                                arrow = drawn(window, QStringLiteral("workspace-menu-arrow"));
                                return arrow && arrow->isVisible() && arrow->width() > 0;
                            }))
                            return QImage();
                        // The picture is in device pixels, so both the corner and the size of the
                        // area are multiplied. toAlignedRect() rounds outwards and keeps the
                        // pixels the arrow covers only in part.
                        const qreal ratio = window.effectiveDevicePixelRatio();
                        const QRectF area =
                            arrow->mapRectToScene(QRectF(0, 0, arrow->width(), arrow->height()));
                        return window.grabWindow().copy(
                            QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect());
                    };
                    QTest::keyClick(&window, Qt::Key_Space);
                    ASSERT_TRUE(trigger.menuPresented());
                    const QImage first = arrowPicture();
                    ASSERT_FALSE(first.isNull());
                    // Its border stands out from the panel's fill, which is also the window's.
                    QImage blank(first.size(), first.format());
                    // Same size and format as the first picture, so the comparison below depends
                    // on the pixels alone. Without it, twenty equal pictures of an empty area
                    // would pass.
                    blank.fill(window.color());
                    ASSERT_NE(first, blank) << "the arrow is not drawn";
                    const QString beta =
                        QStringLiteral("secure-workspace-row-") +
                        QString::fromStdString(workspaceID('b').rawValue.lowercaseString());
                    // Odd rounds close with Escape and reopen with Space; even rounds close by
                    // choosing Beta's row and reopen with Return. That makes ten of each, taking
                    // turns.
                    for (int round = 1; round <= 20; ++round) {
                        // Closed by Escape, or by the switch a chosen row asks for.
                        if (round % 2) {
                            QTest::keyClick(&window, Qt::Key_Escape);
                        } else {
                            ASSERT_TRUE(tabTo(window, beta));
                            QTest::keyClick(&window, Qt::Key_Return);
                        }
                        ASSERT_FALSE(trigger.menuPresented()) << "round " << round;
                        // Must run before the menu is opened again: the key that reopens it goes
                        // to the focused item, and the focus returns to the trigger in this turn.
                        executor.runUntilIdle();
                        ASSERT_TRUE(focusReaches(window, QStringLiteral("workspace-menu-trigger")));
                        QTest::keyClick(&window, round % 2 ? Qt::Key_Space : Qt::Key_Return);
                        ASSERT_TRUE(trigger.menuPresented()) << "round " << round;
                        // Compared with the very first picture each time and not with the previous
                        // round's, so a slow drift would show too. A single differing pixel fails.
                        ASSERT_EQ(arrowPicture(), first) << "round " << round;
                    }
                    save(window.grabWindow(),
                         dark ? QStringLiteral("workspace-menu-reopened-dark")
                              : QStringLiteral("workspace-menu-reopened-light"));
                });
        // The last round leaves the menu open. It is closed here so that Space opens it at the
        // start of the dark pass.
        trigger.dismiss(false);
    }
}

// While a create is pending the form's Cancel is refused, but Escape is the menu's own exit:
// it still takes the menu back from the form to its list. The form is heard as a container
// with no name of its own.
TEST_F(WorkspaceMenuViews, EscapeLeavesTheCreateFormWhileTheCreateIsPending) {
    const testing_workspace::ScreenReaderOn screenReader;
    capture(false, "qml/shell/IconRailView.qml", {{"viewModel", QVariant::fromValue(&rail)}},
            {420, 700}, onPanel, [&](QQuickWindow& window, QQuickItem&) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                ASSERT_TRUE(tabTo(window, QStringLiteral("workspace-menu-trigger")));
                QTest::keyClick(&window, Qt::Key_Space);
                ASSERT_TRUE(trigger.menuPresented());
                ASSERT_TRUE(tabTo(window, QStringLiteral("secure-workspace-create")));
                QTest::keyClick(&window, Qt::Key_Return);
                ASSERT_TRUE(focusReaches(window, QStringLiteral("create-workspace-name")));
                QAccessibleInterface* form =
                    QAccessible::queryAccessibleInterface(drawn(window, "create-workspace"));
                ASSERT_NE(form, nullptr);
                EXPECT_EQ(form->role(), QAccessible::Grouping);
                EXPECT_EQ(form->text(QAccessible::Name), QString());
                // Any name will do, but there must be one: with an empty name Return sends nothing
                // and no create would be under way.
                for (const auto key : {Qt::Key_L, Qt::Key_A, Qt::Key_B})
                    QTest::keyClick(&window, key);
                QTest::keyClick(&window, Qt::Key_Return);
                ASSERT_EQ(actions.calls.size(), 1u);
                // The scripted action only records the call. That the create is in flight has to
                // be reported through the source, as the form takes its pending state from the
                // context.
                auto pending = actions.context({{workspaceID('b'), "Beta Research", 2}});
                pending.mutationState.isPending = true;
                source.set(pending);
                ASSERT_TRUE(trigger.switcher()->createForm()->isPending());
                // This is what the test turns on: the form's own way back is off, so Escape must
                // not depend on it.
                ASSERT_FALSE(trigger.switcher()->createForm()->cancelEnabled());

                QTest::keyClick(&window, Qt::Key_Escape);
                EXPECT_EQ(trigger.switcher()->surface(),
                          WorkspaceSwitcherViewModel::Surface::Directory);
                // One step only: the list is back, and the menu around it has not closed.
                EXPECT_TRUE(trigger.menuPresented());
            });
}

// The open menu points at its trigger: an arrow on the popover's leading edge, its tip at the
// trigger's trailing edge and level with the trigger's middle, its base on the panel.
TEST_F(WorkspaceMenuViews, TheMenuHasItsArrowOnTheLeadingEdge) {
    capture(false, "qml/shell/IconRailView.qml", {{"viewModel", QVariant::fromValue(&rail)}},
            {420, 700}, onPanel, [&](QQuickWindow& window, QQuickItem&) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                auto* button = drawn(window, QStringLiteral("workspace-menu-trigger"));
                ASSERT_NE(button, nullptr);
                const QRectF face =
                    button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
                QTest::mouseClick(&window, Qt::LeftButton, {}, face.center().toPoint());
                ASSERT_TRUE(trigger.menuPresented());
                QQuickItem* arrow = nullptr;
                // An item can be in the tree before it has been laid out, so a width is asked for
                // as well; the edges measured below would mean nothing without it.
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    arrow = drawn(window, QStringLiteral("workspace-menu-arrow"));
                    return arrow && arrow->isVisible() && arrow->width() > 0;
                }));
                auto* panel = drawn(window, QStringLiteral("workspace-menu-panel"));
                ASSERT_NE(panel, nullptr);
                const QRectF tip =
                    arrow->mapRectToScene(QRectF(0, 0, arrow->width(), arrow->height()));
                const QRectF menu =
                    panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
                // From left to right: the trigger's edge, where the tip touches, then the panel's
                // edge, which the arrow's base reaches and may pass by 2 at most. With a trigger
                // ending at 50 and a panel starting at 60, the arrow runs from 50 to somewhere
                // between 60 and 62.
                EXPECT_GT(menu.left(), face.right()) << "the menu opens beside the trigger";
                EXPECT_DOUBLE_EQ(tip.left(), face.right());
                EXPECT_LT(tip.left(), menu.left());
                EXPECT_GE(tip.right(), menu.left());
                EXPECT_LE(tip.right(), menu.left() + 2) << "the arrow stays on the edge";
                EXPECT_DOUBLE_EQ(tip.center().y(), face.center().y());
                save(window.grabWindow(), "workspace-menu-arrow-light");
            });
}

// The trigger's hint is its tooltip whether the menu is closed or open.
TEST_F(WorkspaceMenuViews, TheTriggerTooltipIsItsHintAlsoWhileTheMenuIsOpen) {
    capture(false, "qml/shell/IconRailView.qml", {{"viewModel", QVariant::fromValue(&rail)}},
            {420, 700}, onPanel, [&](QQuickWindow& window, QQuickItem&) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                auto* button = drawn(window, QStringLiteral("workspace-menu-trigger"));
                ASSERT_NE(button, nullptr);
                const QPoint center = button->mapToScene(button->boundingRect().center()).toPoint();
                // A tooltip comes up after a delay, so it is waited for, three seconds at most.
                // The search starts at the window's content, as the tip is not inside the button.
                const auto tooltipShows = [&](const QString& wanted) {
                    return QTest::qWaitFor([&] { return shows(window.contentItem(), wanted); },
                                           3000);
                };
                // From outside, so the pointer enters the trigger.
                QTest::mouseMove(&window, QPoint(300, 650));
                QTest::mouseMove(&window, center);
                EXPECT_TRUE(tooltipShows(QStringLiteral("Open workspace menu")));
                QTest::mouseClick(&window, Qt::LeftButton, {}, center);
                ASSERT_TRUE(trigger.menuPresented());
                // A move of one point that stays on the trigger, so the hover goes on after the
                // click and the tip has to read as the open menu's hint.
                QTest::mouseMove(&window, center + QPoint(1, 1));
                EXPECT_TRUE(tooltipShows(QStringLiteral("Close workspace menu")));
                save(window.grabWindow(), "workspace-menu-open-tooltip-light");
            });
}

// A click within the tooltip's delay, the pointer then held still: the tip that comes up over the
// open menu says what a click does now, and a theme segment's tip says ", selected" as soon as the
// click selects it.
TEST_F(WorkspaceMenuViews, ATooltipShownAfterAClickSaysWhatTheControlIsNow) {
    capture(false, "qml/shell/IconRailView.qml", {{"viewModel", QVariant::fromValue(&rail)}},
            {420, 700}, onPanel, [&](QQuickWindow& window, QQuickItem&) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                auto* button = drawn(window, QStringLiteral("workspace-menu-trigger"));
                ASSERT_NE(button, nullptr);
                const QPoint center = button->mapToScene(button->boundingRect().center()).toPoint();
                QTest::mouseMove(&window, QPoint(300, 650));
                QTest::mouseMove(&window, center);
                // Sent straight after the pointer has entered, before a tip is up, and no move
                // follows. The tip must take its words from the state at the time it appears, not
                // from the time the hover began.
                QTest::mouseClick(&window, Qt::LeftButton, {}, center);
                ASSERT_TRUE(trigger.menuPresented());
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return shows(window.contentItem(), QStringLiteral("Close workspace menu")); },
                    3000));
                // The old hint must be gone, not shown beside the new one.
                EXPECT_FALSE(shows(window.contentItem(), QStringLiteral("Open workspace menu")));
            });
    capture(false, "qml/workspace_menu/ThemeSegmentedControl.qml",
            {{"viewModel", QVariant::fromValue(canvas.accountMenu())}}, {160, 90}, onPanel,
            [&](QQuickWindow& window, QQuickItem& root) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                // Light is set first, so the dark segment starts out unselected and its first tip
                // comes without the ending.
                QQmlExpression(qmlContext(&root), &root, QStringLiteral("Theme.appearance.mode = 'light'"))
                    .evaluate();
                auto* dark = drawn(window, QStringLiteral("theme-dark"));
                ASSERT_NE(dark, nullptr);
                const QPoint middle = dark->mapToScene(dark->boundingRect().center()).toPoint();
                QTest::mouseMove(&window, QPoint(150, 80));
                QTest::mouseMove(&window, middle);
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return shows(window.contentItem(), QStringLiteral("Theme, Dark")); }, 3000));
                QTest::mouseClick(&window, Qt::LeftButton, {}, middle);
                ASSERT_TRUE(dark->property("selected").toBool());
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] {
                        return shows(window.contentItem(), QStringLiteral("Theme, Dark, selected"));
                    },
                    3000));
                // The longer tip begins with these very words. The check works because shows()
                // compares whole texts.
                EXPECT_FALSE(shows(window.contentItem(), QStringLiteral("Theme, Dark")));
            });
}

// Each segment of the drawn theme control, clicked: that segment alone is selected (raised and
// told as selected), and the application's appearance follows at once. Pressing a segment leaves
// it as it is drawn, and only its capsule takes the pointer.
TEST_F(WorkspaceMenuViews, ClickingEachThemeSegmentSelectsItAndAppliesTheTheme) {
    capture(
        true, "qml/workspace_menu/ThemeSegmentedControl.qml",
        {{"viewModel", QVariant::fromValue(canvas.accountMenu())}}, {120, 60}, onPanel,
        [&](QQuickWindow& window, QQuickItem& root) {
            window.requestActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            const auto theme = [&](const char* expression) {
                QQmlExpression read(qmlContext(&root), &root, QString::fromLatin1(expression));
                return read.evaluate();
            };
            // The appearance of the desktop running the test is not known beforehand, so system
            // mode is tried once and its outcome kept as the expectation for the system case.
            const bool desktopDark = [&] {
                theme("Theme.appearance.mode = 'system'");
                return theme("Theme.dark").toBool();
            }();
            // Starts from dark, so that the first click, on light, has something to change.
            theme("Theme.appearance.mode = 'dark'");
            const QStringList modes{"system", "light", "dark"};
            struct Case {
                const char* mode;
                bool dark;
            };
            // Each case differs from the mode before it, so no click can pass by doing nothing.
            // The last one goes back to light, which leaves dark free to be chosen by the press
            // that follows the loop.
            for (const Case c : {Case{"light", false}, Case{"system", desktopDark},
                                 Case{"dark", true}, Case{"light", false}}) {
                SCOPED_TRACE(c.mode);
                auto* segment = drawn(window, QStringLiteral("theme-") + c.mode);
                ASSERT_NE(segment, nullptr);
                QTest::mouseClick(&window, Qt::LeftButton, {},
                                  segment->mapToScene(segment->boundingRect().center()).toPoint());
                EXPECT_EQ(theme("Theme.appearance.mode").toString(), c.mode);
                EXPECT_EQ(theme("Theme.dark").toBool(), c.dark);
                // All three segments are asked after each click, both as drawn and as told to
                // assistive technology, so an earlier choice that stayed selected is caught.
                for (const QString& mode : modes) {
                    auto* each = drawn(window, QStringLiteral("theme-") + mode);
                    ASSERT_NE(each, nullptr);
                    const bool chosen = mode == QLatin1String(c.mode);
                    EXPECT_EQ(each->property("selected").toBool(), chosen) << mode.toStdString();
                    auto* face = QAccessible::queryAccessibleInterface(each);
                    ASSERT_NE(face, nullptr);
                    EXPECT_EQ(bool(face->state().selected), chosen) << mode.toStdString();
                }
            }

            // A plain segment: held down, it neither shrinks nor dims.
            auto* dark = drawn(window, QStringLiteral("theme-dark"));
            ASSERT_NE(dark, nullptr);
            EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(window, *dark));
            // The held press ends as a click, so the mode has gone from light to dark: the segment
            // kept its look but did take the press.
            EXPECT_EQ(theme("Theme.appearance.mode").toString(), "dark");

            // The capsule is the hit area: a corner of the 26 by 20 frame, outside the rounded
            // end, passes the press by; the middle of the end takes it.
            auto* system = drawn(window, QStringLiteral("theme-system"));
            ASSERT_NE(system, nullptr);
            // The capsule's left end is a half circle of radius 10 around (10, 10). The point (1,
            // 1) lies about 12.7 from that centre, outside it, and must leave the mode at dark;
            // (1, 10) lies 9 from it, inside, and selects system.
            QTest::mouseClick(&window, Qt::LeftButton, {}, system->mapToScene({1, 1}).toPoint());
            EXPECT_EQ(theme("Theme.appearance.mode").toString(), "dark");
            QTest::mouseClick(&window, Qt::LeftButton, {}, system->mapToScene({1, 10}).toPoint());
            EXPECT_EQ(theme("Theme.appearance.mode").toString(), "system");
        });
}

// "Start this space" leaves the sidebar on the template's channels; the workspace menu lists the
// spaces, and choosing the first one brings the other channels back, by pointer and by keyboard.
TEST_F(WorkspaceMenuViews, AStartedSpaceAndTheWayBackToTheOtherChannels) {
    // The switcher gets its spaces from a store of their own, laid over the same workspace store
    // the sidebar reads, so a choice in the menu reaches both.
    trigger.switcher()->setSpaces(WorkspaceSpacesStore::over(store));
    ChannelSidebarViewModel sidebar(store);
    // Looks through the sidebar's rows, which follow the active space, and not through all the
    // channels in the store.
    const auto listed = [&](const std::string& name) {
        for (const auto& row : sidebar.model().rows())
            if (row.name.toStdString() == name)
                return true;
        return false;
    };
    // This channel belongs to the space active at the start. Whether the sidebar lists it tells,
    // here and in each later step, which space is being shown.
    ASSERT_TRUE(listed("Product Delivery Pod"));
    EXPECT_FALSE(trigger.switcher()->showsSpaces());  // the one space needs no list

    OnboardingViewModel gallery{{WorkspaceOnboardingStore::over(store), {}}};
    store->setOnboardingPresented(true);
    capture(false, "qml/onboarding/OnboardingView.qml",
            {{"viewModel", QVariant::fromValue(&gallery)}, {"motion", false}}, {1400, 900}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                // The space is started by clicking the button in the drawn gallery, so the path
                // from the view through its view model to the store is covered too.
                auto* start = named(root, QStringLiteral("intro-start"));
                ASSERT_NE(start, nullptr);
                QTest::mouseClick(&window, Qt::LeftButton, {},
                                  start->mapToScene(start->boundingRect().center()).toPoint());
            });
    const auto started = store->activeSpace();
    // If the active space had not changed, the checks below would be looking at the space the test
    // began with.
    ASSERT_NE(started.id, WorkspaceSpace::defaultID());
    // The template's channels start empty: its conversation was a preview.
    for (const auto& channel : store->channels()) {
        if (channel.spaceID == started.id) {
            EXPECT_TRUE(store->messages(channel.id).empty()) << channel.name;
        }
    }
    EXPECT_FALSE(listed("Product Delivery Pod"));
    // There are two spaces now, so the list that was left out for a single one has to appear.
    ASSERT_TRUE(trigger.switcher()->showsSpaces());
    const auto& spaces = trigger.switcher()->spaceList().rows();
    ASSERT_EQ(spaces.size(), 2u);
    // Row 0 is the space from the start and row 1 the one just started. The current one carries an
    // accessible value; the other carries the hint that it can be switched to.
    EXPECT_EQ(spaces[0].name, "My workspace");
    EXPECT_FALSE(spaces[0].current);
    EXPECT_EQ(spaces[0].hint, "Switch to this space");
    EXPECT_EQ(spaces[1].name.toStdString(), started.name);
    EXPECT_TRUE(spaces[1].current);
    EXPECT_EQ(spaces[1].accessibleValue, "Current space");

    // The rows' object names use the ID in lower case, so the printed ID is converted before it is
    // compared.
    const auto rowOf = [](const Uuid& id) {
        return QStringLiteral("workspace-space-") + QString::fromStdString(id.uuidString()).toLower();
    };
    capture(false, "qml/shell/IconRailView.qml", {{"viewModel", QVariant::fromValue(&rail)}},
            {420, 760}, onPanel, [&](QQuickWindow& window, QQuickItem&) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                auto* menu = drawn(window, QStringLiteral("workspace-menu-trigger"));
                ASSERT_NE(menu, nullptr);
                QTest::mouseClick(&window, Qt::LeftButton, {},
                                  menu->mapToScene(menu->boundingRect().center()).toPoint());
                ASSERT_TRUE(trigger.menuPresented());
                QQuickItem* home = nullptr;
                // The click below goes to the row's centre, so the row must have been laid out:
                // visible and with a width, not merely present in the tree.
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] {
                        home = drawn(window, rowOf(WorkspaceSpace::defaultID()));
                        return home && home->isVisible() && home->width() > 0;
                    },
                    2000));
                save(window.grabWindow(), "workspace-menu-spaces-light");
                QTest::mouseClick(&window, Qt::LeftButton, {},
                                  home->mapToScene(home->boundingRect().center()).toPoint());
                // One click has four effects, all checked without waiting: the active space
                // changes, a toast names it, the menu closes and the sidebar lists the other
                // channels again.
                EXPECT_EQ(store->state().activeSpaceID, WorkspaceSpace::defaultID());
                EXPECT_EQ(store->toastMessage(), std::optional<std::string>("Switched to space Main space"));
                EXPECT_FALSE(trigger.menuPresented());
                EXPECT_TRUE(listed("Product Delivery Pod"));

                // By keyboard: the trigger has the focus back; open, Tab to the space, Return.
                executor.runUntilIdle();
                // Return goes to whatever has the focus, so the trigger must have it back before
                // the key is pressed.
                ASSERT_TRUE(focusReaches(window, QStringLiteral("workspace-menu-trigger")));
                QTest::keyClick(&window, Qt::Key_Return);
                ASSERT_TRUE(trigger.menuPresented());
                ASSERT_TRUE(tabTo(window, rowOf(started.id)));
                QTest::keyClick(&window, Qt::Key_Return);
                // The way in the other direction, by keyboard: the started space is active again
                // and the sidebar drops the other channels.
                EXPECT_EQ(store->state().activeSpaceID, started.id);
                EXPECT_FALSE(listed("Product Delivery Pod"));
            });
}

// Without a mounted workspace, Connectors and Plugins are off and say why in their accessible
// description; their tooltip is their name, as every rail button's. The others open when clicked.
TEST_F(WorkspaceMenuViews, UnavailableRailButtonsSayWhyAndTheOthersOpen) {
    IconRailViewModel full(store, WorkspaceOnboardingStore::over(store),
                           WorkspaceRailStore::over(store));
    // The condition the test is about: with a tenant mounted, the first two buttons would not be
    // expected to be off.
    ASSERT_FALSE(store->tenantPresentation());
    capture(false, "qml/shell/IconRailView.qml", {{"viewModel", QVariant::fromValue(&full)}},
            {420, 760}, onPanel, [&](QQuickWindow& window, QQuickItem&) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                const auto center = [](QQuickItem* item) {
                    return item->mapToScene(item->boundingRect().center()).toPoint();
                };
                const auto tooltipShows = [&](const QString& wanted) {
                    return QTest::qWaitFor([&] { return shows(window.contentItem(), wanted); },
                                           3000);
                };
                struct Off {
                    const char* label;
                    const char* reason;
                };
                for (const auto& off :
                     {Off{"Connectors", "Open an active workspace to manage connectors."},
                      Off{"Plugins and skills",
                          "Open an active workspace to browse plugins and skills."}}) {
                    auto* button = drawn(window, QStringLiteral("rail-") + off.label);
                    ASSERT_NE(button, nullptr);
                    EXPECT_FALSE(button->isEnabled());
                    auto* accessible = QAccessible::queryAccessibleInterface(button);
                    ASSERT_NE(accessible, nullptr);
                    EXPECT_EQ(accessible->text(QAccessible::Description), off.reason);
                    // Under the pointer it shows its name alone and brightens as any resting
                    // button does, though a disabled control hears no hover itself.
                    auto* glyph = drawn(*button, QStringLiteral("rail-glyph"));
                    ASSERT_NE(glyph, nullptr);
                    // The glyph's opacity goes from 0.84 at rest to 1 under the pointer and back
                    // to 0.84 once it has left; the three checks in this loop follow that path.
                    EXPECT_DOUBLE_EQ(glyph->opacity(), 0.84) << off.label;
                    QTest::mouseMove(&window, center(button));
                    EXPECT_TRUE(tooltipShows(QString(off.label))) << off.label;
                    // This would be the name with the reason on a second line. The reason belongs
                    // in the accessible description alone.
                    EXPECT_FALSE(shows(window.contentItem(), QString(off.label) + "\n" + off.reason));
                    EXPECT_DOUBLE_EQ(glyph->opacity(), 1.0) << off.label;
                    QTest::mouseClick(&window, Qt::LeftButton, {}, center(button));
                    // The click on the disabled button has left the store without a tenant, as it
                    // was before.
                    EXPECT_FALSE(store->tenantPresentation());
                    // Moves the pointer off the rail, which ends the hover for the check below and
                    // lets the next pass start from a resting button.
                    QTest::mouseMove(&window, QPoint(300, 700));
                    EXPECT_DOUBLE_EQ(glyph->opacity(), 0.84) << off.label;
                }
                save(window.grabWindow(), "icon-rail-unavailable-light");

                struct On {
                    const char* label;
                    std::function<bool()> opened;
                };
                // The order counts, as the buttons are clicked in one window and the state carries
                // over. Agents opens its directory, and Channels, which comes next, must close it
                // again, choose the channel tab and show the sidebar.
                for (const auto& on : std::vector<On>{
                         {"Files", [&] { return store->state().selectedTab == WorkspaceTab::files; }},
                         {"Calendar",
                          [&] { return store->state().selectedTab == WorkspaceTab::calendar; }},
                         {"Agents",
                          [&] { return store->isOverlayPresented(WorkspaceOverlay::agentDirectory); }},
                         {"Channels",
                          [&] {
                              return store->state().selectedTab == WorkspaceTab::channel &&
                                     !store->state().isSidebarCollapsed &&
                                     !store->isOverlayPresented(WorkspaceOverlay::agentDirectory);
                          }},
                         {"Search", [&] { return store->state().isSearchPresented; }},
                         {"Templates", [&] { return store->state().isOnboardingPresented; }},
                     }) {
                    auto* button = drawn(window, QStringLiteral("rail-") + on.label);
                    ASSERT_NE(button, nullptr) << on.label;
                    EXPECT_TRUE(button->isEnabled()) << on.label;
                    QTest::mouseClick(&window, Qt::LeftButton, {}, center(button));
                    // Asked straight after the click, without waiting, so the button has to act on
                    // the store at once.
                    EXPECT_TRUE(on.opened()) << on.label;
                }
            });
}

// What assistive technology hears from the rail: an open destination says "Open", the sidebar
// toggle its sidebar's state, and the toggle is an element of its own inside its zone's one
// container. At its top the rail carries the workspace menu trigger, never the product mark.
TEST_F(WorkspaceMenuViews, TheRailTellsItsValuesAndCarriesTheMenuTriggerNotTheMark) {
    testing_workspace::ScreenReaderOn reader;
    IconRailViewModel full(store, WorkspaceOnboardingStore::over(store),
                           WorkspaceRailStore::over(store));
    full.setMenuTrigger(&trigger);
    capture(false, "qml/shell/IconRailView.qml", {{"viewModel", QVariant::fromValue(&full)}},
            {420, 760}, onPanel, [&](QQuickWindow& window, QQuickItem&) {
                const auto center = [](QQuickItem* item) {
                    return item->mapToScene(item->boundingRect().center()).toPoint();
                };
                // An item without an accessible interface gives "?", so it cannot pass for one
                // with an empty description, which some of the checks below expect.
                const auto description = [](QQuickItem* item) {
                    auto* accessible = QAccessible::queryAccessibleInterface(item);
                    return accessible ? accessible->text(QAccessible::Description) : QString("?");
                };
                auto* search = drawn(window, QStringLiteral("rail-Search"));
                auto* files = drawn(window, QStringLiteral("rail-Files"));
                auto* toggle = drawn(window, QStringLiteral("sidebar-toggle"));
                ASSERT_TRUE(search && files && toggle);
                EXPECT_EQ(description(search), "");
                QTest::mouseClick(&window, Qt::LeftButton, {}, center(search));
                ASSERT_TRUE(store->state().isSearchPresented);
                EXPECT_EQ(description(search), "Open");
                // Opening one destination must not mark another: Files stays without a value while
                // Search says "Open".
                EXPECT_EQ(description(files), "");
                // The sidebar starts collapsed here, so the click below expands it. The assertion
                // pins that starting point, without which the two descriptions would be expected
                // the wrong way round.
                ASSERT_TRUE(store->state().isSidebarCollapsed);
                EXPECT_EQ(description(toggle), "Sidebar collapsed");
                QTest::mouseClick(&window, Qt::LeftButton, {}, center(toggle));
                ASSERT_FALSE(store->state().isSidebarCollapsed);
                EXPECT_EQ(description(toggle), "Sidebar expanded");

                auto* zone = drawn(window, QStringLiteral("sidebar-toggle-zone"));
                ASSERT_NE(zone, nullptr);
                EXPECT_TRUE(testing_workspace::groupsItsOwnButton(zone, toggle));

                // The trigger above the destinations, 2 right of the column's centre.
                QQuickItem* head = nullptr;
                // Found by the beginning of its QML type name and only if visible. The pointer
                // stays null when the rail draws no trigger, which the assertion below reports.
                for (auto* item : testing_render::itemTree(window.contentItem()))
                    if (QByteArrayView(item->metaObject()->className())
                            .startsWith("WorkspaceMenuTrigger") &&
                        item->isVisible())
                        head = item;
                ASSERT_NE(head, nullptr) << "no menu trigger at the top of the rail";
                // y grows downwards, so the smaller value is the one higher up.
                EXPECT_LT(head->mapToScene(QPointF()).y(), search->mapToScene(QPointF()).y());
                EXPECT_NEAR(head->mapToScene(head->boundingRect().center()).x(),
                            search->mapToScene(search->boundingRect().center()).x() + 2, 0.5);
                EXPECT_EQ(testing_render::logoMark(window.contentItem()), nullptr);
                save(window.grabWindow(), "icon-rail-values-light");
            });
    // Nor does a rail given no trigger show the mark in its place.
    IconRailViewModel bare(store);
    capture(false, "qml/shell/IconRailView.qml", {{"viewModel", QVariant::fromValue(&bare)}},
            {420, 760}, onPanel, [&](QQuickWindow& window, QQuickItem&) {
                // Shows that the rail was really drawn; the missing mark would say nothing about
                // an empty window.
                ASSERT_NE(drawn(window, QStringLiteral("rail-Search")), nullptr);
                EXPECT_EQ(testing_render::logoMark(window.contentItem()), nullptr);
            });
}

// Keyboard focus alone rings a rail button and keeps the sidebar toggle shown: a button clicked
// with the mouse takes no focus, shows no ring, and the toggle hides once the pointer leaves its
// zone. Tab brings the ring, drawn, and the toggle with it.
TEST_F(WorkspaceMenuViews, OnlyKeyboardFocusRingsARailButtonAndKeepsTheToggleShown) {
    IconRailViewModel full(store, WorkspaceOnboardingStore::over(store),
                           WorkspaceRailStore::over(store));
    full.setMenuTrigger(&trigger);
    capture(false, "qml/shell/IconRailView.qml", {{"viewModel", QVariant::fromValue(&full)}},
            {420, 760}, onPanel, [&](QQuickWindow& window, QQuickItem&) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                const auto center = [](QQuickItem* item) {
                    return item->mapToScene(item->boundingRect().center()).toPoint();
                };
                auto* files = drawn(window, QStringLiteral("rail-Files"));
                auto* toggle = drawn(window, QStringLiteral("sidebar-toggle"));
                ASSERT_TRUE(files && toggle);
                auto* ring = drawn(*files, QStringLiteral("rail-focus-ring"));
                ASSERT_NE(ring, nullptr);
                auto* toggleGlyph = drawn(*toggle, QStringLiteral("rail-glyph"));
                ASSERT_NE(toggleGlyph, nullptr);
                // The glyph's box: drawn or not (the resting glyph's own 0.84 aside).
                QQuickItem* toggleContent = toggleGlyph->parentItem();
                // As drawn: its own opacity times that of every item it lies in.
                const auto shown = [](const QQuickItem* item) {
                    // A glyph that is fully opaque itself is still not seen inside a parent at 0,
                    // so the opacities are multiplied up to the top: 1 times 0 gives 0.
                    qreal opacity = 1;
                    for (; item; item = item->parentItem())
                        opacity *= item->opacity();
                    return opacity;
                };
                // A point to the right of the rail, outside the toggle's zone.
                const QPoint away(300, 300);
                // A pixel on the ring's 2-point line, left of the button's square.
                const auto ringPixel = [&] {
                    // Takes a new picture at each call, as the ring comes and goes. The x of 1 is
                    // the middle of a 2-point line that starts at the ring's left edge, and it is
                    // scaled to device pixels like the rest of the point.
                    const QImage shot = window.grabWindow();
                    const qreal ratio = shot.devicePixelRatio();
                    return shot.pixelColor(
                        (ring->mapToScene(QPointF(1, ring->height() / 2)) * ratio).toPoint());
                };
                // The colour at that place with no ring, kept to be compared after the click, when
                // it must be the same, and after Tab, when it must not.
                const QColor bare = ringPixel();

                QTest::mouseMove(&window, away);
                QTest::mouseClick(&window, Qt::LeftButton, {}, center(files));
                ASSERT_EQ(store->state().selectedTab, WorkspaceTab::files);
                // The pointer leaves before the pixel is read, so that hovering cannot account for
                // what is found there.
                QTest::mouseMove(&window, away);
                EXPECT_FALSE(files->hasActiveFocus()) << "a click took the keyboard focus";
                // The border is an object of its own in QML, so its width is read through it: 0
                // while there is no ring and 2 with one. The pixel is checked besides, to cover
                // what is actually painted.
                EXPECT_EQ(ring->property("border").value<QObject*>()->property("width"), 0);
                EXPECT_EQ(ringPixel(), bare) << "a ring is drawn after a click";

                QTest::mouseMove(&window, center(toggle));
                // First shown because the pointer is in its zone, so that finding it hidden
                // afterwards means it went away and was not hidden all along.
                EXPECT_EQ(shown(toggleContent), 1);
                QTest::mouseClick(&window, Qt::LeftButton, {}, center(toggle));
                QTest::mouseMove(&window, away);
                EXPECT_FALSE(toggle->hasActiveFocus());
                EXPECT_EQ(shown(toggleContent), 0) << "the clicked toggle stays shown";

                // Tab along the window's chain to Files: its ring is drawn.
                for (int step = 0; step < 20 && window.activeFocusItem() != files; ++step)
                    QTest::keyClick(&window, Qt::Key_Tab);
                // The loop also ends after 20 presses without success, so this tells whether Files
                // was reached.
                ASSERT_EQ(window.activeFocusItem(), files);
                EXPECT_EQ(ring->property("border").value<QObject*>()->property("width"), 2);
                EXPECT_NE(ringPixel(), bare) << "no ring drawn for keyboard focus";
                save(window.grabWindow(), "icon-rail-keyboard-ring");
                // And on to the toggle: shown with the pointer away.
                for (int step = 0; step < 20 && window.activeFocusItem() != toggle; ++step)
                    QTest::keyClick(&window, Qt::Key_Tab);
                ASSERT_EQ(window.activeFocusItem(), toggle);
                // The pointer was last moved to the point away from the rail and has not moved
                // since, so the keyboard focus is what keeps the toggle shown.
                EXPECT_EQ(shown(toggleContent), 1);
            });
}

}  // namespace
}  // namespace velnor
