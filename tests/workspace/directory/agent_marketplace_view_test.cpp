// The agent marketplace on screen in the light and the dark appearance: its title, pills and
// cards readable on their surfaces; Add, "Create agent" and the search capsule drawn unavailable
// with their reasons (a click or typing changes nothing, never an "Added" mark), also while the
// catalogue is closed; no scroll bar, no growth on hover, the column 1120 wide; each row of cards
// as tall as its own tallest card; a category change laid out once its cards have their slots.
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <functional>

#include "core/stores/workspace/demo_fixtures.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/directory/closable_catalogue.h"
#include "tests/workspace/item_tree.h"
#include "tests/workspace/render_capture.h"
#include "tests/workspace/screen_reader_on.h"
#include "tests/workspace/stepped_animations.h"
#include "workspace/viewmodels/directory/agent_marketplace_view_model.h"

namespace velnor {
namespace {

using testing_render::capture;
using testing_render::expectReadable;
using testing_render::save;

struct MarketplaceRenders : testing_workspace::WorkspaceStoreFixture {
    std::shared_ptr<WorkspaceStore> store = makeStore();
    std::shared_ptr<testing_directory::ClosableCatalogue> concern =
        std::make_shared<testing_directory::ClosableCatalogue>(store);
    AgentMarketplaceViewModel marketplace{concern};

