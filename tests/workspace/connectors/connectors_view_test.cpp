// The connectors section and the plugins and skills page on screen: both drawn in the light and
// the dark appearance, and the section driven by keyboard alone: search, pick a chip, open a
// connector, close it, and find the focus back on its row.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <utility>

// The core before Qt: Qt defines `signals` as a macro.
#include "core/services/release/update_servicing.h"
#include "core/services/skills/skill_library_projection.h"
#include "tests/core/navigation/navigation_test_support.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "workspace/app/workspace_canvas_factory.h"

#include <QAccessible>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/storage/user_defaults.h"
#include "tests/support/build_slowdown.h"
#include "tests/support/fake_http_transport.h"
#include "tests/workspace/item_tree.h"
#include "tests/workspace/render_capture.h"
#include "tests/workspace/screen_reader_on.h"
#include "tests/workspace/stepped_animations.h"
#include "workspace/viewmodels/connectors/connectors_section_view_model.h"
#include "workspace/viewmodels/connectors/plugins_skills_page_view_model.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_theme.h"

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::save;

// The proxy for most tests here: gmail is connected and so stands in the strip, while googledrive
// is enabled and offers to connect. A request to start a connection matches neither suffix and
// gets the 404.
FakeHttpReply answer(const HttpRequest& request) {
    if (request.url.ends_with("/toolkits"))
        return FakeHttpReply::json(200, {{"toolkits", {"gmail", "googledrive", "notion_clone"}}});
    if (request.url.ends_with("/connections"))
        return FakeHttpReply::json(
            200, {{"items", {{{"id", "c1"}, {"toolkit", "gmail"}, {"status", "ACTIVE"}}}}});
    return FakeHttpReply::json(404, {{"error", "unscripted"}});
}

// Joins a workspace store fixture, which supplies the executor and the stores, with one connectors
// section and one skills page. Tests show these either on their own or through a canvas that hosts
// them.
struct ConnectorsViews : testing_workspace::WorkspaceStoreFixture {
    NoopURLOpener opener;

    // A section reading the proxy through `transport`, with the brands and resources given.
    std::unique_ptr<ConnectorsSectionViewModel> makeSection(
        std::shared_ptr<HttpTransport> transport,
        const CapabilityBrandMarkResolver& marks = CapabilityBrandMarkResolver::production(),
        const VelnorResourceResolver& resources = VelnorResourceResolver::application()) {
        // No host and no callback hooks are set here. A test that needs the host's calls adds them
        // with setHost, and makeCanvas passes the section to a canvas.
        return std::make_unique<ConnectorsSectionViewModel>(
            ConnectorsSectionViewModel::Dependencies{
                .executor = executor,
                .clock = executor.clock(),
                .transport = std::move(transport),
                .configuration =
                    [] { return std::optional(ComposioService::Config{"https://proxy.test/v1"}); },
                .accessTokens = [](std::stop_token) { return std::optional<std::string>("t"); },
                .urlOpener = opener,
                .brandMarks = marks,
                .resources = resources,
            });
    }
    // Made afresh for each test, after the opener it refers to. A test that wants another proxy or
    // other brand marks puts a new section in its place and runs SetUp again.
    std::unique_ptr<ConnectorsSectionViewModel> section =
        makeSection(std::make_shared<FakeHttpTransport>(answer));
    PluginsSkillsPageViewModel skills{nullptr};

    void SetUp() override {
        // Activates the tenant and names a workspace but does not appear. The view does that when
        // it is made, which is why loaded() can wait for an answer without asking for one.
        section->setTenantActive(true);
        section->setWorkspace(
            TenantID<WorkspaceScope>(Uuid::fromLiteral("aaaaaaaa-1111-4111-8111-111111111111")));
    }
    void TearDown() override {
        // The section is dropped first so that it starts nothing more, then the workers it had
        // under way are joined.
        section.reset();
        joinAbandonedWorkers();
    }

    // The main canvas over `store`, hosting the section on the connectors destination.
    std::unique_ptr<WorkspaceCanvasViewModel> makeCanvas(
        const std::shared_ptr<WorkspaceStore>& store, UpdateServicing& updates,
        SecondaryNavigationTenant menuTenant = navigation_test::tenant(),
        bool withPages = true) {
        // The store speaks to the backend for the menu's workspace, as a mounted one does.
        store->setTeamAccessWorkspaceID(menuTenant.workspaceID);
        // The canvas gets plain pointers to the section and the skills page, which stay owned by
        // the fixture. Tests hold the canvas as a local, so it is gone before TearDown resets the
        // section.
        return makeWorkspaceCanvas({
            .store = store,
            .clock = executor.clock(),
            .executor = executor,
            .updates = updates,
            // The workspace menu's context of the mounted workspace.
            .tenantContext =
                [menuTenant] {
                    // Built anew at each call from a tenant captured by value, so the menu keeps
                    // to its own mount whatever the store has mounted. A test gives the two
                    // different generations to set them at odds.
                    WorkspaceTenantNavigationContext context;
                    context.tenant = menuTenant;
                    context.currentWorkspace = {context.tenant.workspaceID, "Acme", 1};
                    return std::optional(context);
                },
            .reduceMotion = [] { return false; },
            .openURL = [](const std::string&) {},
            .signOut = [] {},
            .connectors = withPages ? section.get() : nullptr,
            .pluginsSkills = withPages ? &skills : nullptr,
        });
    }

    // The section appears when its view is made; its first reload answers before the picture.
    void loaded(QQuickItem&) {
        // Needs a view that already exists, or a section told to appear by hand, since this only
        // runs the executor and asks for no reload itself.
        ASSERT_TRUE(executor.runUntil([&] { return section->hasLoaded(); }));
    }

    // By the item tree, which also holds what a Repeater made.
    static QQuickItem* named(QQuickItem& root, const QString& name) {
        return testing_render::itemNamed(&root, name);
    }

    // Presses Tab until the focused item is `name`; false after `limit` presses.
    static bool tabTo(QQuickWindow& window, const QString& name, int limit = 40) {
        // Looks before it presses, so an item that has the focus already costs no key. The check
        // after the loop covers the case where the last allowed press is the one that arrives.
        for (int i = 0; i < limit; ++i) {
            if (window.activeFocusItem() && window.activeFocusItem()->objectName() == name)
                return true;
            QTest::keyClick(&window, Qt::Key_Tab);
        }
        return window.activeFocusItem() && window.activeFocusItem()->objectName() == name;
    }
};

TEST_F(ConnectorsViews, BothPagesInLightAndDark) {
    for (const bool dark : {false, true}) {
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        // Pictures are saved under a name that ends in the appearance, so the two passes do not
        // overwrite each other.
        save(capture(dark, "qml/connectors/ConnectorsSection.qml",
                     {{"section", QVariant::fromValue(section.get())}}, {1100, 1000},
                     [&](QQuickItem& item) { loaded(item); }),
             "connectors-section" + suffix);
        // Selected before the view is made, so the second picture shows the inspector from its
        // first frame. closeDetail puts the section back for the pictures of the next pass.
        section->select(QStringLiteral("gmail"));
        save(capture(dark, "qml/connectors/ConnectorsSection.qml",
                     {{"section", QVariant::fromValue(section.get())}}, {1100, 1000},
                     [&](QQuickItem& item) { loaded(item); }),
             "connectors-section-inspector" + suffix);
        section->closeDetail();
        save(capture(dark, "qml/connectors/PluginsSkillsPage.qml",
                     {{"page", QVariant::fromValue(&skills)}}, {1100, 900}),
             "plugins-skills" + suffix);
        skills.pressTab(QStringLiteral("plugins"));
        save(capture(dark, "qml/connectors/PluginsSkillsPage.qml",
                     {{"page", QVariant::fromValue(&skills)}}, {1100, 700}),
             "plugins-tab" + suffix);
        // Back to the skills tab, or the dark pass would take its first picture of this page on
        // the plugins tab.
        skills.pressTab(QStringLiteral("skills"));
    }
}

// On the plugins tab the search field is unavailable (there is no plugin catalogue to filter):
// dimmed, saying why, and a click and typing put no text in it; on the skills tab it takes text
// and its clear button empties it.
TEST_F(ConnectorsViews, ThePluginsTabSearchIsUnavailableAndTheSkillsTabsTakesText) {
    // The tab is set on the view model before the page is made, so the page opens on it.
    skills.pressTab(QStringLiteral("plugins"));
    capture(false, "qml/connectors/PluginsSkillsPage.qml", {{"page", QVariant::fromValue(&skills)}},
            {1100, 800}, {}, [&](QQuickWindow& window, QQuickItem& root) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                auto* field = named(root, QStringLiteral("skills-search"));
                auto* clear = named(root, QStringLiteral("skills-search-clear"));
                ASSERT_NE(field, nullptr);
                ASSERT_NE(clear, nullptr);
                // Clicks the middle of an item through the window, so whether the item reacts is
                // decided by the same event delivery as for a user's click.
                const auto click = [&](QQuickItem* item) {
                    QTest::mouseClick(
                        &window, Qt::LeftButton, {},
                        item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
                };
                EXPECT_FALSE(field->isEnabled());
                // The dimming sits two items above the text field, on the frame around it, so that
                // is where the opacity is read.
                EXPECT_NEAR(field->parentItem()->parentItem()->opacity(), 0.55, 0.001);
                EXPECT_EQ(field->property("placeholderText").toString(),
                          QString::fromUtf8("Search plugins \u2014 Not available yet"));
                click(field);
                EXPECT_FALSE(field->hasActiveFocus());
                // The keys go to the window and not to the field. If the click had given the field
                // the focus after all, the letters would arrive in it and both checks below would
                // fail.
                for (const char key : std::string("mail"))
                    QTest::keyClick(&window, key);
                EXPECT_TRUE(skills.query().isEmpty());
                EXPECT_TRUE(field->property("text").toString().isEmpty());
                EXPECT_FALSE(clear->isVisible());
                const auto tree = testing_render::itemTree(&root);
                // Counts visible items only, since items of the other tab may exist in the tree
                // without being shown.
                EXPECT_EQ(std::ranges::count_if(tree,
                                                [](QQuickItem* item) {
                                                    return item->isVisible() &&
                                                           item->objectName().startsWith(
                                                               QStringLiteral("skill:"));
                                                }),
                          0)
                    << "the plugins tab shows no skills";

                // The same field object serves both tabs: it is enabled, at full opacity and has
                // another placeholder once the skills tab is picked, without being looked up
                // again.
                click(named(root, QStringLiteral("tab:skills")));
                EXPECT_TRUE(field->isEnabled());
                EXPECT_NEAR(field->parentItem()->parentItem()->opacity(), 1, 0.001);
                EXPECT_EQ(field->property("placeholderText").toString(),
                          QStringLiteral("Search skills"));
                click(field);
                EXPECT_TRUE(field->hasActiveFocus());
                for (const char key : std::string("mail"))
                    QTest::keyClick(&window, key);
                // The typed text has reached the view model, and the clear button shows once there
                // is something to clear.
                EXPECT_EQ(skills.query(), QStringLiteral("mail"));
                EXPECT_TRUE(clear->isVisible());
                click(clear);
                EXPECT_TRUE(skills.query().isEmpty());
                EXPECT_FALSE(clear->isVisible());
            });
    // Leaves the shared page model on the skills tab.
    skills.pressTab(QStringLiteral("skills"));
}

