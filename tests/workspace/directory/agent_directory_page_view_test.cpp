// The agent directory as drawn. Its install status: the install button pressed with the
// pointer, each outcome answered, and its sentence in its colour (green for agents installed,
// orange for a partial install or a refusal, the secondary ink otherwise), in the light and the
// dark appearance. Its listing, over agents that resolve to installations of roster names: the
// cards 14 below their section title on their soft shadow, and a department chosen by a click
// and forgotten when the page comes back.
#include "tests/workspace/directory/agent_pages_fake_store.h"

#include "core/platform/concurrency/manual_main_executor.h"

#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAccessible>
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "core/agents/agent_org_catalog.h"
#include "core/design/palette.h"
#include "core/stores/workspace/workspace_agent_bulk_install.h"
#include "tests/core/navigation/navigation_test_support.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/item_tree.h"
#include "tests/workspace/render_capture.h"
#include "tests/workspace/screen_reader_on.h"
#include "tests/workspace/stepped_animations.h"
#include "workspace/viewmodels/directory/agent_directory_view_model.h"

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::save;

// Joins a real store to the page's view model, with the bulk install replaced by a lambda that
// keeps its completion callback in `installs`. An install thus stays running until a test calls
// the callback. `installs` and `store` are declared before `directory`, which uses both, and so
// outlive it.
struct DirectoryStatusViews : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    // The install the page asked for, answered when the test says.
    std::vector<std::function<void(WorkspaceAgentBulkInstallOutcome)>> installs;
    AgentDirectoryViewModel directory{
        {WorkspaceAgentPagesStore::over(
             store,
             [this](WorkspaceStore&, std::function<void(WorkspaceAgentBulkInstallOutcome)> done) {
                 // One entry is added for each install request that reaches the store, so the size
                 // of `installs` also tells how many presses got through.
                 installs.push_back(std::move(done));
             }),
         executor}};

    // Picks the light or dark variant of a palette colour. The alpha comes from `opacity` alone;
    // an alpha in the palette colour isn't read.
    static QColor resolved(const AdaptiveColor& color, bool dark, double opacity = 1) {
        const auto& c = dark ? color.dark : color.light;
        return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(opacity));
    }
    // Compares all four channels within 0.01, about two and a half steps of an 8-bit channel. That
    // forgives rounding on the way through QML but still tells an opacity of 0.86 from one of 0.9.
    static bool near(const QColor& a, const QColor& b) {
        return std::abs(a.redF() - b.redF()) < 0.01 && std::abs(a.greenF() - b.greenF()) < 0.01 &&
               std::abs(a.blueF() - b.blueF()) < 0.01 && std::abs(a.alphaF() - b.alphaF()) < 0.01;
    }
};

// Agents of roster names that resolve: one outside the roster, then three departments.
struct DirectoryLayoutViews : ::testing::Test {
    ManualMainExecutor executor;
    std::shared_ptr<testing_directory::FakeAgentPagesStore> store =
        std::make_shared<testing_directory::FakeAgentPagesStore>();
    // Held by pointer so that a test can change the fake store and then build the page again over
    // it.
    std::unique_ptr<AgentDirectoryViewModel> page;

    // Fills the store with six agents: Scout, the lead of the first department, the lead and two
    // reports of the second, and the lead of the third. Tests rely on this make-up, with Scout
    // listed first and the third department's lead last. One test calls it a second time and has
    // to empty `memberList` beforehand, because this function appends.
    void SetUp() override {
        const auto& departments = AgentOrgCatalog::departments();
        for (const auto& name :
             {std::string("Scout"), departments.at(0).lead.name, departments.at(1).lead.name,
              departments.at(1).reports.at(0).name, departments.at(1).reports.at(1).name,
              departments.at(2).lead.name}) {
            store->memberList.push_back(testing_directory::agentNamed(name));
            store->resolvedNames.insert(name);
        }
        // Built last, once the store holds its agents.
        page = std::make_unique<AgentDirectoryViewModel>(
            AgentDirectoryViewModel::Dependencies{store, executor});
    }

    static std::vector<QQuickItem*> drawnStartingWith(QQuickItem& root, const QString& prefix) {
        return testing_render::shownStartingWith(&root, prefix);
    }
    // Gives the item's rectangle in the root's coordinates, so that items with different parents,
    // such as a title and a card, can be compared directly.
    static QRectF box(QQuickItem& root, QQuickItem* item) {
        return testing_render::boxIn(&root, item);
    }
    // Clicks the middle of the item. The root's coordinates are used as the window's, which holds
    // while the root fills the window from its top left corner.
    static void click(QQuickWindow& window, QQuickItem& root, QQuickItem* item) {
        QTest::mouseClick(&window, Qt::LeftButton, {}, box(root, item).center().toPoint());
    }
};