    static QPoint centre(QQuickItem& root, QQuickItem* item) {
        return testing_render::boxIn(&root, item).center().toPoint();
    }
};

TEST_F(MarketplaceRenders, PageInLightAndDark) {
    for (const bool dark : {false, true}) {
        const QString name =
            dark ? QStringLiteral("marketplace-dark") : QStringLiteral("marketplace-light");
        // The page lies on the detail column's panel, which the window stands in for here.
        const auto onPanel = [dark](QQuickItem& item) {
            item.window()->setColor(dark ? QColor::fromRgbF(0.141f, 0.145f, 0.161f)
                                         : QColor(Qt::white));
        };
        save(capture(dark, "qml/directory/AgentMarketplaceView.qml",
                     {{"viewModel", QVariant::fromValue(&marketplace)}}, {1200, 900}, onPanel,
                     [name](QQuickWindow& window, QQuickItem& root) {
                         // The orbs paint once shown; the picture waits for them.
                         const std::function<bool(QQuickItem*)> drawn = [&](QQuickItem* item) {
                             if (item->property("drawn").isValid() &&
                                 !item->property("drawn").toBool())
                                 return false;
                             for (auto* child : item->childItems())
                                 if (child->isVisible() && !drawn(child))
                                     return false;
                             return true;
                         };
                         EXPECT_TRUE(QTest::qWaitFor([&] { return drawn(&root); }, 3000));
                         expectReadable({"Explore agents", "Bring specialized help"}, name)(window,
                                                                                            root);
                     }),
             name);
    }
}

TEST_F(MarketplaceRenders, AddCreateAndSearchAreDrawnUnavailableWithTheirReasons) {
    concern->builderAvailable = true;
    const auto first = marketplace.cardRows().front();
    const auto notYet = [](const QString& action) {
        return action +
               ": Not available yet. This part of Velnor isn't finished. Nothing is stored yet.";
    };
    for (const bool dark : {false, true}) {
        const QString name =
            dark ? "marketplace-unavailable-dark" : "marketplace-unavailable-light";
        save(capture(
                 dark, "qml/directory/AgentMarketplaceView.qml",
                 {{"viewModel", QVariant::fromValue(&marketplace)}}, {1400, 900}, {},
                 [&](QQuickWindow& window, QQuickItem& root) {
                     const auto expectUnavailable = [&](QQuickItem* control, const QString& why) {
                         ASSERT_NE(control, nullptr);
                         EXPECT_TRUE(control->isVisible()) << why.toStdString();
                         EXPECT_FALSE(control->isEnabled()) << why.toStdString();
                         EXPECT_NEAR(control->opacity(), 0.45, 0.001) << why.toStdString();
                         EXPECT_EQ(control->property("unavailableReason").toString(), why);
                         // The reason shows while the pointer rests on the control.
                         QQuickItem* holder = control->parentItem();
                         ASSERT_NE(holder, nullptr);
                         QTest::mouseMove(&window, QPoint(5, 5));
                         QTest::mouseMove(&window, centre(root, control));
                         EXPECT_TRUE(QTest::qWaitFor(
                             [&] { return holder->property("showsReason").toBool(); }, 1000))
                             << why.toStdString();
                         QTest::mouseClick(&window, Qt::LeftButton, {}, centre(root, control));
                     };

                     QQuickItem* add = testing_render::itemNamed(&root, "add:" + first.id);
                     expectUnavailable(add, notYet("Install " + first.name));
                     EXPECT_EQ(add->property("text").toString(), "Add");
                     for (QQuickItem* item : testing_render::itemTree(&root)) {
                         if (item->isVisible() && item->property("text").isValid()) {
                             EXPECT_NE(item->property("text").toString(), "Added");
                         }
                     }

                     QQuickItem* create = testing_render::itemNamed(&root, "create-agent");
                     expectUnavailable(create, notYet("Create agent"));
                     // White on its dark capsule, as drawn.
                     EXPECT_EQ(create->property("contentColor").value<QColor>(), QColor(Qt::white));

                     QQuickItem* search = testing_render::itemNamed(&root, "marketplace-search");
                     expectUnavailable(search, notYet("Search agents"));
                     const auto cards = marketplace.cardRows().size();
                     for (const char key : std::string_view("Research"))
                         QTest::keyClick(&window, key);
                     EXPECT_EQ(marketplace.cardRows().size(), cards);
                     EXPECT_EQ(marketplace.selectedCategory(), "All");

                     // Hovering a pill changes nothing; no scroll bar; a 1120 column.
                     QQuickItem* pill = testing_render::itemNamed(&root, "category:Research");
                     ASSERT_NE(pill, nullptr);
                     QTest::mouseMove(&window, centre(root, pill));
                     EXPECT_TRUE(
                         QTest::qWaitFor([&] { return pill->property("hovered").toBool(); }, 1000));
                     // The scale eases towards this target while hovered.
                     EXPECT_EQ(pill->property("hoverScale").toDouble(), 1) << "grows on hover";
                     for (QQuickItem* item : testing_render::itemTree(&root))
                         EXPECT_FALSE(item->inherits("QQuickScrollBar"))
                             << item->objectName().toStdString();
                     QQuickItem* title = testing_render::itemNamed(&root, "marketplace-title");
                     ASSERT_NE(title, nullptr);
                     EXPECT_NEAR(testing_render::boxIn(&root, title).left(), (1400 - 1120) / 2.0,
                                 0.5);
                     EXPECT_NEAR(testing_render::boxIn(&root, create).right(), (1400 + 1120) / 2.0,
                                 0.5);
                 }),
             name);
    }
}

// As a screen reader hears the page: each category pill a button named by its title, the chosen
// one checked, also once another is clicked; the title "Explore agents" plain text, no heading;
// a card's add button named "Add", as it reads.
TEST_F(MarketplaceRenders, TheChosenPillIsCheckedAndTheTitleIsPlainText) {
    const testing_workspace::ScreenReaderOn screenReader;
    capture(false, "qml/directory/AgentMarketplaceView.qml",
            {{"viewModel", QVariant::fromValue(&marketplace)}}, {1400, 900}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                const auto expectPlainPills = [&] {
                    for (const char* title :
                         {"All", "Research", "Engineering", "Operations", "Creative"}) {
                        QQuickItem* pill =
                            testing_render::itemNamed(&root, QStringLiteral("category:") + title);
                        ASSERT_NE(pill, nullptr) << title;
                        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(pill);
                        ASSERT_NE(face, nullptr) << title;
                        EXPECT_EQ(face->role(), QAccessible::Button) << title;
                        EXPECT_EQ(face->text(QAccessible::Name), title);
                        EXPECT_TRUE(face->state().checkable) << title;
                        EXPECT_EQ(face->state().checked,
                                  marketplace.selectedCategory() == QLatin1String(title))
                            << title;
                    }
                };
                expectPlainPills();
                QQuickItem* research = testing_render::itemNamed(&root, "category:Research");
                ASSERT_NE(research, nullptr);
                QTest::mouseClick(&window, Qt::LeftButton, {}, centre(root, research));
                EXPECT_EQ(marketplace.selectedCategory(), "Research");
                expectPlainPills();

                QQuickItem* title = testing_render::itemNamed(&root, "marketplace-title");
                ASSERT_NE(title, nullptr);
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(title);
                ASSERT_NE(face, nullptr);
                EXPECT_EQ(face->role(), QAccessible::StaticText);
                EXPECT_EQ(face->text(QAccessible::Name), "Explore agents");

                // A card's add button is heard by what it says.
                QQuickItem* add = testing_render::itemNamed(
                    &root, "add:" + marketplace.cardRows().front().id);
                ASSERT_NE(add, nullptr);
                QAccessibleInterface* addFace = QAccessible::queryAccessibleInterface(add);
                ASSERT_NE(addFace, nullptr);
                EXPECT_EQ(addFace->text(QAccessible::Name), "Add");
            });
}

// A card's name has no line limit: in narrow columns a long name wraps onto more lines, whole.
TEST_F(MarketplaceRenders, ACardsNameWrapsInANarrowColumn) {
    capture(false, "qml/directory/AgentMarketplaceView.qml",
            {{"viewModel", QVariant::fromValue(&marketplace)}}, {560, 900}, {},
            [&](QQuickWindow&, QQuickItem& root) {
                int wrapped = 0;
                for (const auto& row : marketplace.cardRows()) {
                    QQuickItem* card = testing_render::itemNamed(&root, "card:" + row.id);
                    ASSERT_NE(card, nullptr);
                    for (QQuickItem* item : testing_render::itemTree(card)) {
                        if (item->property("text").toString() != row.name)
                            continue;
                        EXPECT_FALSE(item->property("truncated").toBool()) << row.name.toStdString();
                        if (item->property("lineCount").toInt() > 1)
                            ++wrapped;
                    }
                }
                EXPECT_GT(wrapped, 0) << "no name is long enough to wrap here";
            });
}

// Choosing a category eases the grid over 0.16 s: a card that leaves fades out, one that stays
// moves to its new cell, and going back fades the returning card in; nothing jumps at once.
TEST_F(MarketplaceRenders, ACategoryChangeFadesAndMovesTheCards) {
    testing_render::SteppedAnimations animations;
    auto& frames = animations.driver;
    const auto ids = [&] {
        std::vector<QString> all;
        for (const auto& row : marketplace.cardRows())
            all.push_back(row.id);
        return all;
    };
    capture(false, "qml/directory/AgentMarketplaceView.qml",
            {{"viewModel", QVariant::fromValue(&marketplace)}}, {1400, 1600}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                // Frame by frame, each laid out before the next: the grid moves its cards as it
                // lays them out.
                const auto step = [&](int ms) {
                    for (int at = 0; at < ms; at += 16) {
                        frames.advanceBy(16);
                        ASSERT_TRUE(QQuickTest::qWaitForPolish(&window));
                    }
                };
                const std::vector<QString> before = ids();
                marketplace.selectCategory("Research");
                const std::vector<QString> after = ids();
                marketplace.selectCategory("All");
                ASSERT_FALSE(after.empty());
                ASSERT_LT(after.size(), before.size());
                // A card that leaves, and one that stays but lands in another cell.
                QString leaving;
                for (const QString& id : before)
                    if (std::find(after.begin(), after.end(), id) == after.end() && leaving.isEmpty())
                        leaving = id;
                QString moving;
                for (std::size_t i = 0; i < after.size() && moving.isEmpty(); ++i)
                    if (std::find(before.begin(), before.end(), after[i]) - before.begin() !=
                        static_cast<std::ptrdiff_t>(i))
                        moving = after[i];
                ASSERT_FALSE(leaving.isEmpty());
                ASSERT_FALSE(moving.isEmpty()) << "every card of the category keeps its cell";
                step(400);
                QQuickItem* left = testing_render::itemNamed(&root, "card:" + leaving);
                QQuickItem* mover = testing_render::itemNamed(&root, "card:" + moving);
                ASSERT_TRUE(left && mover);
                const QPointF from = testing_render::boxIn(&root, mover).topLeft();

                QQuickItem* research = testing_render::itemNamed(&root, "category:Research");
                ASSERT_NE(research, nullptr);
                QTest::mouseClick(&window, Qt::LeftButton, {},
                                  testing_render::boxIn(&root, research).center().toPoint());
                ASSERT_EQ(marketplace.selectedCategory(), "Research");
                step(80);
                ASSERT_NE(testing_render::itemNamed(&root, "card:" + leaving), nullptr)
                    << "the leaving card went at once";
                EXPECT_GT(left->opacity(), 0.05);
                EXPECT_LT(left->opacity(), 0.95);
                const QPointF midway = testing_render::boxIn(&root, mover).topLeft();
                EXPECT_GT((midway - from).manhattanLength(), 1) << "the staying card waits";
                step(240);
                const QPointF to = testing_render::boxIn(&root, mover).topLeft();
                EXPECT_GT((to - midway).manhattanLength(), 1) << "the staying card jumped";
                QQuickItem* gone = testing_render::itemNamed(&root, "card:" + leaving);
                EXPECT_TRUE(!gone || !gone->isVisible() || gone->opacity() == 0);

                QQuickItem* all = testing_render::itemNamed(&root, "category:All");
                ASSERT_NE(all, nullptr);
                QTest::mouseClick(&window, Qt::LeftButton, {},
                                  testing_render::boxIn(&root, all).center().toPoint());
                step(80);
                QQuickItem* back = testing_render::itemNamed(&root, "card:" + leaving);
                ASSERT_NE(back, nullptr);
                EXPECT_GT(back->opacity(), 0.05);
                EXPECT_LT(back->opacity(), 0.95) << "the returning card showed at once";
                step(240);
                EXPECT_NEAR(back->opacity(), 1, 1e-9);
            });
}