// The tabs and the search field's clear button are plain buttons: held down, each keeps its size
// and opacity, and let go, it does its work. A screen reader hears each tab as a tab by its
// title, the shown one as selected.
TEST_F(ConnectorsViews, TheTabsAndTheClearButtonKeepTheirLookWhileHeld) {
    // Stands for a running screen reader for the length of the test; the accessible names and
    // states asked for below depend on assistive technology being on.
    testing_workspace::ScreenReaderOn reader;
    // Made before the window, so that OpenGL's render loop keeps to it too.
    testing_render::SteppedAnimations animations;
    skills.pressTab(QStringLiteral("skills"));
    capture(false, "qml/connectors/PluginsSkillsPage.qml", {{"page", QVariant::fromValue(&skills)}},
            {1100, 800}, {}, [&](QQuickWindow& window, QQuickItem& root) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                auto* pluginsTab = named(root, QStringLiteral("tab:plugins"));
                auto* skillsTab = named(root, QStringLiteral("tab:skills"));
                ASSERT_NE(pluginsTab, nullptr);
                ASSERT_NE(skillsTab, nullptr);
                // Asks the accessibility layer and not the QML properties. An assertion that fails
                // in here ends this lambda alone, so a tab without an accessible interface is
                // reported and the test goes on.
                const auto heard = [&](const QString& shown) {
                    for (auto [tab, title] : {std::pair{pluginsTab, QStringLiteral("Plugins")},
                                              std::pair{skillsTab, QStringLiteral("Skills")}}) {
                        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(tab);
                        ASSERT_NE(face, nullptr);
                        EXPECT_EQ(face->role(), QAccessible::PageTab) << title.toStdString();
                        EXPECT_EQ(face->text(QAccessible::Name), title);
                        EXPECT_EQ(bool(face->state().selected), title == shown)
                            << title.toStdString();
                    }
                };
                heard(QStringLiteral("Skills"));
                // The helper presses, checks and lets go, so besides the unchanged look it leaves
                // a completed click behind it; the active tab is read next for that reason.
                EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(window, *pluginsTab,
                                                                  animations.driver));
                EXPECT_EQ(skills.activeTab(), QStringLiteral("plugins"));
                // Lets the change of tab reach the items before their accessible state is asked
                // for again.
                QCoreApplication::processEvents();
                heard(QStringLiteral("Plugins"));
                EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(window, *skillsTab,
                                                                  animations.driver));
                EXPECT_EQ(skills.activeTab(), QStringLiteral("skills"));

                auto* field = named(root, QStringLiteral("skills-search"));
                auto* clear = named(root, QStringLiteral("skills-search-clear"));
                ASSERT_NE(field, nullptr);
                ASSERT_NE(clear, nullptr);
                // The clear button shows only while there is text, so the field is filled before
                // the button can be held.
                QTest::mouseClick(
                    &window, Qt::LeftButton, {},
                    field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint());
                for (const char key : std::string("mail"))
                    QTest::keyClick(&window, key);
                ASSERT_TRUE(clear->isVisible());
                EXPECT_TRUE(
                    testing_render::keepsItsLookWhileHeld(window, *clear, animations.driver));
                EXPECT_TRUE(skills.query().isEmpty());
                EXPECT_FALSE(clear->isVisible());
            });
}

// The skill grid makes its rows as they scroll into view, two columns 32 apart in the centred
// content column; the last skill is made once the page is scrolled to its end.
TEST_F(ConnectorsViews, TheSkillGridMakesItsRowsAsTheyComeIntoView) {
    skills.pressTab(QStringLiteral("skills"));
    capture(false, "qml/connectors/PluginsSkillsPage.qml", {{"page", QVariant::fromValue(&skills)}},
            {1100, 500}, {}, [&](QQuickWindow&, QQuickItem& root) {
                const auto& entries = SkillLibraryProjection::entries();
                // A page 500 high has to be too small for all the skills, or the check that some
                // rows wait would say nothing.
                ASSERT_GT(entries.size(), 20u);
                // Counts all row items in the tree, shown or not, because the point is how many
                // have been made.
                const auto made = [&] {
                    return std::ranges::count_if(testing_render::itemTree(&root), [](auto* item) {
                        return item->objectName().startsWith(QStringLiteral("skill:"));
                    });
                };
                EXPECT_LT(made(), std::ptrdiff_t(entries.size())) << "rows below the fold wait";
                const auto skill = [&](std::size_t i) {
                    // A skill's item carries its id after the prefix; the lookup gives null while
                    // the row has not been made, which the last check before scrolling uses.
                    return named(root, QStringLiteral("skill:") +
                                           QString::fromStdString(entries[i].id()));
                };
                ASSERT_TRUE(skill(0) && skill(1) && skill(2));
                const auto box = [&](std::size_t i) {
                    return testing_render::boxIn(&root, skill(i));
                };
                // 1100 wide: a 980 column at 60, two columns of 474, 32 apart, rows 22 apart.
                EXPECT_NEAR(box(0).left(), 60, 0.5);
                // Two columns share what the gap leaves: (980 - 32) / 2 = 474.
                EXPECT_NEAR(box(0).width(), 474, 0.5);
                // The second column starts at 60 + 474 + 32 = 566, and it is on the same line as
                // the first; the third skill begins the next line.
                EXPECT_NEAR(box(1).left(), 60 + 474 + 32, 0.5);
                EXPECT_NEAR(box(1).top(), box(0).top(), 0.5);
                EXPECT_NEAR(box(2).top() - box(0).bottom(), 22, 0.5);
                EXPECT_EQ(skill(entries.size() - 1), nullptr);
                // positionViewAtEnd belongs to Qt Quick's item views, so the page's root is itself
                // the scrolling grid. The events processed after it let the rows at the end be
                // made.
                QMetaObject::invokeMethod(&root, "positionViewAtEnd");
                QCoreApplication::processEvents();
                EXPECT_NE(skill(entries.size() - 1), nullptr);
            });
}

// As a screen reader hears a skill row: one element that says its name, its blurb and "Built in",
// with nothing of the row heard again under it (the checkmark's "Built in" above all).
TEST_F(ConnectorsViews, ASkillRowIsOneElementWithNothingHeardUnderIt) {
    const testing_workspace::ScreenReaderOn screenReader;
    skills.pressTab(QStringLiteral("skills"));
    capture(false, "qml/connectors/PluginsSkillsPage.qml", {{"page", QVariant::fromValue(&skills)}},
            {1100, 800}, {}, [&](QQuickWindow& window, QQuickItem& root) {
                const auto& entries = SkillLibraryProjection::entries();
                ASSERT_FALSE(entries.empty());
                // The first skill is near the top, so its row is made without scrolling.
                auto* row =
                    named(root, QStringLiteral("skill:") + QString::fromStdString(entries[0].id()));
                ASSERT_NE(row, nullptr);
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(row);
                ASSERT_NE(face, nullptr);
                EXPECT_EQ(face->role(), QAccessible::StaticText);
                // The expected name is put together from the delegate's own name and blurb, joined
                // by commas with "Built in" last, so the test holds for whichever skill comes
                // first.
                EXPECT_EQ(face->text(QAccessible::Name),
                          row->parentItem()->property("name").toString() + ", " +
                              row->parentItem()->property("blurb").toString() + ", Built in");
                EXPECT_EQ(face->childCount(), 0);
                // Goes through the whole window because an element could be offered elsewhere in
                // the accessible tree while its item sits inside the row. An item is not its own
                // ancestor, so the row itself is not counted.
                testing_workspace::eachAccessible(
                    QAccessible::queryAccessibleInterface(&window),
                    [&](QAccessibleInterface& each) {
                        auto* item = qobject_cast<QQuickItem*>(each.object());
                        EXPECT_FALSE(item && row->isAncestorOf(item))
                            << "heard under the row: " << each.role() << " "
                            << each.text(QAccessible::Name).toStdString();
                    });
            });
}

// Escape from the plugins and skills page's search field, inside the grid's header, is still the
// page's exit command: the pane leaves the page for the files tab.
TEST_F(ConnectorsViews, EscapeFromTheSkillsSearchLeavesThePageForTheFilesTab) {
    // Declared before the canvas, which is given a reference to it, so it is destroyed later.
    UnavailableUpdateService updates;
    const auto store = makeStore();
    const auto canvas = makeCanvas(store, updates);
    // Mounted after the canvas is made, in the order the other canvas tests here keep too.
    store->mountTenantPresentation(navigation_test::tenant());
    capture(false, "qml/shell/SecondaryPanelView.qml",
            {{"canvas", QVariant::fromValue(canvas.get())}}, {1100, 900}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                // Opened once the panel is already on screen, so the page comes in through the
                // panel's own switching and not as its first content.
                store->openExtensionsFromRail(ExtensionsTab::skills);
                executor.runUntilIdle();
                QQuickItem* field = nullptr;
                // The lambda stores what it finds in field, so when the wait succeeds the pointer
                // is ready for use.
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    return (field = named(root, QStringLiteral("skills-search"))) != nullptr;
                }));
                QCoreApplication::processEvents();
                QTest::mouseClick(
                    &window, Qt::LeftButton, {},
                    field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint());
                // The Escape key has to start at the field itself. Without this check the key
                // could go to the page directly and the test would not cover the way out of the
                // search field.
                ASSERT_TRUE(field->hasActiveFocus());
                QTest::keyClick(&window, Qt::Key_Escape);
                executor.runUntilIdle();
                QCoreApplication::processEvents();
                // Both sides are checked: the store has moved to the files tab and the panel no
                // longer has this page.
                EXPECT_EQ(store->state().selectedTab, WorkspaceTab::files);
                EXPECT_NE(canvas->panel().page(), SecondaryPanelViewModel::Page::pluginsAndSkills);
            });
}

// The search text lives as long as the page does: typed, left by Escape and opened again from the
// rail, the page comes back with an empty field over every skill.
// A page whose view the canvas was not given is a page of its own name while it waits; Escape
// leaves it for the workspace, as from any page.
TEST_F(ConnectorsViews, EscapeLeavesAPageThatWaitsForItsView) {
    UnavailableUpdateService updates;
    const auto store = makeStore();
    // The last argument keeps both page models from the canvas, so opening the plugins page finds
    // no view to show and the placeholder takes its place.
    const auto canvas = makeCanvas(store, updates, navigation_test::tenant(), false);
    store->mountTenantPresentation(navigation_test::tenant());
    capture(false, "qml/shell/SecondaryPanelView.qml",
            {{"canvas", QVariant::fromValue(canvas.get())}}, {1100, 900}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                store->openExtensionsFromRail(ExtensionsTab::plugins);
                executor.runUntilIdle();
                QQuickItem* waiting = nullptr;
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    return (waiting = named(root, QStringLiteral("secondary-page-placeholder"))) !=
                           nullptr;
                }));
                // The keyboard on the page (the loader's item, which holds the placeholder).
                auto* loader = named(root, QStringLiteral("secondary-panel-page"));
                ASSERT_NE(loader, nullptr);
                auto* page = loader->property("item").value<QQuickItem*>();
                // Shows that the page about to take the focus is the one holding the placeholder,
                // and not another item the loader still has.
                ASSERT_TRUE(page && page->isAncestorOf(waiting));
                page->forceActiveFocus(Qt::TabFocusReason);
                ASSERT_TRUE(page->hasActiveFocus());
                QTest::keyClick(&window, Qt::Key_Escape);
                executor.runUntilIdle();
                // Waits for the workspace's own column to come, then checks that the placeholder
                // has gone with its page.
                EXPECT_TRUE(QTest::qWaitFor([&] {
                    return named(root, QStringLiteral("workspace-detail-column")) != nullptr;
                }));
                EXPECT_EQ(named(root, QStringLiteral("secondary-page-placeholder")), nullptr);
            });
}

TEST_F(ConnectorsViews, TheSkillsSearchStartsEmptyEachTimeThePageComesBack) {
    UnavailableUpdateService updates;
    const auto store = makeStore();
    const auto canvas = makeCanvas(store, updates);
    store->mountTenantPresentation(navigation_test::tenant());
    capture(false, "qml/shell/SecondaryPanelView.qml",
            {{"canvas", QVariant::fromValue(canvas.get())}}, {1100, 900}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                // Used for both visits, so the second goes through the same steps as the first. It
                // returns null when the field does not come, and the callers assert on that.
                const auto openField = [&] {
                    store->openExtensionsFromRail(ExtensionsTab::skills);
                    executor.runUntilIdle();
                    // The page left before is deleted later: not the field looked for.
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    QQuickItem* field = nullptr;
                    EXPECT_TRUE(QTest::qWaitFor([&] {
                        return (field = named(root, QStringLiteral("skills-search"))) != nullptr;
                    }));
                    QCoreApplication::processEvents();
                    return field;
                };
                // Counts the rows to be seen at the present size, which may be fewer than there
                // are skills. The same window is used throughout, so the number of the first visit
                // is a fair measure for the second.
                const auto shownSkills = [&] {
                    // Rows the grid let go of are deleted later; not counted as shown.
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    return std::ranges::count_if(testing_render::itemTree(&root), [](auto* item) {
                        return item->isVisible() &&
                               item->objectName().startsWith(QStringLiteral("skill:"));
                    });
                };
                auto* field = openField();
                ASSERT_NE(field, nullptr);
                // Taken before anything is typed: the unfiltered number that the page must show
                // again.
                const auto everySkill = shownSkills();
                ASSERT_GT(everySkill, 0);
                QTest::mouseClick(
                    &window, Qt::LeftButton, {},
                    field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint());
                ASSERT_TRUE(field->hasActiveFocus());
                // A word that matches no skill, so the grid is empty when the page is left. A
                // filter that survived would then be plain to see on the return.
                for (const char key : std::string("zzqx"))
                    QTest::keyClick(&window, key);
                QCoreApplication::processEvents();
                ASSERT_EQ(field->property("text").toString(), QStringLiteral("zzqx"));
                ASSERT_FALSE(skills.hasMatches());
                // The search ends by the page being left, not by a press on the clear button.
                QTest::keyClick(&window, Qt::Key_Escape);
                executor.runUntilIdle();
                QCoreApplication::processEvents();
                ASSERT_EQ(store->state().selectedTab, WorkspaceTab::files);

                field = openField();
                ASSERT_NE(field, nullptr);
                EXPECT_TRUE(field->property("text").toString().isEmpty());
                EXPECT_FALSE(named(root, QStringLiteral("skills-search-clear"))->isVisible());
                // What is shown and what the model holds are checked apart: the visible rows
                // against the first visit, then the model against all the entries of the
                // projection.
                EXPECT_EQ(shownSkills(), everySkill) << "the grid is not filtered";
                EXPECT_EQ(skills.skills()->rowCount(),
                          int(SkillLibraryProjection::entries().size()));
            });
}

