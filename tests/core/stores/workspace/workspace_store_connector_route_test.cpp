/*
 * Pins when a store's connector selection and its active route count as agreeing. A probe struct
 * forwards to the store's own static check, so one test can feed it a table of hand-built pairs,
 * while the other drives a real store through opening, selecting and a filtered refresh and then
 * asks the same check about the result. A compile-time assertion keeps the check out of reach of
 * ordinary callers.
 */
#include <gtest/gtest.h>

#include "tests/core/navigation/navigation_test_support.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor {

// The store's private route check, read on states the store's operations would not build.
struct ConnectorSelectionRouteProbe {
    static bool matches(const TenantPresentationState& presentation) {
        return WorkspaceStore::connectorSelectionMatchesRoute(presentation);
    }
    static bool matches(const std::optional<SecondaryDestination>& route,
                        const StableSelection<TenantPresentationScope, ConnectorID>& selection,
                        const std::optional<SecondaryRowIdentity>& filteredRouteRow) {
        return WorkspaceStore::connectorSelectionMatchesRoute(route, selection, filteredRouteRow);
    }
};

}  // namespace velnor

namespace velnor::testing_workspace {
namespace {

using namespace navigation_test;
using Probe = ConnectorSelectionRouteProbe;

// The check belongs to the store alone: nothing outside it can ask.
template <typename Store>
concept AsksTheRouteCheck = requires(const TenantPresentationState& p) {
    // Access is checked during substitution, so an inaccessible member makes the concept false
    // instead of stopping the build. This works only because Store is a template parameter.
    Store::connectorSelectionMatchesRoute(p);
};
static_assert(!AsksTheRouteCheck<WorkspaceStore>);

TEST(ConnectorSelectionRoute, TheSelectionAgreesOnlyWithTheConnectorsRouteOfTheSameConnector) {
    using Selection = StableSelection<TenantPresentationScope, ConnectorID>;
    using D = SecondaryDestination;
    const auto gmail = connector("gmail");
    const auto drive = connector("drive");
    const std::optional<D> none;
    const auto passport =
        D::agentPassport(agent(1), AgentPassportPage::overview(AgentPassportTab::overview));
    // A missing route or a passport route does not agree even with an empty selection. On the
    // connectors route both sides must name the same thing: nothing with nothing, or gmail with
    // gmail. Gmail against drive fails, and so does a connector on one side only.
    const struct {
        std::optional<D> route;
        Selection selection;
        bool matches;
    } rows[] = {
        {none, Selection::none(), false},
        {passport, Selection::none(), false},
        {passport, Selection::selected(gmail), false},
        {D::connectors(), Selection::none(), true},
        {D::connectors(), Selection::selected(gmail), false},
        {D::connectors(gmail), Selection::selected(gmail), true},
        {D::connectors(gmail), Selection::selected(drive), false},
        {D::connectors(gmail), Selection::none(), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Probe::matches(row.route, row.selection, std::nullopt), row.matches);
}

using ConnectorRouteStore = WorkspaceStoreFixture;

// A filter hides the selected connector: the route agrees only while the focus state holds that
// very connector's row.
TEST_F(ConnectorRouteStore, AFilteredSelectionAgreesThroughTheFocusStatesRouteToken) {
    const auto store = makeStore();
    store->mountTenantPresentation(tenant());
    // Reads the fence at the moment of each call, so an operation gets the one current after the
    // operation before it and not an earlier copy.
    auto fence = [&] { return store->tenantPresentation()->navigation().currentFence(); };
    auto context = [&] {
        SecondaryCommandContext c{SecondaryTopLayer::none(), {}, false};
        c.focus.fence = fence();
        return c;
    };
    ASSERT_TRUE(store->openConnectors(SecondaryPrimaryDestination::files(),
                                      control("rail:connectors"), fence()));
    const auto gmail = connector("gmail");
    ASSERT_TRUE(store->selectConnector(gmail, {Uuid::random()}, context(), fence()));
    EXPECT_TRUE(Probe::matches(*store->tenantPresentation()));
    const auto request = store->beginConnectorSelectionRefresh({Uuid::random()}, fence());
    ASSERT_TRUE(request);
    auto c = context();
    // Offers the connectors heading as an enabled default focus target for the resolution that
    // hides the selected row.
    c.focus.surfaceDefault = {SecondaryFocusAnchor::heading(SecondaryFocusSurface::connectors()),
                              SecondaryFocusCandidateAvailability::enabled};
    ASSERT_TRUE(store->resolveConnectorSelectionRefresh(
        *request, StableSelectionRefreshResolution::temporarilyFiltered(), c));

    const auto& presentation = *store->tenantPresentation();
    const auto& selection = presentation.connectorSelection().selection;
    // Without a filtered token the checks below would not reach the filtered case at all.
    ASSERT_TRUE(selection.filteredToken());
    EXPECT_TRUE(Probe::matches(presentation));
    // The route and selection that just agreed are now passed by hand. They fail once the row is
    // missing, names drive or belongs to an agent, so the row alone decides these three.
    const auto route = presentation.navigation().activeDestination;
    using Row = SecondaryRowIdentity;
    EXPECT_FALSE(Probe::matches(route, selection, std::nullopt));
    EXPECT_FALSE(Probe::matches(route, selection, Row::connector(connector("drive"))));
    EXPECT_FALSE(Probe::matches(route, selection, Row::agentInstallation(agent(1))));
    // Here the row is right and the route is not: a route that names gmail does not agree with a
    // filtered selection.
    EXPECT_FALSE(
        Probe::matches(SecondaryDestination::connectors(gmail), selection, Row::connector(gmail)));
    // The store's own road agrees: a refresh of the hidden selection may begin.
    EXPECT_TRUE(store->beginConnectorSelectionRefresh({Uuid::random()}, fence()));
}

}  // namespace
}  // namespace velnor::testing_workspace
