// The secondary pane's work on the UI thread at every key press: one focus command through the
// store (reduce, adopt, publish; aim under 50 us), a connector selection refresh with its focus
// reconciliation (aim under 50 us) and the tenant's invalidation (aim under 100 us). Also reports
// the size of the presentation value every operation copies.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/services/auth/auth_configuration.h"
#include "core/stores/workspace/workspace_store.h"

namespace {

using namespace velnor;
using Anchor = SecondaryFocusAnchor;
using Command = SecondaryNavigationCommand;

const Timestamp kWhen = timestampFromMillis(1'780'000'000'000);
const SecondaryNavigationTenant kTenant{TenantID<WorkspaceScope>(Uuid::random()), 1};

// A workspace store with the tenant mounted and the connectors opened, over an in-memory
// repository. store is declared last so that the fixture lets go of it before the executor and
// date provider it was given are destroyed.
struct Fixture {
    ManualMainExecutor executor;
    FixedWorkspaceDateProvider dates{kWhen};
    std::shared_ptr<WorkspaceStore> store;

    Fixture() {
        // Static, so the policy is resolved once and not again for each of the 256 fixtures of the
        // last benchmark.
        static const EnvironmentPolicy policy = EnvironmentPolicy::resolve(
            AuthBuildFlavor::internalQA, {{"VELNOR_QA_RUN_ID", "bench"}}, true);
        store = WorkspaceStore::create(
            {.stateRepository = std::make_shared<InMemoryWorkspaceStateRepository>(),
             .executor = executor,
             .dateProvider = dates,
             .environmentPolicy = policy,
             .initialSurface = WorkspaceSurface::workspace,
             .toastDuration = WorkspaceStore::kToastDuration,
             .stubReplyDelay = WorkspaceStore::kStubReplyDelay});
        store->mountTenantPresentation(kTenant);
        store->openConnectorsFromRail();
    }
    // Takes the fence from the store's present navigation, so a context is made anew for each
    // command and not kept across one that may change it. It needs the tenant presentation that
    // the constructor mounts.
    SecondaryCommandContext context() const {
        SecondaryCommandContext c{};
        c.focus.fence = store->tenantPresentation()->navigation().currentFence();
        c.focus.surfaceDefault = {Anchor::heading(SecondaryFocusSurface::connectors()),
                                  SecondaryFocusCandidateAvailability::enabled};
        return c;
    }
};

void BM_FocusCommandThroughStore(benchmark::State& state) {
    Fixture f;
    // Taken in turn, so each command moves the focus to the other connector; repeating one row
    // could time a command that changes nothing.
    const Command rows[] = {
        Command{Command::RecordFocusChange{
            {Anchor::forRow(SecondaryRowIdentity::connector(*ConnectorID::parse("gmail"))),
             SecondaryFocusCandidateAvailability::enabled}}},
        Command{Command::RecordFocusChange{
            {Anchor::forRow(SecondaryRowIdentity::connector(*ConnectorID::parse("slack"))),
             SecondaryFocusCandidateAvailability::enabled}}},
    };
    std::size_t i = 0;
    for (auto _ : state) {
        auto reduction = f.store->performSecondaryCommand(rows[i++ % 2], f.context());
        benchmark::DoNotOptimize(reduction);
    }
}
BENCHMARK(BM_FocusCommandThroughStore);

void BM_ConnectorSelectionRefresh(benchmark::State& state) {
    Fixture f;
    const auto id = *ConnectorID::parse("gmail");
    // Selected once, before the timing, so that the refreshes have a connector to work on.
    f.store->selectConnector(id, {Uuid::random()}, f.context(),
                             f.store->tenantPresentation()->navigation().currentFence());
    // Alternately hidden by a filter and shown again: each closes or reopens the detail.
    const StableSelectionRefreshResolution resolutions[] = {
        StableSelectionRefreshResolution::temporarilyFiltered(),
        StableSelectionRefreshResolution::visible()};
    std::size_t i = 0;
    for (auto _ : state) {
        // One context serves both calls, so the refresh is begun with the same fence it is
        // resolved with. Iteration 0 hides the connector, iteration 1 shows it again, and so on.
        const auto context = f.context();
        const auto request =
            f.store->beginConnectorSelectionRefresh({Uuid::random()}, context.focus.fence);
        auto result =
            f.store->resolveConnectorSelectionRefresh(*request, resolutions[i++ % 2], context);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ConnectorSelectionRefresh);

void BM_TenantInvalidation(benchmark::State& state) {
    TenantPresentationState presentation(kTenant);
    auto route = SecondaryNavigationRouter(presentation)
                     .openConnectors(SecondaryPrimaryDestination::files(),
                                     *SecondaryFocusControlID::parse("rail:connectors"));
    presentation.adopt(route->state);
    for (auto _ : state) {
        // The reduction is not adopted, so each iteration starts from the same state with the
        // connectors open, and one presentation serves the whole run.
        auto reduction = TenantPresentationReducer::invalidateTenant(presentation);
        benchmark::DoNotOptimize(reduction);
    }
    // The size of the object itself; memory it holds on the heap is not counted.
    state.counters["sizeof_TenantPresentationState"] = sizeof(TenantPresentationState);
}
BENCHMARK(BM_TenantInvalidation);

void BM_TenantInvalidationThroughStore(benchmark::State& state) {
    // Each store retires once: enough of them are mounted before the clock starts.
    constexpr std::size_t kStores = 256;
    // Held by pointer, so growing the vector moves only the pointers and each fixture's executor
    // and date provider keep their addresses.
    std::vector<std::unique_ptr<Fixture>> fixtures;
    for (std::size_t i = 0; i < kStores; ++i)
        fixtures.push_back(std::make_unique<Fixture>());
    std::size_t next = 0;
    for (auto _ : state) {
        auto reduction = fixtures[next++]->store->invalidateTenantPresentation();
        benchmark::DoNotOptimize(reduction);
    }
}
// Must not exceed kStores: next does not wrap, so a 257th iteration would index past the end of
// fixtures.
BENCHMARK(BM_TenantInvalidationThroughStore)->Iterations(256);

}  // namespace