TEST_F(DirectoryLayoutViews, CardsStartFourteenBelowTheirSectionTitleOnTheirShadow) {
    for (const bool dark : {false, true}) {
        const QString name = dark ? "agent-directory-dark" : "agent-directory-light";
        // The ground is painted in a known colour for each appearance, because the shadow is
        // judged further down by how much it darkens that ground.
        const QColor ground = dark ? QColor::fromRgbF(0.141f, 0.145f, 0.161f) : QColor(Qt::white);
        save(capture(
                 dark, "qml/directory/AgentDirectoryView.qml",
                 {{"viewModel", QVariant::fromValue(page.get())}}, {1400, 1000},
                 [&](QQuickItem& item) { item.window()->setColor(ground); },
                 [&](QQuickWindow& window, QQuickItem& root) {
                     const auto sections = drawnStartingWith(root, "section:");
                     const auto cards = drawnStartingWith(root, "card:");
                     // `ASSERT_` macros return from the function they stand in, here the lambda. A
                     // failure skips the rest of this lambda, which indexes both lists, but the
                     // loop over the appearances goes on.
                     ASSERT_GE(sections.size(), 2u);
                     ASSERT_GE(cards.size(), 2u);
                     // A section's title (its first text) against the first card below it.
                     const auto titleBottom = [&](QQuickItem* section) {
                         // "section:" has 8 characters, so `mid(8)` leaves the title itself: an
                         // object named "section:Design" would have the title "Design". The text
                         // item is found by comparing its words with that.
                         for (QQuickItem* item : testing_render::itemTree(section))
                             if (item->property("text").toString() == section->objectName().mid(8))
                                 return box(root, item).bottom();
                         return -1.0;
                     };
                     // Gives the top of the nearest card that starts below `y`. With no such card
                     // the result stays at 1e9, which can't pass the distance check that uses it.
                     const auto firstCardBelow = [&](double y) {
                         double top = 1e9;
                         for (QQuickItem* card : cards)
                             if (box(root, card).top() > y)
                                 top = std::min(top, box(root, card).top());
                         return top;
                     };
                     for (QQuickItem* section : {sections[0], sections[1]}) {
                         const double bottom = titleBottom(section);
                         // With a title ending at 200, the first card must start between 213.5 and
                         // 214.5. The half point leaves room for text and layout positions that
                         // aren't whole numbers.
                         EXPECT_NEAR(firstCardBelow(bottom) - bottom, 14, 0.5)
                             << section->objectName().toStdString();
                     }
                     // The cards above the second section end 30 above its title row.
                     double lastCardAbove = 0;
                     // Holds the bottom edge of the second section's box. Cards that end above
                     // this edge belong to the section before, and the lowest of them is the one
                     // measured.
                     const double secondTop = box(root, sections[1]).bottom();
                     for (QQuickItem* card : cards)
                         if (box(root, card).bottom() < secondTop)
                             lastCardAbove = std::max(lastCardAbove, box(root, card).bottom());
                     const double secondTitle = titleBottom(sections[1]);
                     // Starts at the title's bottom and is replaced by the title's top once its
                     // text item is found. The gap above is then measured to where the title
                     // begins.
                     double secondRowTop = secondTitle;
                     for (QQuickItem* item : testing_render::itemTree(sections[1]))
                         if (item->property("text").toString() == sections[1]->objectName().mid(8))
                             secondRowTop = box(root, item).top();
                     // If the last card above ends at 500, the title's top must lie between 528.5
                     // and 531.5.
                     EXPECT_NEAR(secondRowTop - lastCardAbove, 30, 1.5);

                     // Below a card its shadow darkens the ground; far from any card the
                     // ground is untouched.
                     const QImage picture = window.grabWindow();
                     // The grabbed picture is in device pixels while the boxes are in logical
                     // points, so coordinates are multiplied by the ratio. At a ratio of 2, the
                     // point x = 100 is read from pixel column 200.
                     const qreal ratio = window.effectiveDevicePixelRatio();
                     const QRectF card = box(root, cards[0]);
                     const auto at = [&](double x, double y) {
                         return picture.pixelColor(int(x * ratio), int(y * ratio));
                     };
                     // One sample lies 3 points under the middle of the first card, inside its
                     // shadow. The other lies 3 points from the page's bottom right corner, where
                     // the bare ground is expected.
                     const QColor shade = at(card.center().x(), card.bottom() + 3);
                     const QColor plain = at(root.width() - 3, root.height() - 3);
                     EXPECT_LT(shade.lightness(), plain.lightness()) << "no shadow under "
                                                                        "the card";
                     // The first check asks for some darkening, this one limits it. Lightness runs
                     // from 0 to 255, and the limit is 40 steps in the dark appearance and 12 in
                     // the light one.
                     EXPECT_LT(plain.lightness() - shade.lightness(), dark ? 40 : 12)
                         << "a soft shadow, not a dark one";
                 }),
             name);
    }
}

TEST_F(DirectoryLayoutViews, AChosenDepartmentIsForgottenWhenThePageComesBack) {
    capture(false, "qml/directory/AgentDirectoryView.qml",
            {{"viewModel", QVariant::fromValue(page.get())}}, {1400, 1000}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                const auto pills = drawnStartingWith(root, "department:");
                ASSERT_EQ(pills.size(), 4u);  // "All" and three departments
                // The section and card counts are taken before the click. They are the reference
                // both for the narrowed listing and for the full one that has to come back.
                const auto sectionsShown = drawnStartingWith(root, "section:").size();
                ASSERT_GT(sectionsShown, 1u);
                const auto allCards = drawnStartingWith(root, "card:").size();

                // `pills[0]` is "All", so index 1 is the first department. Choosing it must also
                // release "All", as one pill is chosen at a time.
                click(window, root, pills[1]);
                EXPECT_TRUE(pills[1]->property("chosen").toBool());
                EXPECT_FALSE(pills[0]->property("chosen").toBool());
                // The grid makes its lines at its next polish.
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return drawnStartingWith(root, "section:").empty(); }, 2000))
                    << "one flat grid";
                const auto chosenCards = drawnStartingWith(root, "card:").size();
                EXPECT_GT(chosenCards, 0u);
                // Strictly fewer cards than before: the listing was really narrowed and didn't
                // just lose its section titles.
                EXPECT_LT(chosenCards, allCards);

                // Another page, then the directory again: it starts afresh.
                store->directoryPresented = false;
                store->announce(testing_directory::FakeAgentPagesStore::K::presentation);
                store->directoryPresented = true;
                store->announce(testing_directory::FakeAgentPagesStore::K::presentation);
                // The grid makes its lines at its next polish.
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return drawnStartingWith(root, "card:").size() == allCards; }, 2000));
                // The pills are looked up again, because the page has come back in the meantime
                // and the earlier pointers may belong to items that were remade.
                const auto again = drawnStartingWith(root, "department:");
                ASSERT_FALSE(again.empty());
                EXPECT_TRUE(again[0]->property("chosen").toBool()) << "\"All\" chosen again";
                EXPECT_EQ(drawnStartingWith(root, "section:").size(), sectionsShown);
                EXPECT_EQ(drawnStartingWith(root, "card:").size(), allCards);
            });
}

