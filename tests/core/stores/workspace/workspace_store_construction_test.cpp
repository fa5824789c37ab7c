/*
 * Pins what a workspace store needs to be built and what state it starts in. Concepts check at
 * compile time that incomplete dependency sets are rejected. The tests then build stores through
 * the fixture, first under several environment policies to compare seeded content with an empty
 * start, then twice over one repository to see which surface wins after a restore.
 */
#include "core/stores/workspace/local_workspace_store.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor::testing_workspace {
namespace {

using Construction = WorkspaceStoreFixture;

// The initial surface, the toast duration and the stub reply delay have no defaults: a
// construction that leaves any of them out does not compile.
template <typename D>
concept BuildsWithoutSurfaceAndDurations =
    requires(std::shared_ptr<WorkspaceStateRepository> repository, MainExecutor& executor,
             const WorkspaceDateProvider& dates, EnvironmentPolicy policy) {
    // An omitted member without a default is initialised from empty braces, so leaving it out
    // fails only if its type cannot be built that way. The requires expression turns that failure
    // into false.
    D{.stateRepository = repository,
      .executor = executor,
      .dateProvider = dates,
      .environmentPolicy = policy};
};
// A renamed member would make the concept false as well, so the designators above must be kept in
// step with the struct.
static_assert(!BuildsWithoutSurfaceAndDurations<WorkspaceStore::Dependencies>);

template <typename D>
concept BuildsWithoutDurations = requires(std::shared_ptr<WorkspaceStateRepository> repository,
                                          MainExecutor& executor,
                                          const WorkspaceDateProvider& dates,
                                          EnvironmentPolicy policy) {
    // With the surface supplied, the toast duration and the reply delay are what is left to make
    // this fail, which the concept before it could not show by itself.
    D{.stateRepository = repository,
      .executor = executor,
      .dateProvider = dates,
      .environmentPolicy = policy,
      .initialSurface = WorkspaceSurface::workspace};
};
static_assert(!BuildsWithoutDurations<WorkspaceStore::Dependencies>);

template <typename D>
concept LocalBuildsWithoutSurface = requires(std::shared_ptr<UserDefaults> defaults,
                                             MainExecutor& executor,
                                             const WorkspaceDateProvider& dates,
                                             EnvironmentPolicy policy) {
    // The local store's dependencies name preference stores where the plain store takes a
    // repository, so the missing surface needs a check of its own.
    D{.userDefaults = defaults,
      .legacyUserDefaults = nullptr,
      .executor = executor,
      .dateProvider = dates,
      .environmentPolicy = policy};
};
static_assert(!LocalBuildsWithoutSurface<LocalWorkspaceStore::Dependencies>);

TEST_F(Construction, FixtureContentFollowsThePolicy) {
    struct Case {
        EnvironmentPolicy policy;
        bool fixtures;
    };
    // The policy's second field decides between the two local development rows: true takes the
    // fixtures away, false leaves them. Staging has none even with false, and the QA policy has
    // them although its field is true.
    const Case cases[] = {
        {EnvironmentPolicy::productionLike(), false},
        {{RuntimeDataMode::staging("s"), false}, false},
        {{RuntimeDataMode::localDevelopment("d"), true}, false},
        {{RuntimeDataMode::localDevelopment("d"), false}, true},
        {qaPolicy(), true},
    };
    // The stores share one repository and the loop never asks for a save, so each is expected to
    // find nothing to restore.
    for (const auto& c : cases) {
        const auto store = makeStore(c.policy);
        const auto& s = store->state();
        SCOPED_TRACE(c.policy.mode.environmentID());
        EXPECT_EQ(s.channels.empty(), !c.fixtures);
        EXPECT_EQ(s.members.empty(), !c.fixtures);
        EXPECT_EQ(s.issueColumns.size(), c.fixtures ? 4u : 0u);
        // The identifier is wrapped in an optional to give it and nullopt a common type in the
        // conditional.
        EXPECT_EQ(s.selectedChannelID, c.fixtures
                                           ? std::optional(WorkspaceChannel::productDeliveryPodID())
                                           : std::nullopt);
        EXPECT_EQ(s.isDriveAuthorized, c.fixtures);
        EXPECT_EQ(s.driveDisplayPath, c.fixtures ? "Google Drive / Product" : "Google Drive");
        EXPECT_EQ(s.stubRepliesEnabled, c.fixtures);
        // Stops the test before the list is indexed if the default space is missing.
        ASSERT_EQ(s.workspaceSpaces.size(), 1u);
        EXPECT_EQ(s.workspaceSpaces[0].name, "My workspace");
        EXPECT_EQ(s.activeSpaceID, WorkspaceSpace::defaultID());
        EXPECT_FALSE(s.memoryEnabled);
        EXPECT_TRUE(s.motionEffectsEnabled);
        EXPECT_TRUE(store->isTenantWorkActive());
        EXPECT_FALSE(s.didRestorePersistedState);
        EXPECT_EQ(store->effectiveIdentity(),
                  c.fixtures ? WorkspaceSeed::currentUser() : WorkspaceStore::unidentifiedAuthor());
        EXPECT_EQ(store->agentRuntimeState(),
                  FeatureState<AgentRuntimeStatus>::unavailable(AvailabilityReason::notLaunched));
        // No capabilities have been set on the store, so each feature reads as unavailable, even
        // where fixtures are allowed.
        for (const auto& [key, name] : enumNames(FeatureKey{}))
            EXPECT_FALSE(store->isAvailable(key)) << name;
    }
}

TEST_F(Construction, InitialSurfaceWinsOverTheRestore) {
    const auto first = makeStore();
    ASSERT_TRUE(first->persist().succeeded());
    // The save must have reached the shared repository before the second store is built, or there
    // would be nothing to restore.
    settle(*first);
    const auto store = makeStore(qaPolicy(), WorkspaceSurface::newMessage);
    EXPECT_TRUE(store->state().didRestorePersistedState);
    EXPECT_EQ(store->state().activeSurface, WorkspaceSurface::newMessage);
    // Construction starts nothing, not even after a restore: no job waits for the main thread.
    EXPECT_EQ(executor.pendingCount(), 0u);
}

}  // namespace
}  // namespace velnor::testing_workspace
