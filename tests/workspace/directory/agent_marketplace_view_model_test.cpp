// The agent marketplace as its view model decides it: the categories narrow the example
// catalogue, a build without fixtures shows the unavailable notice, and Add, Create agent and
// Search say why they cannot act (never a success mark).
#include "workspace/viewmodels/common/workspace_store_access.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "core/stores/workspace/demo_fixtures.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/workspace/directory/closable_catalogue.h"
#include "workspace/viewmodels/directory/agent_marketplace_view_model.h"

namespace velnor {
namespace {

// Builds the marketplace page over a fixture store and watches its two list models for the whole
// test.
struct MarketplaceTest : testing_workspace::WorkspaceStoreFixture {
    std::unique_ptr<AgentMarketplaceViewModel> page(std::shared_ptr<WorkspaceStore> store) {
        auto made = std::make_unique<AgentMarketplaceViewModel>(
            WorkspaceMarketplaceStore::over(std::move(store)));
        // A model tester checks its model on creation and again at each change the model signals.
        // In Fatal mode a broken row count or index aborts the run at that point instead of
        // surfacing later as a wrong card. The view model is the parent of each tester, so they
        // are destroyed with it and need no other owner.
        for (auto* model : {made->categories(), made->cards()})
            new QAbstractItemModelTester(
                model, QAbstractItemModelTester::FailureReportingMode::Fatal, made.get());
        return made;
    }
};

TEST_F(MarketplaceTest, CategoriesNarrowTheCatalogueAndResetWhenOpenedAgain) {
    auto store = makeStore();
    auto marketplace = page(store);
    // The expected cards come from the same policy the store runs under, so the sizes compare like
    // with like.
    const auto& entries = AgentCatalogDemo::entries(store->environmentPolicy());
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(marketplace->cardRows().size(), entries.size());
    EXPECT_FALSE(marketplace->showsNotice());
    for (const auto& card : marketplace->cardRows())
        EXPECT_LE(card.toolIcons.size(), 3);

    // The spy is attached after the page is built, so the single signal counted below belongs to
    // the choice of "Research" alone.
    QSignalSpy listing(marketplace.get(), &AgentMarketplaceViewModel::listingChanged);
    marketplace->selectCategory("Research");
    EXPECT_EQ(listing.count(), 1);
    // The category is read from the catalogue entry with the card's id. The iterator is checked
    // against the end before it is dereferenced, so a card without an entry stops the test.
    for (const auto& card : marketplace->cardRows()) {
        const auto it = std::ranges::find_if(entries, [&](const AgentCatalogEntry& e) {
            return QString::fromStdString(e.id) == card.id;
        });
        ASSERT_NE(it, entries.end());
        EXPECT_EQ(it->category, AgentCatalogEntry::Category::research);
    }
    // An unknown category leaves the previous choice standing: it neither clears it nor falls back
    // to "All".
    marketplace->selectCategory("Nope");
    EXPECT_EQ(marketplace->selectedCategory(), "Research");

    // Opened again: back on "All".
    store->setOverlayPresented(WorkspaceOverlay::marketplace, true);
    store->setOverlayPresented(WorkspaceOverlay::marketplace, false);
    // "Research" was still chosen before the overlay went through open, closed and open, so
    // finding "All" with the full card count shows the reset.
    store->setOverlayPresented(WorkspaceOverlay::marketplace, true);
    EXPECT_EQ(marketplace->selectedCategory(), "All");
    EXPECT_EQ(marketplace->cardRows().size(), entries.size());
}

// Nothing acts yet, also with the catalogue open: every Add gives the catalogue's reason ("not
// yet" while it is open), Create agent and Search theirs.
TEST_F(MarketplaceTest, NothingActsYetAndEveryControlSaysWhy) {
    auto store = makeStore();
    // The test keeps its own pointer to the catalogue, so it can change the answer below while the
    // view model is using it.
    auto concern = std::make_shared<testing_directory::ClosableCatalogue>(store);
    AgentMarketplaceViewModel marketplace(concern);
    ASSERT_FALSE(marketplace.cardRows().empty());
    const auto& first = marketplace.cardRows().front();
    EXPECT_EQ(
        first.addHelp,
        "Install " + first.name +
            ": Not available yet. This part of Velnor isn't finished. Nothing is stored yet.");
    for (const auto& card : marketplace.cardRows())
        EXPECT_TRUE(card.addHelp.startsWith("Install " + card.name + ": "))
            << card.name.toStdString();
    // These two texts are asked of the class, not of this page, so the catalogue passed in above
    // plays no part in them.
    EXPECT_EQ(AgentMarketplaceViewModel::createHelp(),
              "Create agent: Not available yet. This part of Velnor isn't finished. Nothing is "
              "stored yet.");
    EXPECT_EQ(AgentMarketplaceViewModel::searchHelp(),
              "Search agents: Not available yet. This part of Velnor isn't finished. Nothing is "
              "stored yet.");

    // A catalogue the capability snapshot closes gives its own reason.
    concern->closed = AvailabilityReason::notInPlan;
    // Going to "Research" and back makes two real changes of category, ending on the full list
    // with its help texts made after the reason was set.
    marketplace.selectCategory("Research");  // the listing is drawn again
    marketplace.selectCategory("All");
    // The first card is fetched afresh, since the reference taken earlier belongs to the listing
    // before the redraw.
    const auto& closedFirst = marketplace.cardRows().front();
    // The text is put together as "Install", the card's name, a colon, the reason's headline, a
    // full stop and its next step.
    EXPECT_EQ(closedFirst.addHelp,
              "Install " + closedFirst.name + ": " +
                  QString::fromStdString(std::string(headline(AvailabilityReason::notInPlan))) +
                  ". " +
                  QString::fromStdString(std::string(nextStep(AvailabilityReason::notInPlan))));
}

TEST_F(MarketplaceTest, WithoutFixturesTheNoticeStandsInForTheCards) {
    // Production data mode is what takes the example catalogue away here; the other tests use the
    // fixture's default store, which has cards.
    auto marketplace = page(makeStore({RuntimeDataMode::production("prod"), true}));
    EXPECT_TRUE(marketplace->showsNotice());
    EXPECT_EQ(marketplace->notice().value("title").toString(),
              "Agent catalogue \u2014 Not available yet");
    EXPECT_EQ(marketplace->notice().value("message").toString(),
              "This part of Velnor isn't finished. Nothing is stored yet.");
}

}  // namespace
}  // namespace velnor