// As a screen reader hears the page: "Agents" and each section's title plain texts, as are the
// subtitles beside them and the count, no heading anywhere; each department pill a button named
// by its label, the chosen one checked, also once another is chosen.
TEST_F(DirectoryLayoutViews, TitlesArePlainTextAndTheChosenPillIsChecked) {
    // Stands before the capture and lasts for the whole test, so the scene is built and questioned
    // with the screen reader on.
    const testing_workspace::ScreenReaderOn screenReader;
    capture(false, "qml/directory/AgentDirectoryView.qml",
            {{"viewModel", QVariant::fromValue(page.get())}}, {1400, 1000}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                // Returns the item's accessible interface and reports a missing one. It uses
                // `EXPECT_NE` because the `ASSERT_` macros need a function that returns nothing;
                // callers assert the returned pointer themselves before using it.
                const auto told = [](QQuickItem* item) {
                    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
                    EXPECT_NE(face, nullptr);
                    return face;
                };
                QQuickItem* title = testing_render::itemNamed(&root, "directory-title");
                ASSERT_NE(title, nullptr);
                ASSERT_TRUE(told(title));
                EXPECT_EQ(told(title)->role(), QAccessible::StaticText);
                EXPECT_EQ(told(title)->text(QAccessible::Name), QStringLiteral("Agents"));

                // Each text of the titles block and of a section's title line is heard by its
                // words.
                const auto expectHeardAsTexts = [&](QQuickItem* within, const std::string& where) {
                    int texts = 0;
                    for (QQuickItem* item : testing_render::itemTree(within)) {
                        // The type is checked by its name, as `QQuickText` is not among Qt's
                        // public C++ classes. Hidden texts are passed over, since the count below
                        // is about what the page shows.
                        if (!item->inherits("QQuickText") || !item->isVisible())
                            continue;
                        ++texts;
                        QAccessibleInterface* face = told(item);
                        ASSERT_TRUE(face) << where;
                        EXPECT_EQ(face->role(), QAccessible::StaticText) << where;
                        EXPECT_EQ(face->text(QAccessible::Name), item->property("text").toString())
                            << where;
                    }
                    // A count guards the loop: with no visible text in the block, the checks
                    // inside it would never run and the test would pass on nothing.
                    EXPECT_EQ(texts, 2) << where << ": a title and a subtitle";
                };
                // The title's parent is the block that holds both the title and its subtitle,
                // hence the two texts expected.
                expectHeardAsTexts(title->parentItem(), "header");
                QQuickItem* count = testing_render::itemNamed(&root, "directory-count");
                ASSERT_NE(count, nullptr);
                ASSERT_TRUE(told(count));
                EXPECT_EQ(told(count)->text(QAccessible::Name), page->countText());
                const auto sections = drawnStartingWith(root, "section:");
                ASSERT_GE(sections.size(), 2u);
                for (QQuickItem* section : sections)
                    expectHeardAsTexts(section, section->objectName().toStdString());
                int headings = 0;
                // Walks the accessible tree from the window down, not just the items found above,
                // so a heading in some other part of the page is counted too. The comparison adds
                // 0 or 1 for each node.
                testing_workspace::eachAccessible(QAccessible::queryAccessibleInterface(&window),
                                                  [&](QAccessibleInterface& node) {
                                                      headings +=
                                                          node.role() == QAccessible::Heading;
                                                  });
                EXPECT_EQ(headings, 0);

                const auto pills = drawnStartingWith(root, "department:");
                ASSERT_EQ(pills.size(), 4u);
                // Run once with "All" chosen and once after a click. What the screen reader is
                // told is compared with each pill's own `chosen` property, so the same check fits
                // both states.
                const auto expectPlainPills = [&] {
                    for (QQuickItem* pill : pills) {
                        const std::string name = pill->objectName().toStdString();
                        QAccessibleInterface* face = told(pill);
                        ASSERT_TRUE(face) << name;
                        EXPECT_EQ(face->role(), QAccessible::Button) << name;
                        // "department:" has 11 characters, so `mid(11)` leaves the label:
                        // "department:All" must be heard as "All".
                        EXPECT_EQ(face->text(QAccessible::Name), pill->objectName().mid(11));
                        EXPECT_TRUE(face->state().checkable) << name;
                        EXPECT_EQ(face->state().checked, pill->property("chosen").toBool()) << name;
                    }
                };
                expectPlainPills();
                click(window, root, pills[1]);
                ASSERT_TRUE(pills[1]->property("chosen").toBool());
                expectPlainPills();
            });
}