// The skills search ignores case, so capitals find a category's mixed-case words, but not accents:
// a query with one more accent than the words finds nothing.
TEST_F(ConnectorsViews, TheSkillsSearchIgnoresCaseButNotAccents) {
    skills.pressTab(QStringLiteral("skills"));
    capture(false, "qml/connectors/PluginsSkillsPage.qml", {{"page", QVariant::fromValue(&skills)}},
            {1100, 800}, {}, [&](QQuickWindow& window, QQuickItem& root) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                auto* field = named(root, QStringLiteral("skills-search"));
                ASSERT_NE(field, nullptr);
                QTest::mouseClick(
                    &window, Qt::LeftButton, {},
                    field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint());
                ASSERT_TRUE(field->hasActiveFocus());
                // Selects what is there and deletes it, so each text replaces the one before. The
                // letters are sent as key events carrying their text, because an accented letter
                // has no key code of its own to press.
                const auto type = [&](const QString& text) {
                    QMetaObject::invokeMethod(field, "selectAll");
                    QTest::keyClick(&window, Qt::Key_Backspace);
                    for (const QChar c : text) {
                        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, c);
                        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, c);
                        QCoreApplication::sendEvent(&window, &press);
                        QCoreApplication::sendEvent(&window, &release);
                    }
                    QCoreApplication::processEvents();
                };
                // Gives the ids of the visible skills, sorted and joined, so the order in which
                // the grid made its items does not matter. The prefix "skill:" is six characters
                // long, hence mid(6).
                const auto shown = [&] {
                    QStringList names;
                    for (auto* item : testing_render::itemTree(&root))
                        if (item->isVisible() && item->objectName().startsWith("skill:"))
                            names << item->objectName().mid(6);
                    names.sort();
                    return names.join(' ').toStdString();
                };
                // The grid makes and drops its rows on a later frame: what it shows settles then.
                const auto settled = [&](const std::string& expected) {
                    (void)QTest::qWaitFor([&] { return shown() == expected; }, 2000);
                    // The result of the wait is dropped and the present state returned instead, so
                    // a failure prints the skills that were really shown.
                    return shown();
                };
                // The expected ids come from the projection by category, not from a list written
                // here, so a skill added to the category does not break the test.
                QStringList analysis;
                for (const auto& entry : SkillLibraryProjection::entries())
                    if (entry.category == SkillCategory::analysis)
                        analysis << QString::fromStdString(entry.id());
                analysis.sort();
                ASSERT_FALSE(analysis.isEmpty());

                // The query keeps the capitals as typed; case is set aside in the comparison and
                // not in the field.
                type(QStringLiteral("REPORTING"));
                EXPECT_EQ(skills.query(), QStringLiteral("REPORTING"));
                EXPECT_EQ(settled(analysis.join(' ').toStdString()),
                          analysis.join(' ').toStdString())
                    << "capitals find the category's words";

                type(QString::fromUtf8("r\u00e9porting"));
                EXPECT_EQ(skills.query(), QString::fromUtf8("r\u00e9porting"));
                // Waits for the grid to become empty, and hasMatches confirms that the model
                // agrees with it.
                EXPECT_EQ(settled(""), "") << "an accent the words do not have finds nothing";
                EXPECT_FALSE(skills.hasMatches());

                // The field keeps the keyboard while the grid empties and fills again.
                type(QStringLiteral("reporting"));
                EXPECT_TRUE(field->hasActiveFocus());
                EXPECT_EQ(settled(analysis.join(' ').toStdString()),
                          analysis.join(' ').toStdString());
                EXPECT_TRUE(field->hasActiveFocus());
            });
}

// The find key on the connectors page, with the platform's shortcut key alone, puts the keyboard
// in the search field from wherever it is on the page, also again once it left; with Shift too
// it is left to other handlers.
TEST_F(ConnectorsViews, TheFindKeyFocusesTheSearchFieldFromAnywhereOnThePage) {
    UnavailableUpdateService updates;
    const auto store = makeStore();
    const auto canvas = makeCanvas(store, updates);
    store->mountTenantPresentation(navigation_test::tenant());
    // The page is opened before the view is made, so the subpage finds the connectors destination
    // already active.
    store->openConnectorsFromRail();
    capture(
        false, "qml/connectors/ConnectorsSubpage.qml",
        {{"canvas", QVariant::fromValue(canvas.get())}}, {1100, 900},
        [&](QQuickItem& item) { loaded(item); },
        [&](QQuickWindow& window, QQuickItem& root) {
            window.requestActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            // Walks up from the focused item, because the item that holds the focus can be one
            // inside the search field. It compares pointers, so another field of the same kind
            // would not count.
            const auto inSearch = [&] {
                auto* search = named(root, QStringLiteral("connector-search"));
                for (auto* item = window.activeFocusItem(); item; item = item->parentItem())
                    if (item == search)
                        return true;
                return false;
            };
            // Puts the keyboard on the heading first, so that the focus found later in the search
            // field has come from the key.
            QMetaObject::invokeMethod(&root, "focusHeading");
            ASSERT_FALSE(inSearch());
            // Tried before the plain shortcut, while the focus is still outside the field;
            // afterwards a wrong reaction could not be told apart. Qt's ControlModifier is the
            // Command key on macOS.
            QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_FALSE(inSearch()) << "Shift with the shortcut key is not the find key";
            QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
            EXPECT_TRUE(inSearch());

            // Moves the keyboard out of the field again by Tab, down to a row, to show that the
            // key works a second time and from inside the gallery.
            ASSERT_TRUE(tabTo(window, QStringLiteral("open:googledrive")));
            QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
            EXPECT_TRUE(inSearch()) << "from a gallery row";
            QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
            EXPECT_TRUE(inSearch()) << "asked again where it already is";
        });
}

// The connectors page records the keyboard on its heading each time it comes on screen with
// nothing selected: opened from the rail after the panel was already up, and opened again later.
TEST_F(ConnectorsViews, OpeningConnectorsInTheShownPanelRecordsItsHeading) {
    UnavailableUpdateService updates;
    const auto store = makeStore();
    const auto canvas = makeCanvas(store, updates);
    store->mountTenantPresentation(navigation_test::tenant());
    // Reads the focus the pane has recorded, which is kept in the tenant presentation, and not the
    // window's focused item. No record gives an empty optional.
    const auto recorded = [&]() -> std::optional<SecondaryFocusAnchor> {
        const auto& focus = store->tenantPresentation()->focus().currentFocus;
        return focus ? std::optional(focus->anchor) : std::nullopt;
    };
    const auto heading = SecondaryFocusAnchor::heading(SecondaryFocusSurface::connectors());
    capture(false, "qml/shell/SecondaryPanelView.qml",
            {{"canvas", QVariant::fromValue(canvas.get())}}, {1100, 900}, {},
            [&](QQuickWindow&, QQuickItem& root) {
                // The panel comes up on something else, and the heading is not recorded yet, so
                // the record checked in the loop comes from opening the page.
                ASSERT_EQ(named(root, QStringLiteral("connectors-heading")), nullptr);
                EXPECT_NE(recorded(), std::optional(heading));
                for (const char* time : {"first", "again"}) {
                    store->openConnectorsFromRail();
                    executor.runUntilIdle();
                    ASSERT_TRUE(QTest::qWaitFor([&] {
                        return named(root, QStringLiteral("connectors-heading")) != nullptr;
                    })) << time;
                    EXPECT_EQ(recorded(), std::optional(heading)) << time;
                    // The keyboard moves on to a row, then the page is left for the files tab.
                    const auto row = SecondaryFocusAnchor::forRow(
                        SecondaryRowIdentity::connector(*ConnectorID::parse("gmail")));
                    // Moves the record on to a row before the page is left. Otherwise the heading
                    // left from the first round would satisfy the check of the second.
                    canvas->panel().onFocusedAnchorChanged(row);
                    ASSERT_EQ(recorded(), std::optional(row)) << time;
                    store->selectTab(WorkspaceTab::files);
                    executor.runUntilIdle();
                    // The old heading has to be gone before the next round, whose wait for a
                    // heading could otherwise be met by the page that is on its way out.
                    ASSERT_TRUE(QTest::qWaitFor([&] {
                        return named(root, QStringLiteral("connectors-heading")) == nullptr;
                    })) << time;
                }
            });
}

// The section's own search, chosen chip and expanded sections end with its page: typed and
// picked, then left for the files tab and opened again, the page shows every connector.
TEST_F(ConnectorsViews, TheConnectorsSearchAndChipStartAfreshEachTimeThePageComesBack) {
    UnavailableUpdateService updates;
    const auto store = makeStore();
    const auto canvas = makeCanvas(store, updates);
    store->mountTenantPresentation(navigation_test::tenant());
    capture(false, "qml/shell/SecondaryPanelView.qml",
            {{"canvas", QVariant::fromValue(canvas.get())}}, {1100, 900}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                // The first visit and the return share these steps: open from the rail, clear away
                // the page left before, wait for the search field, and run the executor until the
                // section has an answer.
                const auto open = [&]() -> QQuickItem* {
                    store->openConnectorsFromRail();
                    executor.runUntilIdle();
                    // The page left before is deleted later: not the one looked for.
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    QQuickItem* field = nullptr;
                    EXPECT_TRUE(QTest::qWaitFor([&] {
                        return (field = named(root, QStringLiteral("connector-search"))) !=
                               nullptr;
                    }));
                    executor.runUntil([&] { return section->hasLoaded(); });
                    QCoreApplication::processEvents();
                    return field;
                };
                const auto click = [&](QQuickItem* item) {
                    QTest::mouseClick(
                        &window, Qt::LeftButton, {},
                        item->mapToScene(QPointF(item->width() / 2, item->height() / 2))
                            .toPoint());
                    QCoreApplication::processEvents();
                };
                auto* field = open();
                ASSERT_NE(field, nullptr);
                // The row count of the unfiltered gallery, against which both the narrowing and
                // the return are measured.
                const int every = section->gallery()->rowCount();
                click(field);
                for (const char key : std::string("drive"))
                    QTest::keyClick(&window, key);
                auto* files = named(root, QStringLiteral("chip:category:files"));
                ASSERT_NE(files, nullptr);
                click(files);
                // Done through the view model, as the filtered gallery may have no overflow row to
                // click. All three kinds of state now differ from a fresh page.
                section->expandSection(QStringLiteral("files"));
                ASSERT_EQ(section->query(), QStringLiteral("drive"));
                ASSERT_EQ(section->selectedFilterID(), QStringLiteral("category:files"));
                // Shows that the search and the chip really narrowed the gallery, so an equal
                // count later means that they were cleared.
                ASSERT_LT(section->gallery()->rowCount(), every);

                store->selectTab(WorkspaceTab::files);
                executor.runUntilIdle();
                // Waits until the page has really left the tree, since it is the page's going that
                // ends the search and the chip.
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return named(root, QStringLiteral("connectors-heading")) == nullptr; }));

                field = open();
                ASSERT_NE(field, nullptr);
                EXPECT_TRUE(section->query().isEmpty());
                EXPECT_EQ(section->selectedFilterID(), QStringLiteral("state:all"));
                EXPECT_TRUE(section->expandedSections().empty());
                EXPECT_EQ(section->gallery()->rowCount(), every);
                auto* all = named(root, QStringLiteral("chip:state:all"));
                ASSERT_NE(all, nullptr);
                // The chip for all connectors must also be reported as selected, not merely be the
                // selected id in the model.
                auto* face = QAccessible::queryAccessibleInterface(all);
                ASSERT_NE(face, nullptr);
                EXPECT_TRUE(face->state().selected);
                // Looks through the text of every item in the field, so an old search left in the
                // display is caught even when the model's query is empty.
                const auto shownField = testing_render::itemTree(field);
                EXPECT_TRUE(std::ranges::none_of(shownField, [](QQuickItem* item) {
                    return item->property("text").toString() == QStringLiteral("drive");
                }));
            });
}

