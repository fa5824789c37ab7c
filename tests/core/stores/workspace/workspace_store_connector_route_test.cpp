#include <gtest/gtest.h>

#include "tests/core/navigation/navigation_test_support.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor::testing_workspace {
namespace {

using namespace navigation_test;

TEST(ConnectorSelectionRoute, TheSelectionAgreesOnlyWithTheConnectorsRouteOfTheSameConnector) {
    using Selection = StableSelection<TenantPresentationScope, ConnectorID>;
    using D = SecondaryDestination;
    const auto gmail = connector("gmail");
    const auto drive = connector("drive");
    const std::optional<D> none;
    const auto passport =
        D::agentPassport(agent(1), AgentPassportPage::overview(AgentPassportTab::overview));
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
        EXPECT_EQ(
            WorkspaceStore::connectorSelectionMatchesRoute(row.route, row.selection, std::nullopt),
            row.matches);
}

using ConnectorRouteStore = WorkspaceStoreFixture;

// A filter hides the selected connector: the route agrees only while the focus state holds that
// very connector's row.
TEST_F(ConnectorRouteStore, AFilteredSelectionAgreesThroughTheFocusStatesRouteToken) {
    const auto store = makeStore();
    store->mountTenantPresentation(tenant());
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
    EXPECT_TRUE(WorkspaceStore::connectorSelectionMatchesRoute(*store->tenantPresentation()));
    const auto request = store->beginConnectorSelectionRefresh({Uuid::random()}, fence());
    ASSERT_TRUE(request);
    auto c = context();
    c.focus.surfaceDefault = {SecondaryFocusAnchor::heading(SecondaryFocusSurface::connectors()),
                              SecondaryFocusCandidateAvailability::enabled};
    ASSERT_TRUE(store->resolveConnectorSelectionRefresh(
        *request, StableSelectionRefreshResolution::temporarilyFiltered(), c));

    const auto& presentation = *store->tenantPresentation();
    const auto& selection = presentation.connectorSelection().selection;
    ASSERT_TRUE(selection.filteredToken());
    EXPECT_TRUE(WorkspaceStore::connectorSelectionMatchesRoute(presentation));
    const auto route = presentation.navigation().activeDestination;
    using Row = SecondaryRowIdentity;
    EXPECT_FALSE(WorkspaceStore::connectorSelectionMatchesRoute(route, selection, std::nullopt));
    EXPECT_FALSE(WorkspaceStore::connectorSelectionMatchesRoute(
        route, selection, Row::connector(connector("drive"))));
    EXPECT_FALSE(WorkspaceStore::connectorSelectionMatchesRoute(route, selection,
                                                                Row::agentInstallation(agent(1))));
    EXPECT_FALSE(WorkspaceStore::connectorSelectionMatchesRoute(
        SecondaryDestination::connectors(gmail), selection, Row::connector(gmail)));
}

}  // namespace
}  // namespace velnor::testing_workspace