// The cards are made as their lines come into view, not all at once: a long listing has only
// the first lines' cards, and scrolling to its end makes the last ones.
TEST_F(DirectoryLayoutViews, CardsAreMadeAsTheyScrollIntoView) {
    // Adds 144 helpers to the six agents from the set-up, 150 in all, which is far more than a
    // page 1000 points high can show.
    for (int i = 1; i <= 144; ++i) {
        const std::string name = "Helper " + std::to_string(i);
        store->memberList.push_back(testing_directory::agentNamed(name));
        store->resolvedNames.insert(name);
    }
    // The page from the set-up was built over six agents, so it is replaced by one that starts
    // from the full list.
    page = std::make_unique<AgentDirectoryViewModel>(
        AgentDirectoryViewModel::Dependencies{store, executor});
    // Lists the cards that exist in the item tree, whether or not they can be seen. That is the
    // point of this test: a helper that looked at shown cards alone couldn't tell a hidden card
    // from one that was never made.
    const auto made = [](QQuickItem& root) {
        std::vector<QString> names;
        for (QQuickItem* item : testing_render::itemTree(&root))
            if (item->objectName().startsWith(QStringLiteral("card:")))
                names.push_back(item->objectName());
        return names;
    };
    capture(false, "qml/directory/AgentDirectoryView.qml",
            {{"viewModel", QVariant::fromValue(page.get())}}, {1400, 1000}, {},
            [&](QQuickWindow&, QQuickItem& root) {
                const auto first = made(root);
                ASSERT_FALSE(first.empty());
                // Half of 150 is 75, so fewer than 75 cards may exist at first. The exact number
                // depends on the layout and isn't fixed here.
                EXPECT_LT(first.size(), store->memberList.size() / 2);
                // The lead of the third department stands at the end of the listing: its card must
                // be missing now and exist once the view has been scrolled to the end.
                const QString last =
                    QStringLiteral("card:") +
                    QString::fromStdString(AgentOrgCatalog::departments().at(2).lead.name);
                EXPECT_EQ(std::count(first.begin(), first.end(), last), 0);

                QQuickItem* list = testing_render::itemNamed(&root, "directory-grid");
                ASSERT_NE(list, nullptr);
                // The method is called by name through Qt's meta-object system. `invokeMethod`
                // returns false if the item has no such method, so a grid of another type fails
                // here and not in the checks after it.
                ASSERT_TRUE(QMetaObject::invokeMethod(list, "positionViewAtEnd"));
                QCoreApplication::processEvents();
                const auto end = made(root);
                // The limit holds at the end as well. Scrolling must not pile up cards, and
                // Scout's card from the first line has to be gone.
                EXPECT_LT(end.size(), store->memberList.size() / 2);
                EXPECT_EQ(std::count(end.begin(), end.end(), last), 1);
                EXPECT_EQ(std::count(end.begin(), end.end(), QStringLiteral("card:Scout")), 0)
                    << "the first line's cards are let go";
                EXPECT_FALSE(drawnStartingWith(root, last).empty());
            });
}

// A card takes the pointer on its rounded rectangle alone: a click in the box's corner, outside
// the 18-point rounding, opens nothing; one just inside the rounding opens the agent's profile.
TEST_F(DirectoryLayoutViews, ACardTakesThePointerOnItsRoundedShapeAlone) {
    capture(false, "qml/directory/AgentDirectoryView.qml",
            {{"viewModel", QVariant::fromValue(page.get())}}, {1400, 1000}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                QQuickItem* card = testing_render::itemNamed(&root, QStringLiteral("card:Scout"));
                ASSERT_NE(card, nullptr);
                // Takes a point in the card's own coordinates and maps it to the window, so the
                // corners below can be written without knowing where the card lies.
                const auto clickAt = [&](QPointF inCard) {
                    QTest::mouseClick(&window, Qt::LeftButton, {},
                                      card->mapToScene(inCard).toPoint());
                };
                const qreal w = card->width();
                const qreal h = card->height();
                // The rounding's centre is 18 points in from both edges of a corner. The point (2,
                // 2) is 16 away from it on each axis, about 22.6 in a straight line and so outside
                // the radius of 18. The point (8, 8), used afterwards, is 10 away on each axis,
                // about 14.1, and so inside.
                for (const QPointF corner : {QPointF(2, 2), QPointF(w - 2, 2), QPointF(2, h - 2),
                                             QPointF(w - 2, h - 2)}) {
                    clickAt(corner);
                    // Checked after each corner, so the message can name the corner whose click
                    // opened a profile.
                    EXPECT_FALSE(store->profile.has_value())
                        << "the corner at " << corner.x() << ", " << corner.y();
                }
                // On the arc's diagonal, a point inside the rounding.
                clickAt(QPointF(8, 8));
                // The name is compared as well, since a click that reached a neighbouring card
                // would also set a profile.
                ASSERT_TRUE(store->profile.has_value());
                EXPECT_EQ(store->profile->name, "Scout");
            });
}