// Between the search capsule and the pills stand 16 points, a spacer of at least 12 and 16 more:
// a page too narrow for the capsule's 360 points narrows the capsule, never that gap.
TEST_F(MarketplaceRenders, TheSearchCapsuleKeepsItsGapToThePillsOnANarrowPage) {
    for (const int width : {1400, 900, 820}) {
        SCOPED_TRACE(width);
        capture(false, "qml/directory/AgentMarketplaceView.qml",
                {{"viewModel", QVariant::fromValue(&marketplace)}}, {width, 900}, {},
                [&](QQuickWindow&, QQuickItem& root) {
                    QQuickItem* search = testing_render::itemNamed(&root, "marketplace-search");
                    QQuickItem* all = testing_render::itemNamed(&root, "category:All");
                    ASSERT_NE(search, nullptr);
                    ASSERT_NE(all, nullptr);
                    const QRectF capsule = testing_render::boxIn(&root, search);
                    const double gap = testing_render::boxIn(&root, all).left() - capsule.right();
                    EXPECT_LE(capsule.width(), 360.5);
                    if (capsule.width() < 359.5)
                        EXPECT_NEAR(gap, 44, 0.5) << "a narrowed capsule";
                    else
                        EXPECT_GE(gap, 43.5);
                });
    }
}

