// The agent pages over the real store and the canvas, with the agents resolved through the
// store's own conversation runtime: the passport a launch
// asks for with "--passport-slow", which opens after the delay and fades in. The avatar gallery by
// pointer and keys: a family pill, an avatar's panel closed by Escape and by the scrim, and the way
// back to the directory.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>

#include "core/agents/first_party_agent_catalog.h"
#include "core/design/palette.h"
#include "core/services/release/update_servicing.h"
#include "tests/core/navigation/navigation_test_support.h"
#include "tests/core/stores/workspace/agent_installation_fixture.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/item_tree.h"
#include "tests/workspace/render_capture.h"
#include "tests/workspace/screen_reader_on.h"
#include "tests/workspace/stepped_animations.h"
#include "workspace/app/workspace_canvas_factory.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/directory/agent_directory_view_model.h"
#include "workspace/viewmodels/passport/agent_passport_view_model.h"

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::save;

struct DirectoryViews : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    UnavailableUpdateService updates;

    std::unique_ptr<WorkspaceCanvasViewModel> canvas(bool passportSlow = false) {
        return makeWorkspaceCanvas({
            .store = store,
            .clock = executor.clock(),
            .executor = executor,
            .updates = updates,
            .tenantContext = [] { return std::optional<WorkspaceTenantNavigationContext>(); },
            .reduceMotion = [] { return false; },
            .openURL = [](const std::string&) {},
            .signOut = [] {},
            .passportSlow = passportSlow,
        });
    }

    // Every first-party agent is installed in the mounted workspace.
    void resolveAgents() {
        const auto workspace = navigation_test::tenant();
        store->mountTenantPresentation(workspace);
        auto reader = std::make_shared<testing_workspace::OnePageReader>();
        for (const auto& agent : FirstPartyAgentCatalog::all())
            reader->records.push_back(
                testing_workspace::activeRecord(agent, workspace.workspaceID, Uuid::random()));
        bool finished = false;
        store->startAgentConversationRuntime(
            reader, std::make_shared<UnavailableAgentConversationRepository>(), workspace,
            [&] { finished = true; });
        ASSERT_TRUE(executor.runUntil([&] { return finished; }));
    }

    static std::vector<QQuickItem*> drawnStartingWith(QQuickItem& root, const QString& prefix) {
        return testing_render::shownStartingWith(&root, prefix);
    }
    static QRectF box(QQuickItem& root, QQuickItem* item) {
        return testing_render::boxIn(&root, item);
    }
    static void click(QQuickWindow& window, QQuickItem& root, QQuickItem* item) {
        QTest::mouseClick(&window, Qt::LeftButton, {}, box(root, item).center().toPoint());
    }
};

// Stepped animation time drives the fade, which the display's render loop would drive itself:
// this one runs with the renderer the application picks only.
using SlowPassportViews = DirectoryViews;

TEST_F(SlowPassportViews, ASlowPassportOpensAfterTheDelayAndFadesIn) {
    resolveAgents();
    auto page = canvas(true);
    const auto name = FirstPartyAgentCatalog::all().front().displayName;
    // Installed before the window, whose render loop would otherwise drive the animations.
    testing_render::SteppedAnimations animations;
    capture(false, "qml/passport/AgentPassportView.qml",
            {{"viewModel", QVariant::fromValue(page->passport())}}, {720, 900}, {},
            [&](QQuickWindow&, QQuickItem& root) {
                store->setDirectoryPassportAgentName(name);
                store->showAgentDirectory();
                executor.advance(AgentDirectoryViewModel::kSlowPassportDelay -
                                 std::chrono::milliseconds(1));
                EXPECT_FALSE(page->passport()->presented()) << "not before the delay";
                executor.advance(std::chrono::milliseconds(1));
                ASSERT_TRUE(page->passport()->presented());
                EXPECT_EQ(page->passport()->name().toStdString(), name);
                animations.driver.advanceBy(16);
                EXPECT_LT(root.opacity(), 0.02) << "starts from nothing";
                animations.driver.advanceBy(984);
                EXPECT_NEAR(root.opacity(), 0.5, 0.05) << "half-way at one second";
                animations.driver.advanceBy(1100);
                EXPECT_EQ(root.opacity(), 1.0);

                // Opened again at once, it shows at once.
                page->passport()->close();
                ASSERT_FALSE(page->passport()->presented());
                for (const auto& member : store->members())
                    if (member.name == name)
                        store->setPresentedPassportAgent(member);
                ASSERT_TRUE(page->passport()->presented());
                animations.driver.advanceBy(16);
                EXPECT_EQ(root.opacity(), 1.0);
            });
}