// The white capsules' edges: black 8 % (header) and 7 % (pills) in light appearance, white
// 15.2 % and 11.2 % in dark; hovering one changes nothing.
TEST_F(DirectoryLayoutViews, CapsuleEdgesFollowTheAppearanceAndHoverChangesNothing) {
    for (const bool dark : {false, true}) {
        capture(dark, "qml/directory/AgentDirectoryView.qml",
                {{"viewModel", QVariant::fromValue(page.get())}}, {1400, 1000}, {},
                [&](QQuickWindow& window, QQuickItem& root) {
                    // Reads the edge colour from the live items: the control's background, its
                    // border object, then the border's colour. A capsule without a background
                    // gives an invalid colour instead of a null dereference.
                    const auto edge = [&](QQuickItem* capsule) {
                        auto* background = capsule->property("background").value<QQuickItem*>();
                        return background ? background->property("border")
                                                .value<QObject*>()
                                                ->property("color")
                                                .value<QColor>()
                                          : QColor();
                    };
                    QQuickItem* gallery = testing_render::itemNamed(&root, "directory-gallery");
                    const auto pills = drawnStartingWith(root, "department:");
                    ASSERT_NE(gallery, nullptr);
                    ASSERT_GE(pills.size(), 2u);
                    const QColor header = edge(gallery);
                    const QColor pill = edge(pills[1]);  // not chosen
                    const QColor ink = dark ? QColor(Qt::white) : QColor(Qt::black);
                    // The opacity may differ by 0.005, half the distance between the 0.08 and 0.07
                    // of the light appearance. An edge drawn with the other capsule's opacity
                    // would therefore fail.
                    for (const auto& [colour, opacity] : {std::pair{header, dark ? 0.152 : 0.08},
                                                          std::pair{pill, dark ? 0.112 : 0.07}}) {
                        EXPECT_NEAR(colour.redF(), ink.redF(), 0.01) << dark;
                        EXPECT_NEAR(colour.alphaF(), opacity, 0.005) << dark;
                    }
                    // The pointer enters the window first, then comes over the pill.
                    QTest::mouseMove(&window, QPoint(5, 5));
                    QTest::mouseMove(&window, box(root, pills[1]).center().toPoint());
                    // The hover has to be confirmed before the scales are read. Otherwise the
                    // checks below could pass simply because the pointer's arrival hadn't been
                    // handled yet.
                    ASSERT_TRUE(QTest::qWaitFor(
                        [&] { return pills[1]->property("hovered").toBool(); }, 1000));
                    // A scale of 1 means that the capsule keeps its size.
                    EXPECT_EQ(pills[1]->property("hoverScale").toDouble(), 1);
                    EXPECT_EQ(gallery->property("hoverScale").toDouble(), 1);
                });
    }
}

// The header and pill ink: the primary ink in the light appearance (white on it for Install); in
// the dark one, where the capsules stay white, the fixed dark card ink. A card's name and role
// span the whole card, and one agent is counted with the page's one form.
TEST_F(DirectoryLayoutViews, CapsuleInksFollowTheAppearanceAndCardTextsSpanTheirCard) {
    namespace p = velnor_palette;
    const auto rgb = [](const AdaptiveColor& color, bool dark) {
        const auto& c = dark ? color.dark : color.light;
        return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue));
    };
    // The tolerance is an argument because the colours come from two sources: values read from a
    // property are nearly exact, while a pixel from the grabbed picture has been rounded to 8
    // bits.
    const auto expectNear = [](const QColor& drawn, const QColor& wanted, double tolerance,
                               const std::string& what) {
        EXPECT_NEAR(drawn.redF(), wanted.redF(), tolerance) << what;
        EXPECT_NEAR(drawn.greenF(), wanted.greenF(), tolerance) << what;
        EXPECT_NEAR(drawn.blueF(), wanted.blueF(), tolerance) << what;
    };
    // Checks the type as well as the words, because a button has a `text` property too and could
    // be returned in place of the label drawn inside it.
    const auto textIn = [](QQuickItem* capsule, const QString& text) -> QQuickItem* {
        for (QQuickItem* item : testing_render::itemTree(capsule))
            if (item->property("text").toString() == text && item->inherits("QQuickText"))
                return item;
        return nullptr;
    };
    for (const bool dark : {false, true}) {
        // The dark appearance uses another palette entry, not the dark variant of the primary ink.
        // The capsules stay white there, and the ink has to remain readable on them.
        const QColor ink = rgb(dark ? p::lightCardInk : p::primaryText, dark);
        // A long role is given to each agent and announced, and the executor is drained before the
        // page is drawn, so the cards are built with the new texts.
        for (auto& member : store->memberList)
            member.role = "Coordinates the work of a whole department";
        store->announce(testing_directory::FakeAgentPagesStore::K::members);
        executor.runUntilIdle();
        capture(
            dark, "qml/directory/AgentDirectoryView.qml",
            {{"viewModel", QVariant::fromValue(page.get())}}, {1400, 1000}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                const auto pills = drawnStartingWith(root, "department:");
                ASSERT_GE(pills.size(), 2u);
                const std::pair<QQuickItem*, QString> labels[] = {
                    {testing_render::itemNamed(&root, "directory-gallery"), "Gallery"},
                    {testing_render::itemNamed(&root, "directory-shuffle"), "Shuffle"},
                    {pills[1], pills[1]->objectName().mid(11)},  // not chosen
                };
                // The pill's label is again its object name without the 11 characters of
                // "department:". The two others are fixed words.
                for (const auto& [capsule, label] : labels) {
                    ASSERT_NE(capsule, nullptr) << label.toStdString();
                    QQuickItem* text = textIn(capsule, label);
                    ASSERT_NE(text, nullptr) << label.toStdString();
                    expectNear(text->property("color").value<QColor>(), ink, 0.002,
                               label.toStdString() + (dark ? " dark" : " light"));
                }
                // The install capsule's fill as drawn, beside its rounded end.
                QQuickItem* install = testing_render::itemNamed(&root, "directory-install");
                ASSERT_NE(install, nullptr);
                const QRectF area = box(root, install);
                // The fill is read from the picture, 10 points in from the left edge at half
                // height. That tests what was painted, where a property would give just what was
                // asked for.
                const QImage picture = window.grabWindow();
                const qreal ratio = window.effectiveDevicePixelRatio();
                // The tolerance is one and a half steps of an 8-bit channel, about 0.006, so a
                // channel that was rounded to the neighbouring step still passes.
                expectNear(picture.pixelColor(int((area.left() + 10) * ratio),
                                              int(area.center().y() * ratio)),
                           ink, 1.5 / 255, dark ? "install dark" : "install light");

                const auto cards = drawnStartingWith(root, "card:");
                ASSERT_FALSE(cards.empty());
                for (QQuickItem* card : cards) {
                    const QRectF whole = box(root, card);
                    int texts = 0;
                    for (QQuickItem* item : testing_render::itemTree(card)) {
                        if (!item->inherits("QQuickText") || !item->isVisible())
                            continue;
                        ++texts;
                        const QRectF line = box(root, item);
                        // Left edge and width are both compared with the card's, so a text that is
                        // merely centred in a narrower box fails.
                        EXPECT_NEAR(line.left(), whole.left(), 0.5)
                            << item->property("text").toString().toStdString();
                        EXPECT_NEAR(line.width(), whole.width(), 0.5)
                            << item->property("text").toString().toStdString();
                    }
                    EXPECT_EQ(texts, 2);  // the name and the role
                }

                // Keeps the first agent alone, to see the count's wording for one. This comes last
                // in the capture because it takes away the cards that the checks above look at.
                store->memberList.resize(1);
                store->announce(testing_directory::FakeAgentPagesStore::K::members);
                executor.runUntilIdle();
                QQuickItem* count = testing_render::itemNamed(&root, "directory-count");
                ASSERT_NE(count, nullptr);
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return count->property("text").toString() == "1 agents"; }, 1000))
                    << count->property("text").toString().toStdString();
            });
        // The list still holds the one agent kept above, and the set-up appends its six, so
        // without clearing there would be seven with Scout twice. Calling `SetUp` also builds a
        // new page for the next appearance.
        store->memberList.clear();
        SetUp();
    }
}