// Each row of the grid is as tall as its own tallest card: a name long enough to wrap makes its
// own row taller and no other, and once a category change takes that card away the rows close up.
TEST_F(MarketplaceRenders, EachRowIsAsTallAsItsOwnTallestCard) {
    testing_render::SteppedAnimations animations;
    using C = AgentCatalogEntry::Category;
    const auto entry = [](const char* id, const char* name, C category) {
        return AgentCatalogEntry{id, name, "Finds what matters.", category, {"globe"}, false};
    };
    const char* longName = "Quarterly Compliance, Audit Readiness and Regulatory Filing Agent";
    concern->entries =
        std::vector{entry("ledger", longName, C::operations), entry("scout", "Scout", C::research),
                    entry("lint", "Lint", C::research),       entry("atlas", "Atlas", C::research),
                    entry("pixel", "Pixel", C::creative),     entry("quill", "Quill", C::research),
                    entry("sage", "Sage", C::research)};
    marketplace.selectCategory("Research");  // the listing is drawn again, from these entries
    marketplace.selectCategory("All");
    capture(
        false, "qml/directory/AgentMarketplaceView.qml",
        {{"viewModel", QVariant::fromValue(&marketplace)}}, {1400, 1600}, {},
        [&](QQuickWindow& window, QQuickItem& root) {
            const auto box = [&](const QString& id) {
                QQuickItem* card = testing_render::itemNamed(&root, "card:" + id);
                EXPECT_TRUE(card && card->isVisible()) << id.toStdString();
                return card ? testing_render::boxIn(&root, card) : QRectF();
            };
            // The listed cards in rows of three: each row is as tall as its own tallest card,
            // whose shorter cards stand in its middle, and the next row starts 24 below it, as
            // does the grid's end.
            const auto expectRows = [&](const std::vector<QString>& listed) {
                QQuickItem* grid = testing_render::itemNamed(&root, "marketplace-grid");
                ASSERT_NE(grid, nullptr);
                const QRectF area = testing_render::boxIn(&root, grid);
                double top = area.top();
                for (std::size_t first = 0; first < listed.size(); first += 3) {
                    const std::size_t end = std::min(first + 3, listed.size());
                    double tallest = 0;
                    for (std::size_t i = first; i < end; ++i)
                        tallest = std::max(tallest, box(listed[i]).height());
                    for (std::size_t i = first; i < end; ++i)
                        EXPECT_NEAR(box(listed[i]).center().y(), top + tallest / 2, 0.5)
                            << listed[i].toStdString();
                    EXPECT_NEAR(std::min({box(listed[first]).top(), box(listed[end - 1]).top(),
                                          box(listed[(first + end - 1) / 2]).top()}),
                                top, 0.5)
                        << "the row's tallest card starts it";
                    top += tallest + 24;
                }
                EXPECT_NEAR(area.bottom(), top - 24, 0.5) << "the grid's end";
            };
            const auto lines = [&](const char* name) {
                for (QQuickItem* item : testing_render::itemTree(&root))
                    if (item->isVisible() && item->property("text").toString() == name)
                        return item->property("lineCount").toInt();
                return 0;
            };
            EXPECT_GT(lines(longName), 1) << "the long name does not wrap here";
            EXPECT_EQ(lines("Quill"), 1);
            // Row one holds the tall card, rows two and three short ones only.
            EXPECT_GT(box("ledger").height(), box("scout").height() + 10);
            EXPECT_NEAR(box("sage").top() - box("atlas").top(), box("atlas").height() + 24, 0.5);
            expectRows({"ledger", "scout", "lint", "atlas", "pixel", "quill", "sage"});
            save(window.grabWindow(), "marketplace-rows-all");

            QQuickItem* research = testing_render::itemNamed(&root, "category:Research");
            ASSERT_NE(research, nullptr);
            QTest::mouseClick(&window, Qt::LeftButton, {},
                              testing_render::boxIn(&root, research).center().toPoint());
            ASSERT_EQ(marketplace.selectedCategory(), "Research");
            for (int frame = 0; frame < 25; ++frame) {
                animations.driver.advanceBy(16);
                ASSERT_TRUE(QQuickTest::qWaitForPolish(&window));
            }
            QQuickItem* gone = testing_render::itemNamed(&root, "card:ledger");
            EXPECT_TRUE(!gone || !gone->isVisible());
            EXPECT_NEAR(box("quill").top() - box("scout").top(), box("scout").height() + 24, 0.5)
                << "the rows keep the height of the card that left";
            expectRows({"scout", "lint", "atlas", "quill", "sage"});
            save(window.grabWindow(), "marketplace-rows-research");
        });
}