// The host hands the section the connector its selection tracks, so an authoritative answer
// without that connector drops the selection; and a torn-down tenant retires the section's work
// with the page still loaded.
TEST_F(ConnectorsViews, TheHostTellsTheSectionWhatItTracksAndWhenTheTenantEnds) {
    UnavailableUpdateService updates;
    const auto store = makeStore();
    const auto canvas = makeCanvas(store, updates);
    store->mountTenantPresentation(navigation_test::tenant());
    store->openConnectorsFromRail();
    // No view is made in this test, so the appearance that a view would bring is called by hand.
    section->appear();
    ASSERT_TRUE(executor.runUntil([&] { return section->hasLoaded(); }));
    // Reads the destination from the store's navigation, the far side of the host, so a selection
    // made in the section has to have travelled through it.
    const auto destination = [&] {
        return store->tenantPresentation()->navigation().activeDestination;
    };

    section->select(QStringLiteral("notion_clone"));
    executor.runUntilIdle();
    // The selection has gone out to the navigation as a destination that names the connector, and
    // stays, since the toolkits answer includes it.
    ASSERT_EQ(destination(), SecondaryDestination::connectors(*ConnectorID::parse("notion_clone")));
    EXPECT_TRUE(section->detailVisible()) << "a connector the answer holds stays selected";

    // The select call itself takes any id. The selection goes when the host's tracked connector is
    // compared with the answer, and the destination falls back to the plain connectors page.
    section->select(QStringLiteral("zz_gone"));
    executor.runUntilIdle();
    EXPECT_EQ(destination(), SecondaryDestination::connectors())
        << "the answer holds no zz_gone: its selection goes";

    // The canvas and the page model are still there. What ends is the tenant's work, so the
    // service goes while the loaded flag stays.
    store->tearDownTenantWork();
    EXPECT_EQ(section->answer(), ConnectorGalleryAnswer::unavailable());
    EXPECT_FALSE(section->hasService());
    EXPECT_TRUE(section->hasLoaded()) << "a deactivation, not a disappearance";
    // With the service gone a refresh must start nothing, so there is no loading state afterwards.
    section->refresh();
    EXPECT_FALSE(section->isLoading());
}

// A collapsed section hiding four connectors shows the marks of exactly three of them and names
// the first two; a click on it shows every row and the row goes.
TEST_F(ConnectorsViews, AnOverflowRowHidingFourShowsThreeMarksAndAClickShowsThemAll) {
    // The old section and its workers end before its replacement is made, and SetUp afterwards
    // gives the new one its tenant and workspace.
    section.reset();
    joinAbandonedWorkers();
    section = makeSection(std::make_shared<FakeHttpTransport>([](const HttpRequest& request) {
        // Ten slugs unknown to the catalogue and no connections at all. Six rows show, pa to pf,
        // and four are hidden, pg to pj; the overflow row names Pg and Ph and covers the rest with
        // "and more".
        if (request.url.ends_with("/toolkits"))
            return FakeHttpReply::json(
                200, {{"toolkits", {"pa", "pb", "pc", "pd", "pe", "pf", "pg", "ph", "pi", "pj"}}});
        if (request.url.ends_with("/connections"))
            return FakeHttpReply::json(200, {{"items", Json::array()}});
        return FakeHttpReply::json(404, {{"error", "unscripted"}});
    }));
    SetUp();
    // The window is 2400 high so that the last section's rows are made without scrolling.
    capture(
        false, "qml/connectors/ConnectorsSection.qml",
        {{"section", QVariant::fromValue(section.get())}}, {1100, 2400},
        [&](QQuickItem& item) { loaded(item); },
        [&](QQuickWindow& window, QQuickItem& root) {
            // The toolkits the catalogue does not know make the last section.
            auto* overflow = named(root, QStringLiteral("overflow:proxy-only"));
            ASSERT_NE(overflow, nullptr);
            // A mark is recognised by having the property at all, whatever its value, so neutral
            // circles count as well as images.
            int marks = 0;
            for (QQuickItem* item : testing_render::itemTree(overflow))
                if (item->isVisible() && item->property("rendersOriginalAsset").isValid())
                    ++marks;
            EXPECT_EQ(marks, 3);
            bool titled = false;
            for (QQuickItem* item : testing_render::itemTree(overflow))
                titled |= item->property("text").toString() == "See Pg, Ph, and more";
            EXPECT_TRUE(titled);
            // The spoken name gives the full number, four, though three marks are drawn and two
            // connectors are named.
            EXPECT_EQ(overflow->property("accessibleName").toString(),
                      "Show 4 more Enabled on the proxy, not in the catalogue connectors");
            const auto shown = [&](const QString& name) {
                return testing_render::itemNamed(&root, name, true);
            };
            // The overflow row is 44 high to the eye and the pointer (the grid's 12 below it);
            // each connector row is 44 high, a line of them 56 below the one before.
            EXPECT_EQ(overflow->height() - overflow->property("bottomInset").toReal(), 44);
            std::vector<QRectF> firstColumn;
            // Gathers the rows that share the left edge of the first, which gives the first column
            // whatever number of columns the width allows.
            for (const char* id : {"pa", "pb", "pc", "pd", "pe", "pf"}) {
                auto* open = shown(QStringLiteral("open:") + QLatin1String(id));
                ASSERT_NE(open, nullptr) << id;
                EXPECT_EQ(open->height(), 44) << id;
                const QRectF box = testing_render::boxIn(&root, open);
                if (firstColumn.empty() || std::abs(box.left() - firstColumn.front().left()) < 0.5)
                    firstColumn.push_back(box);
            }
            // At least two lines are needed for a distance between lines. With rows 44 high and 12
            // between them the tops are 44 + 12 = 56 apart.
            ASSERT_GE(firstColumn.size(), 2u);
            for (std::size_t i = 1; i < firstColumn.size(); ++i)
                EXPECT_NEAR(firstColumn[i].top() - firstColumn[i - 1].top(), 56, 0.5) << i;
            EXPECT_NEAR(testing_render::boxIn(&root, overflow).top() - firstColumn.back().top(), 56,
                        0.5);
            EXPECT_EQ(shown(QStringLiteral("open:pj")), nullptr);

            // A third of the way down the item: 44 and the 12 below it make 56, a third of which
            // is about 19, well inside the 44 that answer.
            QTest::mouseClick(
                &window, Qt::LeftButton, {},
                overflow->mapToScene(QPointF(overflow->width() / 2, overflow->height() / 3))
                    .toPoint());
            QCoreApplication::processEvents();
            // The overflow row goes once its section is open, and a row from each end of the
            // formerly hidden ones is looked for along with the first.
            EXPECT_EQ(shown(QStringLiteral("overflow:proxy-only")), nullptr);
            for (const char* id : {"open:pa", "open:pg", "open:pj"})
                EXPECT_NE(shown(QString::fromLatin1(id)), nullptr) << id;
        });
}

// A connector's approved image is read each time its mark is drawn, not when its row was made:
// an image that arrives later shows at the next drawing (here the appearance turns dark), another
// picture saved under the same name replaces it at the drawing after, and a file that goes gives
// the neutral circle at the one after that.
TEST_F(ConnectorsViews, ABrandImageThatComesChangesOrGoesLaterShowsAtTheNextDrawing) {
    // Starts empty: the approved record names an image that is not there yet. The directory and
    // the files in it are removed when the object goes.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const VelnorResourceResolver resources(dir.path().toStdString());
    const auto variant = CapabilityBrandAssetVariant::make(
        *CapabilityBrandAssetKey::make("gmail-mark", CapabilityBrandAssetFormat::png),
        std::string(64, 'a'));
    // The record approves one image for gmail with no separate variants, so the same file has to
    // be drawn in both appearances.
    const CapabilityBrandMarkResolver marks({*CapabilityBrandAssetRecord::make(
        *CapabilityBrandSubjectID::make(CapabilityBrandKind::connector, "gmail"), "Gmail",
        *CapabilityBrandAssetVariants::make(variant, std::nullopt, std::nullopt),
        *CapabilityBrandAssetProvenance::make("m", "kit", "terms", std::nullopt, "r"))});
    section.reset();
    joinAbandonedWorkers();
    section = makeSection(std::make_shared<FakeHttpTransport>(answer), marks, resources);
    SetUp();

    // The view is built by hand with its own engine, because this test changes the appearance
    // while one view stays alive. Settings kept in memory leave the user's own alone.
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    appearance.setMode(QStringLiteral("light"));
    QQmlEngine engine;
    // The theme is attached before the component is made, so the first drawing already finds it.
    DesignTheme::attach(engine, appearance);
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/connectors/ConnectorsSection.qml")));
    std::unique_ptr<QObject> object(
        component.createWithInitialProperties({{"section", QVariant::fromValue(section.get())}}));
    auto* root = qobject_cast<QQuickItem*>(object.get());
    // A component that does not compile gives a null object, and the error string then says why.
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1100, 1000);
    // This sets the visual parent. The object itself is still owned by the unique pointer above,
    // which is reset at the end of the test.
    root->setParentItem(window.contentItem());
    root->setSize(window.size());
    loaded(*root);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Looked up anew at each use, so the test keeps no pointer to an item that a redraw may have
    // replaced. The search stays inside gmail's capsule in the strip, since other rows have marks
    // too.
    const auto mark = [&]() -> QQuickItem* {
        auto* capsule = named(*root, QStringLiteral("strip:gmail"));
        if (!capsule)
            return nullptr;
        for (QQuickItem* item : testing_render::itemTree(capsule))
            if (item->property("rendersOriginalAsset").isValid())
                return item;
        return nullptr;
    };
    // Whether the mark says it is drawing the approved image; the colour test below checks that
    // the picture is really on screen.
    const auto showsImage = [&] { return mark()->property("rendersOriginalAsset").toBool(); };
    ASSERT_NE(mark(), nullptr);
    EXPECT_FALSE(showsImage()) << "no file yet: the neutral circle";

    // The colour drawn at the middle of the mark.
    const auto drawn = [&] {
        const QImage frame = window.grabWindow();
        const QPointF middle =
            mark()->mapToScene(QPointF(mark()->width() / 2, mark()->height() / 2));
        // The grabbed frame is in device pixels and the item's position is not: with a ratio of 2
        // a middle at 100 is pixel 200.
        return frame.pixelColor((middle * frame.devicePixelRatio()).toPoint());
    };
    // A picture of one flat colour, so whichever pixel is read at the middle shows which file was
    // drawn. It returns false if the file could not be written.
    const auto saveMark = [&](Qt::GlobalColor colour) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(colour);
        return image.save(dir.filePath(QStringLiteral("gmail-mark.png")), "PNG");
    };
    ASSERT_TRUE(saveMark(Qt::red));
    QCoreApplication::processEvents();
    // The change of appearance is what makes the mark be drawn again; the arrival of the file
    // alone is not relied on here.
    appearance.setMode(QStringLiteral("dark"));
    EXPECT_TRUE(QTest::qWaitFor(showsImage, 2000)) << "the arrived image is drawn";
    EXPECT_EQ(drawn(), QColor(Qt::red));

    ASSERT_TRUE(saveMark(Qt::blue));
    appearance.setMode(QStringLiteral("light"));
    // showsImage was true before this change as well, so the colour is what tells the new picture
    // from a cached one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawn() == QColor(Qt::blue); }, 2000))
        << "the picture saved under the same name is read again; drawn: "
        << drawn().name().toStdString();
    EXPECT_TRUE(showsImage());

    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("gmail-mark.png"))));
    appearance.setMode(QStringLiteral("dark"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !showsImage(); }, 2000))
        << "the image has gone: the circle again";

    // The view goes before the section that it shows, and the section goes here while the brand
    // marks and the directory of this test still exist.
    object.reset();
    section.reset();
}