// Stepped animation time, as for the slow passport: with the renderer the application picks only.
using GalleryMotionViews = DirectoryViews;

// Choosing a family eases over 0.2 s: its description fades in, the pill's fill and label turn and
// the filter row's padding shrinks; choosing "All" fades the description out the same way.
TEST_F(GalleryMotionViews, AChosenFamilyEasesInAndAllEasesItOutOverAFifthOfASecond) {
    auto page = canvas();
    store->showAvatarGallery();
    testing_render::SteppedAnimations animations;
    capture(false, "qml/directory/AvatarGalleryView.qml",
            {{"viewModel", QVariant::fromValue(page->gallery())}}, {1400, 1000}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                // The page is made at no width and then sized: a closed panel stays out of view
                // and out of the way of clicks instead of sliding across as the page is laid out.
                QQuickItem* panel = testing_render::itemNamed(&root, "avatar-passport-panel");
                ASSERT_NE(panel, nullptr);
                EXPECT_FALSE(panel->isVisible());
                QQuickItem* pill = testing_render::itemNamed(&root, "family:Jade", true);
                QQuickItem* all = testing_render::itemNamed(&root, "family:All", true);
                QQuickItem* filters = testing_render::itemNamed(&root, "gallery-filters");
                ASSERT_TRUE(pill && all && filters);
                auto* fill = pill->property("background").value<QQuickItem*>();
                ASSERT_NE(fill, nullptr);
                const auto lightness = [](QQuickItem* item, const char* name) {
                    return item->property(name).value<QColor>().lightness();
                };
                const int fillBefore = lightness(fill, "color");
                const int labelBefore = lightness(pill, "contentColor");
                EXPECT_EQ(filters->property("bottomPadding").toReal(), 26);
                click(window, root, pill);
                QQuickItem* description = testing_render::itemNamed(&root, "gallery-description");
                ASSERT_NE(description, nullptr);
                animations.driver.advanceBy(16);
                EXPECT_LT(description->opacity(), 0.2);
                animations.driver.advanceBy(84);
                EXPECT_NEAR(description->opacity(), 0.5, 0.15) << "half-way at 0.1 s";
                const int fillHalfway = lightness(fill, "color");
                EXPECT_LT(fillHalfway, fillBefore);
                const int labelHalfway = lightness(pill, "contentColor");
                EXPECT_NEAR(filters->property("bottomPadding").toReal(), 19, 3);
                animations.driver.advanceBy(150);
                EXPECT_EQ(description->opacity(), 1.0);
                EXPECT_LT(lightness(fill, "color"), fillHalfway);
                EXPECT_EQ(filters->property("bottomPadding").toReal(), 12);
                // The label turns too, from the dark ink to the chosen white.
                EXPECT_GT(labelHalfway, labelBefore);
                EXPECT_LT(labelHalfway, lightness(pill, "contentColor"));
                const QString shownName =
                    description->childItems().front()->property("text").toString();
                EXPECT_EQ(shownName, QStringLiteral("Jade"));

                // "All" fades the line out, still saying the family it was, and gives the room
                // back over the same time.
                const int allLabelBefore = lightness(all, "contentColor");
                click(window, root, all);
                EXPECT_FALSE(page->gallery()->descriptionShown());
                animations.driver.advanceBy(100);
                EXPECT_TRUE(description->isVisible()) << "fading out";
                EXPECT_NEAR(description->opacity(), 0.5, 0.15);
                EXPECT_EQ(description->childItems().front()->property("text").toString(),
                          shownName);
                EXPECT_NEAR(filters->property("bottomPadding").toReal(), 19, 3);
                const int allLabelHalfway = lightness(all, "contentColor");
                animations.driver.advanceBy(150);
                EXPECT_FALSE(description->isVisible());
                EXPECT_EQ(description->height(), 0);
                EXPECT_EQ(filters->property("bottomPadding").toReal(), 26);
                EXPECT_GT(allLabelHalfway, allLabelBefore);
                EXPECT_LT(allLabelHalfway, lightness(all, "contentColor"));
            });
}