// Fails for whatever tenant, limit or stop token it is given, by throwing from the read. The store
// is expected to turn this into its failed state, which the page then draws.
struct FailingReader final : AgentInstallationDirectoryReading {
    std::vector<AgentInstallationRecord> listInstallations(const TenantID<WorkspaceScope>&, int,
                                                           std::stop_token) override {
        throw std::runtime_error("offline");
    }
};

// While the installations are read the page draws its loading row; once the read has failed it
// draws the failed notice with Retry in its place (a loading row there would spin for good).
TEST_F(DirectoryStatusViews, ALoadingRowWhileTheReadRunsThenTheFailedNotice) {
    // The same tenant is mounted and handed to the runtime, so the read belongs to the workspace
    // that the page is showing.
    const auto tenant = navigation_test::tenant();
    store->mountTenantPresentation(tenant);
    bool finished = false;
    // The read is started here but its end is held back: `finished` is set by the completion
    // callback, which this test reaches by running the executor inside the capture. Until then the
    // page is in its loading state.
    store->startAgentConversationRuntime(std::make_shared<FailingReader>(),
                                         std::make_shared<UnavailableAgentConversationRepository>(),
                                         tenant, [&] { finished = true; });
    store->showAgentDirectory();
    save(capture(false, "qml/directory/AgentDirectoryView.qml",
                 {{"viewModel", QVariant::fromValue(&directory)}}, {1400, 1000}, {},
                 [&](QQuickWindow&, QQuickItem& root) {
                     // Both items are fetched once, before the read ends, and looked at again
                     // afterwards. They exist side by side, and the page switches which of them is
                     // visible.
                     QQuickItem* loading =
                         testing_render::itemNamed(&root, QStringLiteral("directory-loading"));
                     QQuickItem* notice =
                         testing_render::itemNamed(&root, QStringLiteral("directory-notice"));
                     ASSERT_NE(loading, nullptr);
                     ASSERT_NE(notice, nullptr);
                     EXPECT_TRUE(loading->isVisible());
                     // An item can be visible and still have no height, in which case nothing
                     // would be drawn, so the height is checked too.
                     EXPECT_GT(loading->height(), 0);
                     EXPECT_FALSE(notice->isVisible());

                     // Runs the executor until the read has reported back. Its result is asserted
                     // because the checks below would otherwise look at a page that is still
                     // loading. Handling Qt's events afterwards lets the scene catch up.
                     ASSERT_TRUE(executor.runUntil([&] { return finished; }));
                     QCoreApplication::processEvents();
                     EXPECT_FALSE(loading->isVisible());
                     EXPECT_TRUE(notice->isVisible());
                     // Searched under the notice and not under the root, so a title or button of
                     // the same name elsewhere on the page can't be picked up.
                     QQuickItem* title =
                         testing_render::itemNamed(notice, QStringLiteral("notice-title"));
                     QQuickItem* action =
                         testing_render::itemNamed(notice, QStringLiteral("notice-action"));
                     ASSERT_NE(title, nullptr);
                     ASSERT_NE(action, nullptr);
                     EXPECT_EQ(title->property("text").toString(),
                               QString::fromUtf8("Agents couldn't load"));
                     EXPECT_TRUE(action->isVisible());
                     EXPECT_EQ(action->property("text").toString(), "Retry");
                 }),
         QStringLiteral("directory-read-failed"));
}

// As a screen reader hears the loading row: one element saying "Loading agents…", with its
// spinner not heard under it.
TEST_F(DirectoryStatusViews, TheLoadingRowIsOneElementWithNothingUnderIt) {
    const testing_workspace::ScreenReaderOn screenReader;
    const auto tenant = navigation_test::tenant();
    store->mountTenantPresentation(tenant);
    // The completion callback does nothing and the test doesn't run the executor, so the failure
    // isn't reported and the loading row stays up for the whole capture.
    store->startAgentConversationRuntime(std::make_shared<FailingReader>(),
                                         std::make_shared<UnavailableAgentConversationRepository>(),
                                         tenant, [] {});
    store->showAgentDirectory();
    capture(false, "qml/directory/AgentDirectoryView.qml",
            {{"viewModel", QVariant::fromValue(&directory)}}, {1400, 1000}, {},
            [&](QQuickWindow&, QQuickItem& root) {
                QQuickItem* loading =
                    testing_render::itemNamed(&root, QStringLiteral("directory-loading"));
                ASSERT_NE(loading, nullptr);
                ASSERT_TRUE(loading->isVisible());
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(loading);
                ASSERT_NE(face, nullptr);
                // The expected list holds one pair, the row itself with its text. A spinner heard
                // under it would add a second pair and fail the comparison. The text is taken from
                // the view model, so the wording isn't repeated here.
                EXPECT_EQ(testing_workspace::heardUnder(face),
                          (QList<std::pair<QAccessible::Role, QString>>{
                              {QAccessible::StaticText, directory.loadingText()}}));
            });
}