// The Connect pill is 28 high to the eye and answers the pointer in a 44-point frame: a click
// just above its capsule starts the connection (here the proxy refuses it, and the row says so).
TEST_F(ConnectorsViews, TheConnectPillAnswersAClickJustOutsideItsCapsule) {
    capture(
        false, "qml/connectors/ConnectorsSection.qml",
        {{"section", QVariant::fromValue(section.get())}}, {1100, 1000},
        [&](QQuickItem& item) { loaded(item); },
        [&](QQuickWindow& window, QQuickItem& root) {
            auto* pill = named(root, QStringLiteral("connect:googledrive"));
            ASSERT_NE(pill, nullptr);
            // Makes sure that the message waited for below was brought about by the click.
            ASSERT_FALSE(section->hasConnectMessage());
            // 17 above the middle: 3 above the 28-point capsule, inside the 44-point frame.
            const QPointF above =
                pill->mapToScene(QPointF(pill->width() / 2, pill->height() / 2 - 17));
            QTest::mouseClick(&window, Qt::LeftButton, {}, above.toPoint());
            // The scripted proxy has no answer for starting a connection and returns 404, so a
            // message appears as soon as the attempt has been made. No message means the click
            // never reached the pill.
            EXPECT_TRUE(executor.runUntil([&] { return section->hasConnectMessage(); }))
                << "the click above the capsule started nothing";
        });
}

// Beside the gallery the inspector keeps to the layout decision's width range; each connector it
// comes to show is reported as content on screen, also when it stays open while the selection
// moves; a capsule of the connected strip is the connector's row to the pane's focus, and
// closing its inspector hands the keyboard back to it.
TEST_F(ConnectorsViews, TheInspectorBesideTheGalleryAndTheStripsCapsules) {
    int contentReady = 0;
    std::vector<SecondaryFocusAnchor> anchors;
    // Set before the view is made, so the first inspector and the first focused item are reported
    // too.
    section->setHost({.detailContentReady = [&] { ++contentReady; },
                      .focusAnchorChanged =
                          [&](const SecondaryFocusAnchor& anchor) { anchors.push_back(anchor); }});
    capture(
        false, "qml/connectors/ConnectorsSection.qml",
        {{"section", QVariant::fromValue(section.get())}, {"inspectorBeside", true}}, {1100, 1000},
        [&](QQuickItem& item) { loaded(item); },
        [&](QQuickWindow& window, QQuickItem& root) {
            window.requestActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            // Finds the item again for each click, since the gallery may have remade it, and lets
            // the events of the click run before the caller checks.
            const auto click = [&](const QString& name) {
                auto* item = testing_render::itemNamed(&root, name, true);
                ASSERT_NE(item, nullptr) << name.toStdString();
                QTest::mouseClick(
                    &window, Qt::LeftButton, {},
                    item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
                QCoreApplication::processEvents();
            };
            auto* divider = named(root, QStringLiteral("connected-divider"));
            ASSERT_NE(divider, nullptr);
            EXPECT_TRUE(divider->isVisible()) << "the Connected section has its rule";
            // The Connected section holds its heading and strip for accessibility, and the first
            // category heading is the gallery column's 22 below it, with no more above it.
            auto* connected = named(root, QStringLiteral("connected-section"));
            ASSERT_NE(connected, nullptr);
            QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(connected);
            ASSERT_NE(strip, nullptr);
            EXPECT_EQ(strip->role(), QAccessible::Grouping);
            ASSERT_GT(strip->childCount(), 1);
            EXPECT_EQ(strip->child(0)->role(), QAccessible::Heading);
            // Picks the topmost of the visible headings by comparing positions, as the order of
            // the item tree need not be the order on screen.
            QQuickItem* firstHeading = nullptr;
            for (auto* item : testing_render::itemTree(&root))
                if (item->isVisible() && item->objectName().startsWith(QStringLiteral("heading:")) &&
                    (!firstHeading || testing_render::boxIn(&root, item).top() <
                                          testing_render::boxIn(&root, firstHeading).top()))
                    firstHeading = item;
            ASSERT_NE(firstHeading, nullptr);
            ASSERT_FALSE(firstHeading->childItems().isEmpty());
            // Measured from the heading's first child, the part that is seen, and not from the
            // heading item, whose box may include space above the text.
            EXPECT_NEAR(testing_render::boxIn(&root, firstHeading->childItems().front()).top() -
                            testing_render::boxIn(&root, connected).bottom(),
                        22, 0.5);

            // Clicked with the inspector closed, so this opens it and the first report of its
            // content is due.
            click(QStringLiteral("strip:gmail"));
            ASSERT_TRUE(section->detailVisible());
            EXPECT_EQ(section->detailID(), QStringLiteral("gmail"));
            EXPECT_EQ(contentReady, 1);
            // Looks through all the anchors reported, since others may have been sent before or
            // after the one for the capsule.
            EXPECT_NE(std::find(anchors.begin(), anchors.end(),
                                SecondaryFocusAnchor::forRow(
                                    SecondaryRowIdentity::connector(*ConnectorID::parse("gmail")))),
                      anchors.end())
                << "the focused capsule is the connector's row";
            auto* information = named(root, QStringLiteral("inspector-information"));
            ASSERT_NE(information, nullptr);
            QAccessibleInterface* group = QAccessible::queryAccessibleInterface(information);
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(group->role(), QAccessible::Grouping) << "the information block is a group";
            // The empty name is meant: the heading comes first among the group's children and says
            // what the group is.
            EXPECT_EQ(group->text(QAccessible::Name), QString())
                << "the group is named by its heading alone";
            ASSERT_GT(group->childCount(), 0);
            EXPECT_EQ(group->child(0)->role(), QAccessible::Heading);
            auto* close = named(root, QStringLiteral("inspector-close"));
            ASSERT_NE(close, nullptr);
            // The close button sits directly in the inspector, so its parent is the item whose
            // width is checked.
            QQuickItem* inspector = close->parentItem();
            ASSERT_NE(inspector, nullptr);
            EXPECT_GE(inspector->width(), 380);
            EXPECT_LE(inspector->width(), 420);
            // Its left edge plus its width comes to the full width of the view, so the inspector
            // stands flush with the trailing side.
            const QPointF at = inspector->mapToItem(&root, QPointF(0, 0));
            EXPECT_NEAR(at.x() + inspector->width(), root.width(), 1.0)
                << "the gallery takes the rest";

            // The inspector stays open and changes its connector, which is the case where a report
            // tied to opening would be left out.
            click(QStringLiteral("open:googledrive"));
            EXPECT_EQ(section->detailID(), QStringLiteral("googledrive"));
            EXPECT_EQ(contentReady, 2) << "another connector in the open inspector";
            // The selected row is heard as selected but drawn as every other row: no wash.
            auto* drive = testing_render::itemNamed(&root, QStringLiteral("open:googledrive"), true);
            ASSERT_NE(drive, nullptr);
            QAccessibleInterface* driveFace = QAccessible::queryAccessibleInterface(drive);
            ASSERT_NE(driveFace, nullptr);
            // Accessibility reports the row as selected while its fill stays fully transparent.
            EXPECT_TRUE(driveFace->state().selected);
            EXPECT_EQ(drive->property("fillColor").value<QColor>().alpha(), 0);

            // Goes back to the capsule, so the close that follows has to return the focus to the
            // strip and not to the gallery row clicked in between.
            click(QStringLiteral("strip:gmail"));
            EXPECT_EQ(section->detailID(), QStringLiteral("gmail"));
            click(QStringLiteral("inspector-close"));
            EXPECT_FALSE(section->detailVisible());
            EXPECT_TRUE(QTest::qWaitFor([&] {
                return window.activeFocusItem() &&
                       window.activeFocusItem()->objectName() == "strip:gmail";
            }));
        });
}

// A failed refresh shows its notice with "Try again" at the line's trailing edge; pressing it
// reads again. It and the refresh button are plain: held down, neither shrinks nor fades. A
// screen reader hears the line and its "Try again" as one element, and pressing that element
// reads again too.
TEST_F(ConnectorsViews, TheNoticeLineOffersTryAgainAtItsTrailingEdge) {
    testing_workspace::ScreenReaderOn reader;
    testing_render::SteppedAnimations animations;
    section.reset();
    joinAbandonedWorkers();
    // Shared with the transport's handler, which runs on worker threads, hence the atomic; the
    // shared pointer keeps the counter alive for as long as the handler exists.
    auto reads = std::make_shared<std::atomic<int>>(0);
    section = std::make_unique<ConnectorsSectionViewModel>(ConnectorsSectionViewModel::Dependencies{
        .executor = executor,
        .clock = executor.clock(),
        .transport = std::make_shared<FakeHttpTransport>([reads](const HttpRequest& request) {
            // Only the toolkits read is counted, so a reload counts once however many requests it
            // makes. All requests fail, which brings the same notice back after each press.
            if (request.url.ends_with("/toolkits"))
                ++*reads;
            return FakeHttpReply::json(500, {{"error", "down"}});
        }),
        .configuration =
            [] { return std::optional(ComposioService::Config{"https://proxy.test/v1"}); },
        .accessTokens = [](std::stop_token) { return std::optional<std::string>("t"); },
        .urlOpener = opener,
    });
    SetUp();
    capture(
        false, "qml/connectors/ConnectorsSection.qml",
        {{"section", QVariant::fromValue(section.get())}}, {1100, 1000},
        [&](QQuickItem& item) { loaded(item); },
        [&](QQuickWindow& window, QQuickItem& root) {
            auto* notice = named(root, QStringLiteral("connector-notice"));
            auto* retry = named(root, QStringLiteral("connector-notice-retry"));
            ASSERT_NE(notice, nullptr);
            ASSERT_NE(retry, nullptr);
            ASSERT_TRUE(retry->isVisible());
            EXPECT_EQ(section->noticeTitle(),
                      QStringLiteral("Connector status couldn\u2019t be refreshed."));
            // The right edge of the button, mapped into the notice, has to fall on the notice's
            // own right edge.
            EXPECT_NEAR(retry->mapToItem(notice, QPointF(retry->width(), 0)).x(), notice->width(),
                        1.0);
            // The view is 1100 wide, so the line takes nearly all of it and the button really
            // stands at the far end.
            EXPECT_GT(notice->width(), 1000);

            QAccessibleInterface* line = QAccessible::queryAccessibleInterface(notice);
            ASSERT_NE(line, nullptr);
            // The full stop ends the title and the comma joins the button's words to it, which is
            // why the two stand next to each other.
            EXPECT_EQ(line->text(QAccessible::Name),
                      QStringLiteral("Connector status couldn’t be refreshed., Try again"));
            EXPECT_EQ(line->role(), QAccessible::Button);
            EXPECT_EQ(line->childCount(), 0) << "its parts are heard again one by one";
            // Searches the whole window for elements that speak the title or "Try again" alone.
            // The joined name equals neither, so the line itself is not counted.
            int heardAlone = 0;
            testing_workspace::eachAccessible(
                QAccessible::queryAccessibleInterface(&window), [&](QAccessibleInterface& face) {
                    const QString name = face.text(QAccessible::Name);
                    if (name == QStringLiteral("Try again") || name == section->noticeTitle())
                        ++heardAlone;
                });
            EXPECT_EQ(heardAlone, 0) << "the notice is heard as more than one element";
            ASSERT_NE(line->actionInterface(), nullptr);
            // The count is taken before each press and the comparison is relative, so the reads
            // made while the page loaded do not matter.
            int before = *reads;
            line->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            EXPECT_TRUE(executor.runUntil([&] { return *reads == before + 1; }));
            // The retry must be offered again, that is, the reload must have failed, before the
            // next press can count as one of its own.
            ASSERT_TRUE(executor.runUntil([&] { return section->noticeRetry(); }));

            before = *reads;
            // Holds the button and lets it go, so the read waited for next is the work of the
            // release.
            EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(window, *retry, animations.driver));
            EXPECT_TRUE(executor.runUntil([&] { return *reads == before + 1; }));
            auto* refresh = named(root, QStringLiteral("connector-refresh"));
            ASSERT_NE(refresh, nullptr);
            // Pressing the retry has started a reload; the refresh button is pressed only once it
            // shows again.
            ASSERT_TRUE(executor.runUntil([&] { return refresh->isVisible(); }));
            EXPECT_TRUE(
                testing_render::keepsItsLookWhileHeld(window, *refresh, animations.driver));
            // Still measured from the count before the retry: one read for the retry and one for
            // this button.
            EXPECT_TRUE(executor.runUntil([&] { return *reads == before + 2; }));
        });
}