// An avatar's panel slides in and out on the sidebar spring, with reduce motion on too.
TEST_F(GalleryMotionViews, ThePanelSlidesInAndOutWithReduceMotionOn) {
    auto page = canvas();
    store->showAvatarGallery();
    testing_render::SteppedAnimations animations;
    capture(
        false, "qml/directory/AvatarGalleryView.qml",
        {{"viewModel", QVariant::fromValue(page->gallery())}}, {1400, 1000},
        [](QQuickItem& root) {
            QQmlExpression appearance(qmlContext(&root), &root, QStringLiteral("Theme.appearance"));
            auto* controller =
                qobject_cast<AppearanceController*>(appearance.evaluate().value<QObject*>());
            ASSERT_NE(controller, nullptr);
            controller->setReduceMotionOverride(QStringLiteral("on"));
        },
        [&](QQuickWindow& window, QQuickItem& root) {
            QQuickItem* panel = testing_render::itemNamed(&root, "avatar-passport-panel");
            ASSERT_NE(panel, nullptr);
            const double closedX = root.width() + 24;
            const double openX = root.width() + 24 - (panel->width() + 32);
            const auto cells = drawnStartingWith(root, "avatar:");
            ASSERT_FALSE(cells.empty());
            click(window, root, cells.front());
            ASSERT_TRUE(page->gallery()->panelOpen());
            animations.driver.advanceBy(80);
            EXPECT_LT(panel->x(), closedX) << "on its way in";
            EXPECT_GT(panel->x(), openX + 1) << "not in place at once";
            ASSERT_TRUE(animations.driver.advanceUntil([&] { return panel->x() == openX; }));

            page->gallery()->closePanel();
            animations.driver.advanceBy(80);
            EXPECT_TRUE(panel->isVisible()) << "still sliding out";
            EXPECT_GT(panel->x(), openX + 1);
            ASSERT_TRUE(animations.driver.advanceUntil([&] { return !panel->isVisible(); }));
        });
}

// Choosing a family at the top of the page opens the description line under the pills: the
// header grows downwards and the title keeps its place 34 below the page's top, also after the
// line's height has settled; choosing "All" closes it the same way.
TEST_F(GalleryMotionViews, TheHeaderStaysInPlaceWhenTheDescriptionLineComesAndGoes) {
    auto page = canvas();
    store->showAvatarGallery();
    testing_render::SteppedAnimations animations;
    capture(false, "qml/directory/AvatarGalleryView.qml",
            {{"viewModel", QVariant::fromValue(page->gallery())}}, {1400, 1000}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                QQuickItem* title = testing_render::itemNamed(&root, "gallery-title", true);
                ASSERT_NE(title, nullptr);
                QQuickItem* grid = testing_render::itemNamed(&root, "gallery-grid");
                ASSERT_NE(grid, nullptr);
                const auto titleTop = [&] { return box(root, title).top(); };
                const double top = titleTop();
                EXPECT_NEAR(top - box(root, grid).top(), 34, 0.5);
                for (const char* family : {"family:Silk", "family:All"}) {
                    click(window, root, testing_render::itemNamed(&root, family, true));
                    for (int frame = 0; frame < 24; ++frame) {
                        animations.driver.advanceBy(16);
                        ASSERT_TRUE(QQuickTest::qWaitForPolish(&window));
                        ASSERT_NEAR(titleTop(), top, 0.5) << family << ", frame " << frame;
                    }
                    EXPECT_TRUE(grid->property("atYBeginning").toBool()) << family;
                }
            });
}