// A category change lays the cards out once all of them hold their new slots: a card that
// arrives fades in where it stays, never gliding there from where a half-done layout put it.
// Here d opens the second row, whose top a half-done layout takes from the tall card f, which the
// Research listing holds in the first row and All moves to the second.
TEST_F(MarketplaceRenders, AnArrivingCardFadesInWhereItStays) {
    testing_render::SteppedAnimations animations;
    using C = AgentCatalogEntry::Category;
    const auto entry = [](const char* id, const char* name, C category) {
        return AgentCatalogEntry{id, name, "Finds what matters.", category, {"globe"}, false};
    };
    concern->entries =
        std::vector{entry("a", "Atlas", C::research),
                    entry("b", "Beacon", C::operations),
                    entry("c", "Cipher", C::engineering),
                    entry("d", "Dune", C::operations),
                    entry("e", "Easel", C::creative),
                    entry("f", "Quarterly Compliance, Audit Readiness and Regulatory Filing Agent",
                          C::research)};
    marketplace.selectCategory("Research");  // the listing is drawn again, from these entries
    marketplace.selectCategory("All");
    capture(false, "qml/directory/AgentMarketplaceView.qml",
            {{"viewModel", QVariant::fromValue(&marketplace)}}, {1400, 1600}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                const auto step = [&](int frames) {
                    for (int frame = 0; frame < frames; ++frame) {
                        animations.driver.advanceBy(16);
                        ASSERT_TRUE(QQuickTest::qWaitForPolish(&window));
                    }
                };
                const auto click = [&](const QString& category) {
                    QQuickItem* pill = testing_render::itemNamed(&root, "category:" + category);
                    ASSERT_NE(pill, nullptr);
                    QTest::mouseClick(&window, Qt::LeftButton, {}, centre(root, pill));
                    ASSERT_EQ(marketplace.selectedCategory(), category);
                };
                QQuickItem* d = testing_render::itemNamed(&root, "card:d");
                ASSERT_NE(d, nullptr);
                step(25);
                const double settled = testing_render::boxIn(&root, d).top();
                click("Research");
                step(25);
                click("All");
                step(1);
                EXPECT_LT(d->opacity(), 0.95) << "d is fading in";
                EXPECT_NEAR(testing_render::boxIn(&root, d).top(), settled, 0.5);
                step(25);
                EXPECT_NEAR(testing_render::boxIn(&root, d).top(), settled, 0.5);
                EXPECT_NEAR(d->opacity(), 1, 1e-9);
            });
}