// A search that leaves the verified gallery empty is told as an empty state: the tray and the
// "Empty" word with the title and the message quoting the search, read as one alert.
TEST_F(ConnectorsViews, AnEmptyGalleryIsAnEmptyStateNotice) {
    capture(false, "qml/connectors/ConnectorsSection.qml",
            {{"section", QVariant::fromValue(section.get())}}, {1100, 1000},
            [&](QQuickItem& item) { loaded(item); },
            [&](QQuickWindow&, QQuickItem& root) {
                // Typed after the section has loaded, so what is empty is a verified gallery and
                // not one that has yet to answer.
                section->setQuery(QStringLiteral("zzz"));
                QCoreApplication::processEvents();
                QQuickItem* notice = nullptr;
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    return (notice = named(root, QStringLiteral("no-match"))) != nullptr;
                }));
                // Gathers the texts that are to be seen anywhere in the notice, so the test does
                // not depend on how its items are nested.
                QStringList texts;
                for (auto* item : testing_render::itemTree(notice))
                    if (item->isVisible() && item->property("text").isValid())
                        texts << item->property("text").toString();
                EXPECT_TRUE(texts.contains(QStringLiteral("Empty"))) << texts.join('|').toStdString();
                EXPECT_TRUE(texts.contains(QStringLiteral("No connectors match your search")));
                EXPECT_TRUE(texts.contains(QString::fromUtf8(
                    "Nothing in the current verified connector list matches \u201czzz\u201d. "
                    "Search checks this workspace list only.")));
                auto* accessible = QAccessible::queryAccessibleInterface(notice);
                ASSERT_NE(accessible, nullptr);
                // As an alert the notice is announced as one message, not left to be found by
                // moving through the page.
                EXPECT_EQ(accessible->role(), QAccessible::AlertMessage);
            });
}

// Each category section is one accessibility container of its heading and its rows (and its
// overflow row), whichever of them are made; the no-match notice is in no such container.
TEST_F(ConnectorsViews, EachCategorySectionContainsItsHeadingAndRows) {
    capture(false, "qml/connectors/ConnectorsSection.qml",
            {{"section", QVariant::fromValue(section.get())}}, {1100, 1000},
            [&](QQuickItem& item) { loaded(item); },
            [&](QQuickWindow&, QQuickItem& root) {
                // The container of the item for assistive technology: the nearest section frame
                // among its accessible ancestors (from the item itself, or the nearest item above
                // it that is an accessible element), by name.
                const auto containerOf = [](QQuickItem* item) -> QString {
                    QAccessibleInterface* face = nullptr;
                    // First climbs the items until one has an accessible interface, then climbs
                    // the accessible parents. The second walk is the one that matters, because the
                    // accessible parent can differ from the visual one.
                    for (; item && !face; item = item->parentItem())
                        face = QAccessible::queryAccessibleInterface(item);
                    for (; face; face = face->parent()) {
                        auto* object = face->object();
                        if (object &&
                            object->objectName().startsWith(QStringLiteral("gallery-section:"))) {
                            // The prefix "gallery-section:" is 16 characters long, so what is left
                            // is the section's id. An item outside all the sections gives an empty
                            // string.
                            return object->objectName().mid(16);
                        }
                    }
                    return {};
                };
                int rows = 0;
                int headings = 0;
                // These are the rows the window has placed, not all of the gallery's, so each of
                // them can be expected to have an item.
                const auto& placed = section->galleryWindow()->rows()->rows();
                ASSERT_FALSE(placed.empty());
                for (const auto& row : placed) {
                    // The three kinds of row are named in three ways: a heading by its title, an
                    // overflow row by its section, and a connector's row by the bare connector id.
                    const QString name = row.row.kind == QLatin1String("header")
                                             ? "heading:" + row.row.title
                                         : row.row.kind == QLatin1String("overflow")
                                             ? "overflow:" + row.row.sectionID
                                             : row.row.connectorID;
                    QQuickItem* item = named(root, name);
                    ASSERT_NE(item, nullptr) << name.toStdString();
                    EXPECT_EQ(containerOf(item), row.row.sectionID) << name.toStdString();
                    rows += row.row.kind == QLatin1String("row");
                    headings += row.row.kind == QLatin1String("header");
                }
                // More than one heading, and more rows than headings, show that the loop has seen
                // several sections with content in them.
                EXPECT_GT(headings, 1);
                EXPECT_GT(rows, headings);
                // A section's frame: a group whose first element is its heading.
                const auto& first = placed.front().row;
                // The first placed row is the heading of the first section, and its frame must
                // offer that heading before anything else.
                ASSERT_EQ(first.kind, QStringLiteral("header"));
                QQuickItem* frame = named(root, "gallery-section:" + first.sectionID);
                ASSERT_NE(frame, nullptr);
                QAccessibleInterface* group = QAccessible::queryAccessibleInterface(frame);
                ASSERT_NE(group, nullptr);
                EXPECT_EQ(group->role(), QAccessible::Grouping);
                ASSERT_GT(group->childCount(), 1);
                EXPECT_EQ(group->child(0)->role(), QAccessible::Heading);
                EXPECT_EQ(group->child(0)->text(QAccessible::Name), first.title);

                section->setQuery(QStringLiteral("zzz"));
                QCoreApplication::processEvents();
                QQuickItem* notice = nullptr;
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return (notice = named(root, QStringLiteral("no-match"))) != nullptr; }));
                EXPECT_EQ(containerOf(notice), QString());
            });
}

// The filter chips break into lines greedily, 8 apart both ways; a taller chip makes its line
// taller and the other chips of that line are centred on it; a bar narrower than any chip puts
// each chip on a line of its own.
TEST_F(ConnectorsViews, TheFilterChipsAreCentredOnTheirLine) {
    // The bar stands here without the gallery, and nothing has to be loaded for it: the chips are
    // there before any answer.
    capture(false, "qml/connectors/ConnectorFilterBar.qml",
            {{"section", QVariant::fromValue(section.get())}}, {1100, 600}, {},
            [&](QQuickWindow&, QQuickItem& root) {
                std::vector<QQuickItem*> chips;
                for (auto* item : testing_render::itemTree(&root))
                    if (item->objectName().startsWith(QStringLiteral("chip:")))
                        chips.push_back(item);
                ASSERT_EQ(chips.size(), 11u);
                // Puts the chips into reading order, by line and then from the left, so the first
                // two entries are neighbours on the first line.
                std::ranges::sort(chips, [](auto* a, auto* b) {
                    return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
                });
                ASSERT_EQ(chips[0]->x(), 0);
                ASSERT_EQ(chips[1]->y(), chips[0]->y()) << "the first two share a line";
                EXPECT_NEAR(chips[1]->x(), chips[0]->width() + 8, 0.01);
                QQuickItem* first = chips[0];
                QQuickItem* second = chips[1];
                // Makes the first chip taller than its line. The line grows to 60, and a chip 44
                // high is centred on it at (60 - 44) / 2 = 8.
                first->setProperty("implicitHeight", 60);
                QCoreApplication::processEvents();
                EXPECT_EQ(first->y(), 0);
                EXPECT_EQ(first->height(), 60);
                EXPECT_EQ(second->y(), 8) << "centred on the 60-point line";
                // Back to the usual height, so the column measured below is one of ordinary chips.
                first->setProperty("implicitHeight", 44);

                // A chip's frame is at least 44 wide, so a bar of 40 has room for none of them,
                // and each still gets its own line and does not vanish.
                root.setWidth(40);
                QCoreApplication::processEvents();
                qreal top = 0;
                for (auto* chip : chips) {
                    EXPECT_EQ(chip->x(), 0) << chip->objectName().toStdString();
                    EXPECT_NEAR(chip->y(), top, 0.01) << chip->objectName().toStdString();
                    // With chips 44 high each line starts 52 below the one before.
                    top += chip->height() + 8;
                }
                // The last line has no gap under it, so one gap is taken off. Eleven chips of 44
                // with ten gaps of 8 come to 564.
                EXPECT_NEAR(root.implicitHeight(), top - 8, 0.01);
            });
}

// The selected chip's fill hugs its label, 12 clear on either side and 32 high, centred in the
// chip's frame of at least 44 by 44: a short label ("All") sits on a fill narrower than its frame.
TEST_F(ConnectorsViews, TheSelectedChipsFillHugsItsLabel) {
    capture(false, "qml/connectors/ConnectorFilterBar.qml",
            {{"section", QVariant::fromValue(section.get())}}, {1100, 600}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                for (const QString& picked :
                     {QStringLiteral("state:all"), QStringLiteral("category:emailCalendar")}) {
                    SCOPED_TRACE(picked.toStdString());
                    auto* chip = named(root, QStringLiteral("chip:") + picked);
                    ASSERT_NE(chip, nullptr);
                    QTest::mouseClick(
                        &window, Qt::LeftButton, {},
                        chip->mapToScene(QPointF(chip->width() / 2, chip->height() / 2)).toPoint());
                    QCoreApplication::processEvents();
                    // The fill and the label are the control's background and content item, so
                    // they can be measured apart from the chip's own frame.
                    auto* fill = chip->property("background").value<QQuickItem*>();
                    auto* content = chip->property("contentItem").value<QQuickItem*>();
                    ASSERT_TRUE(fill && content && !content->childItems().isEmpty());
                    const qreal label = content->childItems().front()->implicitWidth();
                    EXPECT_NE(fill->property("color").value<QColor>().alpha(), 0);
                    // Twelve on either side make 24. A label 16 wide gives a fill of 40 inside a
                    // frame of 44, and one 100 wide gives 124 for both.
                    EXPECT_NEAR(fill->width(), label + 24, 0.01);
                    EXPECT_NEAR(fill->height(), 32, 0.01);
                    EXPECT_NEAR(chip->width(), std::max(44.0, label + 24), 0.01);
                    EXPECT_NEAR(chip->height(), 44, 0.01);
                    // Centres are compared because the fill is smaller than the frame in height,
                    // 32 to 44, and for a short label in width as well.
                    const QPointF middle = testing_render::boxIn(&root, fill).center();
                    EXPECT_NEAR(middle.x(), testing_render::boxIn(&root, chip).center().x(), 0.01);
                    EXPECT_NEAR(middle.y(), testing_render::boxIn(&root, chip).center().y(), 0.01);
                    if (picked == QStringLiteral("state:all")) {
                        EXPECT_LT(fill->width(), chip->width() - 1) << "the frame is wider";
                    }
                }
            });
}

// A clicked chip becomes the selected one and tells assistive technology so: selected, not
// checked, and every other chip not selected.
TEST_F(ConnectorsViews, TheClickedChipIsReportedSelected) {
    capture(false, "qml/connectors/ConnectorFilterBar.qml",
            {{"section", QVariant::fromValue(section.get())}}, {1100, 600}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                // Two clicks one after the other: the second also has to take the selection away
                // from the first chip.
                for (const QString& picked : {QStringLiteral("state:connected"),
                                             QStringLiteral("category:files")}) {
                    auto* chip = named(root, QStringLiteral("chip:") + picked);
                    ASSERT_NE(chip, nullptr);
                    QTest::mouseClick(
                        &window, Qt::LeftButton, {},
                        chip->mapToScene(QPointF(chip->width() / 2, chip->height() / 2)).toPoint());
                    QCoreApplication::processEvents();
                    // Counted so that the checks inside the loop cannot pass for want of chips.
                    int chips = 0;
                    for (auto* item : testing_render::itemTree(&root)) {
                        if (!item->objectName().startsWith(QStringLiteral("chip:")))
                            continue;
                        ++chips;
                        auto* face = QAccessible::queryAccessibleInterface(item);
                        ASSERT_NE(face, nullptr);
                        const bool chosen = item->objectName() == QStringLiteral("chip:") + picked;
                        EXPECT_EQ(bool(face->state().selected), chosen)
                            << item->objectName().toStdString();
                        // Selected and checked are separate accessible states, and a chip that set
                        // both would be read out as a check box too.
                        EXPECT_FALSE(face->state().checked) << item->objectName().toStdString();
                    }
                    EXPECT_EQ(chips, 11);
                }
            });
}