// The panel's close button is plain: held down it neither shrinks nor fades, and let go it
// closes the panel.
TEST_F(GalleryMotionViews, ThePanelsCloseButtonKeepsItsLookWhileHeld) {
    auto page = canvas();
    store->showAvatarGallery();
    testing_render::SteppedAnimations animations;
    capture(false, "qml/directory/AvatarGalleryView.qml",
            {{"viewModel", QVariant::fromValue(page->gallery())}}, {1400, 1000}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                QQuickItem* panel = testing_render::itemNamed(&root, "avatar-passport-panel");
                ASSERT_NE(panel, nullptr);
                const double openX = root.width() + 24 - (panel->width() + 32);
                const auto cells = drawnStartingWith(root, "avatar:");
                ASSERT_FALSE(cells.empty());
                click(window, root, cells.front());
                ASSERT_TRUE(animations.driver.advanceUntil([&] { return panel->x() == openX; }));
                QQuickItem* close = testing_render::itemNamed(&root, "avatar-passport-close");
                ASSERT_NE(close, nullptr);
                EXPECT_TRUE(testing_render::keepsItsLookWhileHeld(window, *close, animations.driver));
                EXPECT_FALSE(page->gallery()->panelOpen());
            });
}

TEST_F(DirectoryViews, TheGalleryNarrowsOpensAPanelThatEscapeClosesAndLeadsBack) {
    auto page = canvas();
    store->showAvatarGallery();
    capture(false, "qml/directory/AvatarGalleryView.qml",
            {{"viewModel", QVariant::fromValue(page->gallery())}}, {1400, 1000}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                window.requestActivate();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
                const auto shown = [&](const QString& name) {
                    return testing_render::itemNamed(&root, name, true);
                };
                QQuickItem* count = shown(QStringLiteral("gallery-count"));
                ASSERT_NE(count, nullptr);
                EXPECT_EQ(count->property("text").toString(), "240 avatars");
                ASSERT_NE(shown(QStringLiteral("family:Jade")), nullptr);
                click(window, root, shown(QStringLiteral("family:Jade")));
                EXPECT_EQ(count->property("text").toString(), "40 avatars");
                EXPECT_NE(shown(QStringLiteral("gallery-description")), nullptr);
                // The grid lays out the family's avatars at its next polish.
                const auto onlyJade = [&] {
                    const auto drawn = drawnStartingWith(root, "avatar:");
                    return !drawn.empty() &&
                           std::all_of(drawn.begin(), drawn.end(), [](QQuickItem* item) {
                               return item->objectName().startsWith("avatar:Jade\u00B7");
                           });
                };
                ASSERT_TRUE(QTest::qWaitFor([&] { return bool(onlyJade()); }));

                // An avatar opens its panel; Escape closes it, and so does a click beside it.
                QQuickItem* panel = testing_render::itemNamed(&root, "avatar-passport-panel");
                ASSERT_NE(panel, nullptr);
                const auto cells = drawnStartingWith(root, "avatar:");
                for (const bool byEscape : {true, false}) {
                    // Another avatar each time: a second click on one spot is a double click.
                    click(window, root, byEscape ? cells.at(0) : cells.at(1));
                    ASSERT_TRUE(
                        QTest::qWaitFor([&] { return bool(page->gallery()->panelOpen()); }));
                    EXPECT_TRUE(panel->isVisible());
                    // The captions are in the tertiary ink of the white card.
                    for (const char* caption :
                         {"avatar-passport-tones-caption", "avatar-passport-used-by-caption"}) {
                        QQuickItem* text = testing_render::itemNamed(&root, caption);
                        ASSERT_NE(text, nullptr) << caption;
                        const auto& ink = velnor_palette::lightCardTertiaryInk.light;
                        const QColor drawn = text->property("color").value<QColor>();
                        EXPECT_NEAR(drawn.redF(), ink.red, 0.01) << caption;
                        EXPECT_NEAR(drawn.alphaF(), ink.opacity, 0.01) << caption;
                    }
                    if (byEscape)
                        QTest::keyClick(&window, Qt::Key_Escape);
                    else
                        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(60, 500));
                    EXPECT_FALSE(page->gallery()->panelOpen()) << (byEscape ? "Escape" : "scrim");
                }
                EXPECT_EQ(count->property("text").toString(), "40 avatars") << "filter kept";
                // The panel slides away before the pill beneath it can be clicked.
                ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!panel->isVisible()); }));

                // No scroll bar, and hovering a header pill changes nothing.
                for (QQuickItem* item : testing_render::itemTree(&root))
                    EXPECT_FALSE(item->isVisible() && item->inherits("QQuickScrollBar"));
                EXPECT_EQ(
                    shown(QStringLiteral("gallery-agents"))->property("hoverScale").toDouble(), 1);
                click(window, root, shown(QStringLiteral("gallery-agents")));
                EXPECT_TRUE(WorkspaceAgentPagesStore::over(store)->isAgentDirectoryPresented());
            });
}