// However many cards there are, opening the page or changing the category lays them out a
// few times, not once for each card that is made or given its slot: each layout walks every card.
TEST_F(MarketplaceRenders, OpeningOrChangingTheCategoryLaysOutAFewTimesWhateverTheCards) {
    testing_render::SteppedAnimations animations;
    using C = AgentCatalogEntry::Category;
    const C categories[] = {C::research, C::engineering, C::operations, C::creative};
    std::vector<AgentCatalogEntry> entries;
    for (int i = 0; i < 300; ++i) {
        const std::string id = "agent-" + std::to_string(i);
        entries.push_back({id,
                           "Agent " + std::to_string(i),
                           "Finds what matters.",
                           categories[i % 4],
                           {"globe"},
                           false});
    }
    concern->entries = std::move(entries);
    marketplace.selectCategory("Research");
    marketplace.selectCategory("All");
    capture(false, "qml/directory/AgentMarketplaceView.qml",
            {{"viewModel", QVariant::fromValue(&marketplace)}}, {1400, 1600}, {},
            [&](QQuickWindow& window, QQuickItem& root) {
                QQuickItem* grid = testing_render::itemNamed(&root, "marketplace-grid");
                ASSERT_NE(grid, nullptr);
                const auto passes = [&] { return grid->property("layoutPasses").toInt(); };
                EXPECT_GE(passes(), 1);
                EXPECT_LE(passes(), 3) << "on opening";
                QQuickItem* last = testing_render::itemNamed(&root, "card:agent-299");
                ASSERT_TRUE(last && last->isVisible()) << "every card is placed";
                const int opened = passes();
                QQuickItem* research = testing_render::itemNamed(&root, "category:Research");
                ASSERT_NE(research, nullptr);
                QTest::mouseClick(&window, Qt::LeftButton, {}, centre(root, research));
                ASSERT_EQ(marketplace.selectedCategory(), "Research");
                for (int frame = 0; frame < 25; ++frame) {
                    animations.driver.advanceBy(16);
                    ASSERT_TRUE(QQuickTest::qWaitForPolish(&window));
                }
                EXPECT_GE(passes() - opened, 1);
                EXPECT_LE(passes() - opened, 2) << "on a change of category";
                EXPECT_FALSE(last->isVisible()) << "agent-299 is a creative one";
            });
}

TEST_F(MarketplaceRenders, AClosedCatalogueGivesItsReasonOnEveryAdd) {
    concern->closed = AvailabilityReason::notInPlan;
    marketplace.selectCategory("Research");
    marketplace.selectCategory("All");
    const auto first = marketplace.cardRows().front();
    capture(
        false, "qml/directory/AgentMarketplaceView.qml",
        {{"viewModel", QVariant::fromValue(&marketplace)}}, {1400, 900}, {},
        [&](QQuickWindow& window, QQuickItem& root) {
            QQuickItem* add = testing_render::itemNamed(&root, "add:" + first.id);
            ASSERT_NE(add, nullptr);
            EXPECT_FALSE(add->isEnabled());
            EXPECT_EQ(
                add->property("unavailableReason").toString(),
                "Install " + first.name + ": " +
                    QString::fromStdString(std::string(headline(AvailabilityReason::notInPlan))) +
                    ". " +
                    QString::fromStdString(std::string(nextStep(AvailabilityReason::notInPlan))));
            QTest::mouseClick(&window, Qt::LeftButton, {}, centre(root, add));
            EXPECT_EQ(add->property("text").toString(), "Add");
        });
}

}  // namespace
}  // namespace velnor