// A chip is a plain button: held down with the pointer it keeps its full size and strength, once
// any motion a press would start has run out; let go, it is picked.
TEST_F(ConnectorsViews, AHeldChipKeepsItsSizeAndStrength) {
    capture(
        false, "qml/connectors/ConnectorFilterBar.qml",
        {{"section", QVariant::fromValue(section.get())}}, {1100, 600}, {},
        [&](QQuickWindow& window, QQuickItem& root) {
            auto* chip = named(root, QStringLiteral("chip:category:files"));
            ASSERT_NE(chip, nullptr);
            const QPoint middle =
                chip->mapToScene(QPointF(chip->width() / 2, chip->height() / 2)).toPoint();
            // Pressed without being let go, to look at the chip in the state a full click would
            // pass through at once.
            QTest::mousePress(&window, Qt::LeftButton, {}, middle);
            ASSERT_TRUE(chip->property("pressed").toBool());
            // Waits until the chip's animations have run out, since a press effect might otherwise
            // not have begun when the size is read. The limit is stretched by the factor for slow
            // builds.
            ASSERT_TRUE(QTest::qWaitFor([chip] { return testing_render::behaviorsSettled(chip); },
                                        1000 * test_timing::kSlowdown));
            EXPECT_EQ(chip->scale(), 1);
            EXPECT_EQ(chip->opacity(), 1);
            QTest::mouseRelease(&window, Qt::LeftButton, {}, middle);
            // The chip is picked on release, as the filter is read directly afterwards.
            EXPECT_EQ(section->selectedFilterID(), QStringLiteral("category:files"));
        });
}

// The pane's focus state and the page's focus targets move together: the state taking the
// heading or a connector's row moves the keyboard there, and the title's target taking focus
// sets the state.
TEST_F(ConnectorsViews, ThePanesFocusStateAndThePageFollowEachOther) {
    UnavailableUpdateService updates;
    const auto store = makeStore();
    const auto canvas = makeCanvas(store, updates);
    store->mountTenantPresentation(navigation_test::tenant());
    store->openConnectorsFromRail();
    capture(
        false, "qml/connectors/ConnectorsSubpage.qml",
        {{"canvas", QVariant::fromValue(canvas.get())}}, {1100, 900},
        [&](QQuickItem& item) { loaded(item); },
        [&](QQuickWindow& window, QQuickItem& root) {
            window.requestActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            // The object name of the window's focused item, or an empty string when nothing has
            // the focus, so a failure can print where the keyboard was.
            const auto focused = [&] {
                return window.activeFocusItem() ? window.activeFocusItem()->objectName()
                                                : QString();
            };
            const auto heading = SecondaryFocusAnchor::heading(SecondaryFocusSurface::connectors());
            // Takes the keyboard to the search field first, so that its arrival on the heading has
            // to come from the change of state.
            QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
            ASSERT_NE(focused(), QStringLiteral("connectors-heading"));

            // The state to the page: the anchor is set on the panel, and the focus may follow a
            // moment later, hence the wait.
            canvas->panel().onFocusedAnchorChanged(heading);
            EXPECT_TRUE(QTest::qWaitFor([&] { return focused() == "connectors-heading"; }))
                << focused().toStdString();

            canvas->panel().onFocusedAnchorChanged(SecondaryFocusAnchor::forRow(
                SecondaryRowIdentity::connector(*ConnectorID::parse("googledrive"))));
            EXPECT_TRUE(QTest::qWaitFor([&] { return focused() == "open:googledrive"; }))
                << focused().toStdString();

            // The page to the state: the heading takes the focus itself, and the panel must now
            // hold the heading in place of the googledrive row set before.
            QMetaObject::invokeMethod(&root, "focusHeading");
            EXPECT_EQ(focused(), QStringLiteral("connectors-heading"));
            EXPECT_EQ(canvas->panel().focusedAnchor(), std::optional(heading));
        });
}

// A header given to the page stands between the introduction and the section; an inspector
// below the section's scroll view, or beside it, top-aligned, 12 apart, where the window's layout
// puts a trailing inspector beside the content, and out of the scroll. Escape on the page goes
// back through the pane.
TEST_F(ConnectorsViews, AGivenHeaderAndInspectorTakeTheirPlacesAndEscapeLeaves) {
    UnavailableUpdateService updates;
    const auto store = makeStore();
    const auto canvas = makeCanvas(store, updates);
    store->mountTenantPresentation(navigation_test::tenant());
    store->openConnectorsFromRail();
    using G = SeamlessWorkspaceGeometry;
    // Kept outside the callbacks and changed step by step below; the placement lambda applies its
    // present value each time.
    G::Decision layout;  // the inspector over the whole detail area
    canvas->setLayoutDecision(layout);
    capture(
        false, "qml/connectors/ConnectorsSubpage.qml",
        {{"canvas", QVariant::fromValue(canvas.get())}}, {1400, 800},
        [&](QQuickItem& item) {
            loaded(item);
            // Builds a small rectangle with a known name and size as a component, which the page
            // then makes for itself. The component is parented to the page's item and so ends with
            // it.
            const auto probe = [&](const char* name, int width, int height) {
                auto* component = new QQmlComponent(qmlEngine(&item), &item);
                component->setData(QStringLiteral("import QtQuick\nRectangle { objectName: "
                                                  "\"%1\"; implicitWidth: %2; implicitHeight: "
                                                  "%3 }")
                                       .arg(QLatin1String(name))
                                       .arg(width)
                                       .arg(height)
                                       .toUtf8(),
                                   QUrl());
                return QVariant::fromValue(component);
            };
            // Given to the page after it was made and before it is measured, so the page has to
            // take both in while it is alive.
            item.setProperty("header", probe("probe-header", 200, 30));
            item.setProperty("inspector", probe("probe-inspector", 300, 120));
        },
        [&](QQuickWindow& window, QQuickItem& root) {
            auto* title = named(root, QStringLiteral("connectors-title"));
            auto* header = named(root, QStringLiteral("probe-header"));
            auto* body = named(root, QStringLiteral("connectors-scroll"));
            auto* section = named(root, QStringLiteral("connectors-section"));
            auto* inspector = named(root, QStringLiteral("probe-inspector"));
            ASSERT_TRUE(title && header && body && section && inspector);
            const auto at = [&](QQuickItem* item) { return testing_render::boxIn(&root, item); };
            EXPECT_GT(at(header).top(), at(title).bottom());
            // The distance from the header to the scroll view shows the header standing outside
            // the scrolling part.
            EXPECT_NEAR(at(body).top() - at(header).bottom(), 12, 0.5);
            // The inspector stands outside the section's scroll view, after it, and stays still
            // while the section scrolls.
            EXPECT_FALSE(body->isAncestorOf(inspector));
            // Captures the layout by reference, so each call puts into effect the changes made
            // just before it, and starts from the top of the scroll.
            const auto placed = [&](const char* layoutName, bool beside) {
                SCOPED_TRACE(layoutName);
                canvas->setLayoutDecision(layout);
                QCoreApplication::processEvents();
                body->setProperty("contentY", 0);
                if (beside) {
                    EXPECT_NEAR(at(inspector).left() - at(body).right(), 12, 0.5);
                    EXPECT_LE(at(section).right(), at(body).right() + 0.5);
                    EXPECT_NEAR(at(inspector).top(), at(body).top(), 0.5);
                } else {
                    // Below: on the same left edge, 12 under the scroll view, and ending at the
                    // bottom of the page.
                    EXPECT_NEAR(at(inspector).left(), at(body).left(), 0.5);
                    EXPECT_NEAR(at(inspector).top() - at(body).bottom(), 12, 0.5);
                    EXPECT_NEAR(at(inspector).bottom(), root.height(), 0.5);
                }
                const QRectF still = at(inspector);
                const qreal room = body->property("contentHeight").toReal() - body->height();
                // There has to be more than 100 to scroll, or setting the position to 100 would
                // not move the section and the comparison after it would prove nothing.
                ASSERT_GT(room, 100) << "the section scrolls";
                body->setProperty("contentY", 100);
                QCoreApplication::processEvents();
                EXPECT_EQ(at(inspector), still);
            };
            placed("full detail", false);
            // The presentation asks for a trailing inspector from here on, and the three calls
            // differ only in the column count: one column, not yet approved, and none given.
            layout.inspectorPresentation = G::InspectorPresentation::trailingInspector({380, 420});
            layout.columnsBesideInspector = G::ColumnLayout::oneColumn;
            placed("trailing, one column", true);
            // The presentation still says trailing, but without approval for the columns the
            // inspector goes back below the section.
            layout.columnsBesideInspector = G::ColumnLayout::visualApprovalRequired;
            placed("trailing, not yet approved", false);
            layout.columnsBesideInspector.reset();
            placed("trailing, no column count", true);
            // Beside the inspector the scroll view takes all the width the inspector leaves,
            // however wide; only the section inside it stops at 1080.
            for (const qreal wide : {1400.0, 1800.0}) {
                root.setWidth(wide);
                QCoreApplication::processEvents();
                EXPECT_NEAR(at(inspector).right(), wide - 40, 0.5) << wide;
                EXPECT_NEAR(at(body).width(), wide - 80 - 12 - at(inspector).width(), 0.5) << wide;
                EXPECT_NEAR(at(section).width(), std::min<qreal>(at(body).width(), 1080), 0.5)
                    << wide;
            }
            // Back to the width the view was made with, before the keyboard part.
            root.setWidth(1400);

            window.requestActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            QMetaObject::invokeMethod(&root, "focusHeading");
            // Checked just before the key, so the page being another one afterwards is the work of
            // Escape.
            ASSERT_EQ(canvas->panel().page(), SecondaryPanelViewModel::Page::connectors);
            QTest::keyClick(&window, Qt::Key_Escape);
            EXPECT_NE(canvas->panel().page(), SecondaryPanelViewModel::Page::connectors);
        });
}

// The connectors page is drawn only while the pane's host is active on it: with the workspace
// menu on another mount of the tenant nothing of the page is drawn, and when they agree a click
// on a connector selects it through the host.
TEST_F(ConnectorsViews, TheConnectorsPageIsDrawnOnlyThroughAnActiveHost) {
    for (const bool agreeing : {false, true}) {
        SCOPED_TRACE(agreeing ? "agreeing" : "another mount");
        UnavailableUpdateService updates;
        const auto store = makeStore();
        // The menu's tenant starts as the mounted one, and for the first pass differs from it in
        // the generation of the mount alone.
        auto menuTenant = navigation_test::tenant();
        if (!agreeing)
            menuTenant.mountGeneration += 1;
        const auto canvas = makeCanvas(store, updates, menuTenant);
        store->mountTenantPresentation(navigation_test::tenant());
        store->openConnectorsFromRail();
        executor.runUntilIdle();
        // The panel is on the connectors page in both passes, so what decides whether it is drawn
        // is the host being active.
        ASSERT_EQ(canvas->panelPageKind(), WorkspaceCanvasViewModel::PanelPage::Connectors);
        EXPECT_EQ(canvas->connectorsHostActive(), agreeing);
        capture(
            false, "qml/shell/SecondaryPanelView.qml",
            {{"canvas", QVariant::fromValue(canvas.get())}}, {1100, 900}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                if (!agreeing) {
                    QCoreApplication::processEvents();
                    EXPECT_EQ(named(root, QStringLiteral("connectors-page")), nullptr);
                    EXPECT_EQ(named(root, QStringLiteral("open:googledrive")), nullptr);
                    // The section appears when its view is made, so an answer here would mean that
                    // the view had been made after all.
                    EXPECT_FALSE(section->hasLoaded()) << "the section never appeared";
                    // Leaves the callback of this pass; the loop goes on to the pass where the two
                    // agree.
                    return;
                }
                ASSERT_TRUE(executor.runUntil([&] { return section->hasLoaded(); }));
                QCoreApplication::processEvents();
                auto* open = testing_render::itemNamed(&root, QStringLiteral("open:googledrive"),
                                                       true);
                ASSERT_NE(open, nullptr);
                QTest::mouseClick(
                    &window, Qt::LeftButton, {},
                    open->mapToScene(QPointF(open->width() / 2, open->height() / 2)).toPoint());
                executor.runUntilIdle();
                // The click is followed to the store's navigation, which it can reach only by way
                // of the host.
                EXPECT_EQ(store->tenantPresentation()->navigation().activeDestination,
                          std::optional(SecondaryDestination::connectors(
                              *ConnectorID::parse("googledrive"))));
            });
    }
}