// Retry on the drawn failed notice reads the installations again.
TEST_F(DirectoryLayoutViews, RetryOnTheFailedNoticeReadsAgain) {
    // Puts the fake store into the state after a failed read: no snapshot and the read marked as
    // failed. The page is built again so that it starts out in that state.
    store->snapshot = false;
    store->read = testing_directory::FakeAgentPagesStore::InstallationRead::failed;
    page = std::make_unique<AgentDirectoryViewModel>(
        AgentDirectoryViewModel::Dependencies{store, executor});
    capture(
        false, "qml/directory/AgentDirectoryView.qml",
        {{"viewModel", QVariant::fromValue(page.get())}}, {1400, 1000}, {},
        [&](QQuickWindow& window, QQuickItem& root) {
            QQuickItem* action = testing_render::itemNamed(&root, QStringLiteral("notice-action"));
            ASSERT_NE(action, nullptr);
            ASSERT_TRUE(action->isVisible());
            QTest::mouseClick(&window, Qt::LeftButton, {}, box(root, action).center().toPoint());
            // One click must ask for exactly one new read. The fake store counts the requests, and
            // nothing has to be read again for the count to rise.
            EXPECT_EQ(store->retries, 1);
        });
}

// With no workspace mounted nothing will be read: the unavailable notice in place of the loading
// row, and the install button unavailable with its reason; a click installs nothing.
TEST_F(DirectoryStatusViews, WithNothingMountedTheNoticeShowsAndInstallIsUnavailable) {
    // The directory is shown with no tenant mounted before it. That is the sole difference in
    // set-up from the loading test, and it leads to a notice where the other has a loading row.
    store->showAgentDirectory();
    save(capture(false, "qml/directory/AgentDirectoryView.qml",
                 {{"viewModel", QVariant::fromValue(&directory)}}, {1400, 1000}, {},
                 [&](QQuickWindow& window, QQuickItem& root) {
                     QQuickItem* loading =
                         testing_render::itemNamed(&root, QStringLiteral("directory-loading"));
                     QQuickItem* notice =
                         testing_render::itemNamed(&root, QStringLiteral("directory-notice"));
                     ASSERT_NE(loading, nullptr);
                     ASSERT_NE(notice, nullptr);
                     EXPECT_FALSE(loading->isVisible());
                     EXPECT_TRUE(notice->isVisible());
                     QQuickItem* title =
                         testing_render::itemNamed(notice, QStringLiteral("notice-title"));
                     ASSERT_NE(title, nullptr);
                     EXPECT_EQ(title->property("text").toString(),
                               QString::fromUtf8("Agents \u2014 Not available yet"));
                     QQuickItem* action =
                         testing_render::itemNamed(notice, QStringLiteral("notice-action"));
                     // With nothing to retry, the notice must offer no action. An action item that
                     // doesn't exist and one that exists but is hidden are both accepted.
                     EXPECT_TRUE(action == nullptr || !action->isVisible());
                     for (QQuickItem* item : testing_render::itemTree(&root))
                         EXPECT_FALSE(item->isVisible() && item->inherits("QQuickScrollBar"));

                     QQuickItem* install =
                         testing_render::itemNamed(&root, QStringLiteral("directory-install"));
                     ASSERT_NE(install, nullptr);
                     // The disabled state, the dimming to 0.45 and the reason are checked
                     // separately, since each could be lost without the others: a dimmed button
                     // might still take clicks, or a disabled one give no reason.
                     EXPECT_FALSE(install->isEnabled());
                     EXPECT_NEAR(install->opacity(), 0.45, 0.001);
                     EXPECT_EQ(install->property("unavailableReason").toString(),
                               "Install all agents: Not available yet. This part of Velnor isn't "
                               "finished. Nothing is stored yet.");
                     QTest::mouseClick(
                         &window, Qt::LeftButton, {},
                         install->mapToScene(QPointF(install->width() / 2, install->height() / 2))
                             .toPoint());
                     // The list would have an entry if the click had reached the store, because
                     // the fixture's lambda records each request. The click is aimed at the
                     // button's centre, so it isn't just a miss.
                     EXPECT_TRUE(installs.empty());
                     QQuickItem* status =
                         testing_render::itemNamed(&root, QStringLiteral("directory-status-text"));
                     // The status text may be absent, hidden or empty; each means that no install
                     // outcome is being claimed.
                     EXPECT_TRUE(status == nullptr || !status->isVisible() ||
                                 status->property("text").toString().isEmpty());
                 }),
         QStringLiteral("directory-nothing-mounted"));
}