// As a screen reader hears the gallery: "Avatar gallery" the text it is, no heading anywhere, and
// each family pill a plain button, neither checkable nor checked, also once one is chosen.
TEST_F(DirectoryViews, TheGalleryTitleIsPlainTextAndItsChosenFamilyPillChecked) {
    const testing_workspace::ScreenReaderOn screenReader;
    auto page = canvas();
    store->showAvatarGallery();
    capture(false, "qml/directory/AvatarGalleryView.qml",
            {{"viewModel", QVariant::fromValue(page->gallery())}}, {1400, 1000}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                QQuickItem* title = testing_render::itemNamed(&root, "gallery-title");
                ASSERT_NE(title, nullptr);
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(title);
                ASSERT_NE(face, nullptr);
                EXPECT_EQ(face->role(), QAccessible::StaticText);
                EXPECT_EQ(face->text(QAccessible::Name), "Avatar gallery");
                EXPECT_EQ(testing_workspace::countRole(
                              QAccessible::queryAccessibleInterface(&window), QAccessible::Heading),
                          0);

                const auto pills = drawnStartingWith(root, "family:");
                ASSERT_EQ(pills.size(), 7u);
                const auto expectPlainPills = [&] {
                    for (QQuickItem* pill : pills) {
                        const std::string name = pill->objectName().toStdString();
                        QAccessibleInterface* pillFace =
                            QAccessible::queryAccessibleInterface(pill);
                        ASSERT_NE(pillFace, nullptr) << name;
                        EXPECT_EQ(pillFace->role(), QAccessible::Button) << name;
                        EXPECT_EQ(QStringLiteral("family:") + pillFace->text(QAccessible::Name),
                                  pill->objectName());
                        // The chosen family checked, the others not.
                        EXPECT_TRUE(pillFace->state().checkable) << name;
                        EXPECT_EQ(pillFace->state().checked, pill->property("chosen").toBool())
                            << name;
                    }
                };
                expectPlainPills();
                click(window, root, testing_render::itemNamed(&root, "family:Jade", true));
                EXPECT_EQ(page->gallery()->countText(), "40 avatars") << "Jade chosen";
                expectPlainPills();
            });
}

}  // namespace
}  // namespace velnor