// The connectors page reads the proxy for the workspace the store's team access speaks for, not
// for the mounted presentation's: until the store has one the section has no service and says
// so, asking nothing; once it has one every request names it.
TEST_F(ConnectorsViews, TheSectionSpeaksForTheStoresTeamAccessWorkspace) {
    // Kept in a variable, as the test reads the requests from it later.
    const auto transport = std::make_shared<FakeHttpTransport>(answer);
    // Not followed by SetUp: the tenant is activated, but the workspace is left for the host to
    // give, which is what is being tested.
    section = makeSection(transport);
    section->setTenantActive(true);
    UnavailableUpdateService updates;
    const auto store = makeStore();
    const auto canvas = makeCanvas(store, updates);
    // Comes after makeCanvas, which sets the store's workspace to the menu's; the other way round
    // this would be undone.
    store->setTeamAccessWorkspaceID(std::nullopt);
    store->mountTenantPresentation(navigation_test::tenant());
    store->openConnectorsFromRail();
    executor.runUntilIdle();
    ASSERT_TRUE(canvas->connectorsHostActive());
    // A workspace other than the mounted tenant's, so a request made for the wrong one of the two
    // would show in its header.
    const auto team = navigation_test::workspace(7);
    ASSERT_NE(team, navigation_test::tenant().workspaceID);
    capture(false, "qml/shell/SecondaryPanelView.qml",
            {{"canvas", QVariant::fromValue(canvas.get())}}, {1100, 900}, {},
            [&](QQuickWindow&, QQuickItem& root) {
                executor.runUntilIdle();
                QCoreApplication::processEvents();
                auto* notice = testing_render::itemNamed(&root, QStringLiteral("connector-notice"),
                                                         true);
                ASSERT_NE(notice, nullptr);
                EXPECT_EQ(section->noticeTitle(),
                          "Connector service isn\u2019t configured for this workspace.");
                // Not a single request has gone out while the store names no workspace.
                EXPECT_EQ(transport->requestCount(), 0u);

                // Setting the workspace is enough to start the reload: the page is neither opened
                // again nor refreshed.
                store->setTeamAccessWorkspaceID(team);
                ASSERT_TRUE(executor.runUntil([&] { return section->hasLoaded(); }));
                QCoreApplication::processEvents();
                ASSERT_GT(transport->requestCount(), 0u);
                // All the requests recorded since the start are checked, so one sent early for the
                // mounted workspace would be found too.
                for (const auto& request : transport->requests())
                    EXPECT_EQ(request.headers.value("X-Velnor-Workspace-ID"),
                              std::optional(team.description()))
                        << request.url;
                EXPECT_NE(testing_render::itemNamed(&root, QStringLiteral("open:googledrive"), true),
                          nullptr);
            });
}

// The title and the introduction stay in place while the section scrolls in its own view below
// them, here while Tab walks down the gallery.
TEST_F(ConnectorsViews, TheSectionScrollsBelowAStillTitleAndIntroduction) {
    UnavailableUpdateService updates;
    const auto store = makeStore();
    const auto canvas = makeCanvas(store, updates);
    store->mountTenantPresentation(navigation_test::tenant());
    store->openConnectorsFromRail();
    capture(
        false, "qml/connectors/ConnectorsSubpage.qml",
        {{"canvas", QVariant::fromValue(canvas.get())}}, {1100, 600},
        [&](QQuickItem& item) { loaded(item); },
        [&](QQuickWindow& window, QQuickItem& root) {
            window.requestActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            auto* title = named(root, QStringLiteral("connectors-title"));
            auto* body = named(root, QStringLiteral("connectors-scroll"));
            ASSERT_NE(title, nullptr);
            ASSERT_NE(body, nullptr);
            // The place is noted before any scrolling and compared exactly afterwards; the
            // smallest movement of the title counts as a failure.
            const QPointF titleAt = title->mapToScene(QPointF(0, 0));
            EXPECT_GT(body->mapToScene(QPointF(0, 0)).y(), titleAt.y() + title->height())
                << "the scroll view starts below the title and introduction";

            // Tab down the gallery until the section has scrolled.
            canvas->panel().onFocusedAnchorChanged(SecondaryFocusAnchor::forRow(
                SecondaryRowIdentity::connector(*ConnectorID::parse("gmail"))));
            // Stops as soon as the section has scrolled by more than 500, or after 80 presses,
            // whichever comes first; in the second case the check below fails.
            for (int i = 0; i < 80 && body->property("contentY").toReal() <= 500; ++i)
                QTest::keyClick(&window, Qt::Key_Tab);
            ASSERT_NE(window.activeFocusItem(), nullptr);
            EXPECT_GT(body->property("contentY").toReal(), 500) << "the section scrolled";
            EXPECT_EQ(title->mapToScene(QPointF(0, 0)), titleAt) << "the title stays in place";
            // Mapped to the scroll view itself and not to its content, so zero and the view's
            // height are the edges of what is seen. The focused item must lie between them in
            // full.
            const QPointF rowAt = window.activeFocusItem()->mapToItem(body, QPointF(0, 0));
            EXPECT_GE(rowAt.y(), 0);
            EXPECT_LE(rowAt.y() + window.activeFocusItem()->height(), body->height());
            save(window.grabWindow(), "connectors-page-scrolled");
        });
}

// A gallery row that takes the keyboard is the connector's row to the pane's focus.
TEST_F(ConnectorsViews, SearchPickAChipOpenAndCloseByKeyboard) {
    std::vector<SecondaryFocusAnchor> anchors;
    // Collects each anchor the section reports; the last one is compared once a row has the focus.
    section->setHost({.focusAnchorChanged = [&](const SecondaryFocusAnchor& anchor) {
        anchors.push_back(anchor);
    }});
    capture(
        false, "qml/connectors/ConnectorsSection.qml",
        {{"section", QVariant::fromValue(section.get())}}, {1100, 1000},
        [&](QQuickItem& item) { loaded(item); },
        [&](QQuickWindow& window, QQuickItem& root) {
            window.requestActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            auto* search = named(root, QStringLiteral("connector-search"));
            ASSERT_NE(search, nullptr);
            // Asks the field to take the keyboard itself; from here on the test uses keys alone.
            QMetaObject::invokeMethod(search, "focusField");
            for (const char key : std::string("drive"))
                QTest::keyClick(&window, key);
            EXPECT_EQ(section->query(), QStringLiteral("drive"));

            // Goes by Tab from the search field, so the chips have to come within forty stops
            // after it.
            ASSERT_TRUE(tabTo(window, QStringLiteral("chip:category:files")));
            QTest::keyClick(&window, Qt::Key_Return);
            EXPECT_EQ(section->selectedFilterID(), QStringLiteral("category:files"));

            ASSERT_TRUE(tabTo(window, QStringLiteral("open:googledrive")));
            ASSERT_FALSE(anchors.empty());
            // The last anchor and not just any: Tab has passed other items on its way, and the row
            // is where it stopped.
            EXPECT_EQ(anchors.back(), SecondaryFocusAnchor::forRow(SecondaryRowIdentity::connector(
                                          *ConnectorID::parse("googledrive"))))
                << "the focused row is the pane's anchor";
            // Return on the focused row opens its connector, the same as a click does.
            QTest::keyClick(&window, Qt::Key_Return);
            ASSERT_TRUE(section->detailVisible());
            EXPECT_EQ(section->detailID(), QStringLiteral("googledrive"));

            // Return and Enter on Close each close the inspector, the focus back on the row.
            for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
                SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Enter");
                // The first pass finds the inspector open. In the second it has just been closed
                // and the focus is back on the row, so Return opens it again before Enter is
                // tried.
                if (!section->detailVisible()) {
                    QTest::keyClick(&window, Qt::Key_Return);
                    ASSERT_TRUE(section->detailVisible());
                }
                ASSERT_TRUE(tabTo(window, QStringLiteral("inspector-close")));
                // In Qt, Key_Enter is the key on the number pad and Key_Return the one on the main
                // block, so Enter is sent with the keypad modifier as a keyboard would.
                QTest::keyClick(&window, key,
                                key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
                EXPECT_FALSE(section->detailVisible());
                // QtTest's QTRY macros report to QtTest, not here: wait and check instead.
                EXPECT_TRUE(QTest::qWaitFor([&] {
                    return window.activeFocusItem() &&
                           window.activeFocusItem()->objectName() == "open:googledrive";
                }));
            }
        });
}

// The gallery makes only the rows near what is seen, so a host that scrolls the section (as the
// connectors page does) must still let Tab reach every connector, in the gallery's order.
TEST_F(ConnectorsViews, TabReachesEveryConnectorInOrderWhileTheHostScrolls) {
    InMemoryUserDefaults defaults;
    AppearanceController appearance(defaults);
    QQmlEngine engine;
    DesignTheme::attach(engine, appearance);
    QQmlComponent component(&engine);
    // A small scrolling host. It tells the section which part is in view and scrolls as little as
    // needed when asked to reveal something: on a page 420 high at position 0, a row at 500 and 44
    // high moves it to 500 + 44 - 420 = 124.
    component.setData(R"(
        import QtQuick
        import Velnor
        Flickable {
            id: page
            required property ConnectorsSectionViewModel viewModel
            contentHeight: host.implicitHeight
            clip: true
            ConnectorsSection {
                id: host
                width: page.width
                section: page.viewModel
                visibleTop: page.contentY
                visibleHeight: page.height
                onRevealRequested: (top, height) => {
                    if (top < page.contentY)
                        page.contentY = top
                    else if (top + height > page.contentY + page.height)
                        page.contentY = top + height - page.height
                }
            }
        })",
                      QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/connectors/Host.qml")));
    QQuickWindow window;
    // Low enough that the gallery is several pages long, so the rows further down are not made at
    // the start.
    window.resize(1100, 420);
    std::unique_ptr<QObject> object(
        component.createWithInitialProperties({{"viewModel", QVariant::fromValue(section.get())}}));
    auto* page = qobject_cast<QQuickItem*>(object.get());
    ASSERT_NE(page, nullptr) << component.errorString().toStdString();
    page->setParentItem(window.contentItem());
    page->setSize(window.size());
    loaded(*page);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QStringList expected;
    // The expected order is that of the model. Headings and rows that cannot be selected are left
    // out, since they are no stops for the focus.
    for (const auto& row : section->gallery()->rows())
        if (row.kind == QLatin1String("row") && row.selectable)
            expected << "open:" + row.connectorID;
    ASSERT_GT(expected.size(), 20);
    // Fewer rows are made than the gallery holds: the page is 420 high.
    ASSERT_LT(section->galleryWindow()->rows()->rowCount(), section->gallery()->rowCount());

    QMetaObject::invokeMethod(named(*page, QStringLiteral("connector-search")), "focusField");
    QStringList reached;
    // Other stops on the way, such as chips and connect buttons, are passed over, and a row
    // reached twice is kept once. The limit of 200 presses ends the loop if the focus goes round
    // without reaching the rest.
    for (int i = 0; i < 200 && reached.size() < expected.size(); ++i) {
        QTest::keyClick(&window, Qt::Key_Tab);
        const QString name =
            window.activeFocusItem() ? window.activeFocusItem()->objectName() : QString();
        if (name.startsWith(QLatin1String("open:")) && !reached.contains(name))
            reached << name;
    }
    // Compared as one joined string, so a failure shows the two orders in full, with the connector
    // that was left out or came out of turn.
    EXPECT_EQ(reached.join(' ').toStdString(), expected.join(' ').toStdString());
    // Twice the height is 840, so the last rows were reached by real scrolling and not because
    // they happened to be in view.
    EXPECT_GT(page->property("contentY").toReal(), 2 * page->height())
        << "the page scrolled down with the focus";
}

}  // namespace
}  // namespace velnor