TEST_F(DirectoryStatusViews, EachInstallOutcomeIsSaidInItsColour) {
    // Installing needs a mounted workspace; the listing may be empty.
    store->mountTenantPresentation(navigation_test::tenant());
    store->showAgentDirectory();
    // Three answers to a finished install. One of 12 installed gives the singular "agent"; no
    // count set besides the total means that the 12 were already there; 3 installed and 2 failed
    // make up the total of 5 and give the partial wording.
    AgentBulkInstallSummary one;
    one.total = 12;
    one.installed = 1;
    AgentBulkInstallSummary none;
    none.total = 12;
    AgentBulkInstallSummary partial;
    partial.total = 5;
    partial.installed = 3;
    partial.failed = 2;
    using Outcome = WorkspaceAgentBulkInstallOutcome;
    using E = AgentBulkInstallErrorKind;
    namespace p = velnor_palette;
    for (const bool dark : {false, true}) {
        // Built inside the loop because the expected colours depend on the appearance. The case
        // without a colour leaves it invalid, which the comparison below turns into the page's
        // secondary ink.
        const struct {
            Outcome outcome;
            QString text;
            QColor colour;  // empty: the page's secondary text
        } cases[] = {
            {Outcome::answered(one), "Installed 1 agent.", resolved(p::systemGreen, dark, 0.86)},
            {Outcome::answered(none), "All 12 published agents are already installed.", {}},
            {Outcome::answered(partial), "Installed 3; 2 need retry.",
             resolved(p::systemOrange, dark, 0.9)},
            {Outcome::unavailable(E::forbidden),
             "Only workspace owners and admins can install agents.",
             resolved(p::systemOrange, dark)},
            {Outcome::unavailable(E::unauthenticated), "Sign in again to install agents.",
             resolved(p::systemOrange, dark)},
        };
        capture(
            dark, "qml/directory/AgentDirectoryView.qml",
            {{"viewModel", QVariant::fromValue(&directory)}}, {1400, 1000}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                QQuickItem* install =
                    testing_render::itemNamed(&root, QStringLiteral("directory-install"));
                ASSERT_NE(install, nullptr);
                // The cases run one after another on the same page, so each also shows that the
                // previous outcome left the button ready for another press and that its sentence
                // was replaced.
                for (const auto& c : cases) {
                    installs.clear();
                    QTest::mouseClick(
                        &window, Qt::LeftButton, {},
                        install->mapToScene(QPointF(install->width() / 2, install->height() / 2))
                            .toPoint());
                    // The list was cleared before the press, so a size of 1 means that this press
                    // made exactly one request. It is asserted because `back()` on an empty vector
                    // is undefined.
                    ASSERT_EQ(installs.size(), 1u) << c.text.toStdString();
                    // Answers the request by calling the completion callback kept by the fixture,
                    // as the store would at the end of an install.
                    installs.back()(c.outcome);
                    QQuickItem* status =
                        testing_render::itemNamed(&root, QStringLiteral("directory-status-text"));
                    ASSERT_NE(status, nullptr);
                    EXPECT_TRUE(status->isVisible());
                    EXPECT_EQ(status->property("text").toString(), c.text);
                    const QColor colour = status->property("color").value<QColor>();
                    const QColor expected =
                        c.colour.isValid() ? c.colour : resolved(p::secondaryText, dark);
                    // The opacity counts here too. A partial install and a refusal share the same
                    // orange, but the first is drawn at 0.9 and the second at full strength.
                    EXPECT_TRUE(near(colour, expected))
                        << c.text.toStdString() << ": "
                        << colour.name(QColor::HexArgb).toStdString();
                }
            });
    }
}

// While the install runs its button is undimmed and heard by its label alone: the small spinner
// in it is part of that label, not an element under it.
TEST_F(DirectoryStatusViews, TheInstallingButtonIsUndimmedAndHeardByItsLabelAlone) {
    const testing_workspace::ScreenReaderOn screenReader;
    // Puts animation time in the test's hands, so the look of the button can be moved past its
    // easing by an exact amount and not by waiting.
    testing_render::SteppedAnimations animations;
    store->mountTenantPresentation(navigation_test::tenant());
    store->showAgentDirectory();
    capture(false, "qml/directory/AgentDirectoryView.qml",
            {{"viewModel", QVariant::fromValue(&directory)}}, {1400, 1000}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                QQuickItem* install =
                    testing_render::itemNamed(&root, QStringLiteral("directory-install"));
                ASSERT_NE(install, nullptr);
                QTest::mouseClick(
                    &window, Qt::LeftButton, {},
                    install->mapToScene(QPointF(install->width() / 2, install->height() / 2))
                        .toPoint());
                // The request is recorded but left unanswered for the rest of the test, which
                // keeps the install running while the button is examined.
                ASSERT_EQ(installs.size(), 1u);
                ASSERT_TRUE(directory.installShowsProgress());
                // Disabled while it runs, but drawn at full strength around its spinner; a
                // second press asks for nothing.
                EXPECT_FALSE(install->isEnabled());
                animations.driver.advanceBy(400);  // past any easing of its look
                // Disabled alone doesn't mean dimmed: with no workspace mounted the same button is
                // drawn at 0.45, while here it must be at exactly 1.
                EXPECT_EQ(install->opacity(), 1.0);
                QTest::mouseClick(
                    &window, Qt::LeftButton, {},
                    install->mapToScene(QPointF(install->width() / 2, install->height() / 2))
                        .toPoint());
                // Still one request after the second press: the disabled button let no further
                // install through.
                EXPECT_EQ(installs.size(), 1u);
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(install);
                ASSERT_NE(face, nullptr);
                EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Installing agents"));
                // One pair again, now for the button itself under its changed label. The spinner
                // inside must not show up as an element of its own.
                EXPECT_EQ(testing_workspace::heardUnder(face),
                          (QList<std::pair<QAccessible::Role, QString>>{
                              {QAccessible::Button, QStringLiteral("Installing agents")}}));
            });
}

}  // namespace
}  // namespace velnor
