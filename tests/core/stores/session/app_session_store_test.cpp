/*
 * Drives the session store from sign-in to sign-out against a scripted repository, in-memory cache
 * storage and fake mounted workspaces. Applying an identity asks for a bootstrap; its answer is
 * routed to a chooser, a failure or an activation, and an activation ends in a mount or in the
 * cached copy. Requests run on workers and their answers wait for the manual executor, so a test
 * decides when they arrive by pumping it, and gates hold a request in flight. The fakes and the
 * sync and lifecycle callbacks write to one log, which is how the order of teardown and mounting
 * is checked.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <limits>

#include "core/platform/concurrency/manual_main_executor.h"
#include "core/stores/session/app_session_store.h"
#include "tests/core/stores/session/session_test_support.h"

namespace velnor {
namespace {

using testing::FakeMountedWorkspace;
using testing::Gate;
using testing::ScriptedWorkspaceRepository;
using testing::SwitchableKeyStore;
using Kind = AppRootState::Kind;
using Code = WorkspaceAccessError::Code;

TenantID<UserScope> userA() {
    return *TenantID<UserScope>::parse("11111111-1111-4111-8111-111111111111");
}
TenantID<UserScope> userB() {
    return *TenantID<UserScope>::parse("22222222-2222-4222-8222-222222222222");
}
// The number becomes the last digit of the ID, so it has to be a single digit: 10 would give a
// last group of 13 characters, which is no UUID. The name helper and the activation handler below
// know 1 to 4.
TenantID<WorkspaceScope> ws(int n) {
    return *TenantID<WorkspaceScope>::parse("aaaaaaaa-0000-4000-8000-00000000000" +
                                            std::to_string(n));
}
// Numbered like the workspaces but with another prefix, so workspace 3 goes with membership 3 and
// the two IDs can never be equal.
TenantID<MembershipScope> mid(int n) {
    return *TenantID<MembershipScope>::parse("bbbbbbbb-0000-4000-8000-00000000000" +
                                             std::to_string(n));
}

SignedInIdentity identityOf(const TenantID<UserScope>& user) {
    return {user.description(), "person@example.com", "Person", std::nullopt};
}

// An active owner by default, the plainest case for routing; tests change single fields from
// there. The version given here is the membership's, the one a switch command has to name, and not
// the workspace's, which stays 1.
WorkspaceMembership membership(int n, const TenantID<UserScope>& user = userA(),
                               std::int64_t version = 1) {
    WorkspaceMembership m;
    m.workspace = {ws(n), "W" + std::to_string(n), "w" + std::to_string(n), WorkspaceStatus::active,
                   1};
    m.membershipID = mid(n);
    m.userID = user;
    m.role = WorkspaceRole::owner;
    m.status = WorkspaceMembershipStatus::active;
    m.membershipVersion = version;
    return m;
}

// Leaves the active workspace unset. With one active membership the store then mounts that one by
// itself; with two it asks the user to choose.
WorkspaceBootstrap bootOf(std::vector<WorkspaceMembership> memberships) {
    WorkspaceBootstrap boot;
    boot.memberships = std::move(memberships);
    return boot;
}

// A well-formed answer in which the active workspace, the workspace and the membership agree.
// Tests for bad answers spoil one field of it, so a refusal can be traced to that field.
ActiveWorkspaceContext answerFor(const WorkspaceMembership& m) {
    ActiveWorkspaceContext context;
    context.requestID = "req_0123456789abcdef0123456789abcdef";
    context.workspace = m.workspace;
    context.membership = {m.membershipID, m.userID, m.role, m.status, m.membershipVersion};
    context.activeWorkspaceID = m.workspace.id;
    context.replayed = false;
    return context;
}

// The collaborators live in the fixture and not in the store, so a test can replace the store and
// find the same cache, purge markers and log, much as a new launch would. The counters and the
// list of built workspaces also run on across stores in one test.
class AppSessionStoreTest : public ::testing::Test {
  public:
    ManualMainExecutor executor;
    std::shared_ptr<ScriptedWorkspaceRepository> sharedRepository =
        std::make_shared<ScriptedWorkspaceRepository>();
    // An alias for shorter test code. It binds to the shared object declared just above, so that
    // member has to stay first.
    ScriptedWorkspaceRepository& repository = *sharedRepository;
    std::shared_ptr<SwitchableKeyStore> keys = std::make_shared<SwitchableKeyStore>();
    std::shared_ptr<InMemoryTenantCacheByteStore> bytes =
        std::make_shared<InMemoryTenantCacheByteStore>();
    std::shared_ptr<InMemoryUserDefaults> markers = std::make_shared<InMemoryUserDefaults>();
    std::unique_ptr<WorkspaceCacheFactory> cacheFactory =
        std::make_unique<WorkspaceCacheFactory>(keys, bytes, markers);
    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
    // In order of creation, and owning: a workspace that was torn down can still be inspected here
    // after the store has let go of it.
    std::vector<std::shared_ptr<FakeMountedWorkspace>> built;
    std::vector<MountContext> contexts;
    // Runs on every store built, after its defaults.
    std::function<void(FakeMountedWorkspace&)> configure = [](FakeMountedWorkspace&) {};
    int activations = 0;
    int deactivations = 0;
    std::optional<TenantContext> lastActivatedTenant;
    std::shared_ptr<AppSessionStore> store;
    // Members, not locals: a cancelled worker may still be leaving a gate when a test ends.
    Gate gate;
    Gate createGate;
    Gate activationGate;

    void SetUp() override { store = makeStore(); }
    // Released workers may still be inside the repository's gates: they end before the fixture.
    void TearDown() override {
        // The store's own reference goes before the join. The gates are declared after the store
        // and would otherwise be destroyed while a worker could still be waiting in one.
        store.reset();
        joinAbandonedWorkers();
    }

    // Both counters can be started at a chosen value, which is how the tests reach their upper
    // limits without millions of steps. Creating a store also carries out purges left pending
    // earlier, provided the key store is available.
    std::shared_ptr<AppSessionStore> makeStore(
        WorkspaceMountGeneration mountGeneration = WorkspaceMountGeneration::initial(),
        std::uint64_t requestGeneration = 0) {
        return AppSessionStore::create({
            .repository = sharedRepository,
            .cacheFactory = *cacheFactory,
            .executor = executor,
            .makeStore =
                [this](const MountContext& context) {
                    contexts.push_back(context);
                    auto fake =
                        std::make_shared<FakeMountedWorkspace>(nameOf(context.workspaceID), log);
                    // Recorded at build time from the cache as it is then, so a test can tell
                    // later whether a mount found a sealed copy.
                    fake->restored = hasCache(context.userID, context.workspaceID);
                    // Runs last, so a test can override the defaults, and before the store sees
                    // the fake, so a condition set here can already stop the mount.
                    configure(*fake);
                    built.push_back(fake);
                    return fake;
                },
            .syncActivator =
                [this](const TenantContext& tenant, MountedWorkspace& mounted) {
                    ++activations;
                    // Kept so tests can check that syncs start for the same tenant the store
                    // reports as active.
                    lastActivatedTenant = tenant;
                    log->push_back("activateSyncs:" +
                                   static_cast<FakeMountedWorkspace&>(mounted).name());
                },
            .syncDeactivator =
                [this](MountedWorkspace& mounted) {
                    ++deactivations;
                    log->push_back("deactivateSyncs:" +
                                   static_cast<FakeMountedWorkspace&>(mounted).name());
                },
            .lifecycleObserver =
                [this](TenantMountLifecycleEvent event) {
                    // Indexed by the enum's numeric value, so the names have to follow the order
                    // in which the lifecycle events are declared.
                    static const char* names[] = {"didTearDownOldStore", "didReleaseOldStore",
                                                  "willActivateNewTenant", "didMountNewStore"};
                    log->push_back(names[static_cast<int>(event)]);
                },
            .initialMountGeneration = mountGeneration,
            .initialRequestGeneration = requestGeneration,
        });
    }

    // Turns an ID back into the short name used in the log. Workspaces outside 1 to 4 show up as
    // "?" instead of failing.
    static std::string nameOf(const TenantID<WorkspaceScope>& id) {
        for (int n = 1; n <= 4; ++n)
            if (id == ws(n))
                return "W" + std::to_string(n);
        return "?";
    }

    // The key store is switched on just for building the repository and then put back as it was.
    // That way the path can be asked for while a test has the key store locked, without changing
    // what the session store finds afterwards.
    TenantCachePath statePath(const TenantID<UserScope>& user, const TenantID<WorkspaceScope>& w) {
        const bool wasAvailable = keys->available;
        keys->available = true;
        auto repo = cacheFactory->makeRepository(user, w);
        keys->available = wasAvailable;
        return repo->statePath();
    }
    bool hasCache(const TenantID<UserScope>& user, const TenantID<WorkspaceScope>& w) {
        return bytes->exists(statePath(user, w));
    }
    // Writes a few bytes straight to the place where the sealed state would be. They are not a
    // sealed state, but hasCache looks only at whether something is there.
    void seedCache(const TenantID<UserScope>& user, const TenantID<WorkspaceScope>& w) {
        const Bytes sealed{1, 2, 3};
        bytes->write(sealed, statePath(user, w));
    }

    // Sets the normal answers for bootstrap and activation, replacing whatever a test had scripted
    // before. Activation does not consult the list passed in: it answers for workspaces 1 to 4,
    // for user A, and repeats the membership version it was asked with, or 1 if there was none.
    void serve(std::vector<WorkspaceMembership> memberships) {
        repository.setBootstrap(
            [boot = bootOf(std::move(memberships))](std::stop_token) { return boot; });
        repository.setActivate([](const TenantID<WorkspaceScope>& id,
                                  std::optional<std::int64_t> version, std::stop_token) {
            for (int n = 1; n <= 4; ++n) {
                if (id == ws(n))
                    return answerFor(membership(n, userA(), version.value_or(1)));
            }
            throw WorkspaceAccessError(Code::workspaceUnavailable);
        });
    }

    // Pumps the executor until the store's state has the given kind. The kind alone says nothing
    // about which workspace is meant, so where the old and the new state are both workspaceReady a
    // test has to wait for something else.
    bool waitFor(Kind kind, const std::shared_ptr<AppSessionStore>& s = nullptr) {
        const auto& target = s ? s : store;
        return executor.runUntil([&] { return target->state().kind == kind; });
    }

    void signInAndMount(int workspace = 1) {
        serve({membership(1), membership(2)});
        auto boot = bootOf({membership(1), membership(2)});
        // Two memberships alone would lead to the chooser. Naming the active workspace in the
        // answer makes the store open that one directly.
        boot.activeWorkspaceID = ws(workspace);
        repository.setBootstrap([boot](std::stop_token) { return boot; });
        store->apply(identityOf(userA()), 1);
        ASSERT_TRUE(waitFor(Kind::workspaceReady));
    }
};

// The full path for the simplest account: one bootstrap, one activation, one mount. The observer
// records each state, so a skipped or repeated step would show in the list. The 7 passed with the
// identity comes back as the last field of the tenant context.
TEST_F(AppSessionStoreTest, SignInWithOneWorkspaceMountsItAndStartsItsSyncs) {
    serve({membership(1)});
    std::vector<Kind> states;
    auto token =
        store->observe({AppSessionAspect::state}, [&] { states.push_back(store->state().kind); });

    store->apply(identityOf(userA()), 7);
    ASSERT_TRUE(waitFor(Kind::workspaceReady));

    EXPECT_EQ(states, (std::vector<Kind>{Kind::resolvingWorkspaceAccess, Kind::activatingWorkspace,
                                         Kind::workspaceReady}));
    EXPECT_EQ(store->workspaceMountGeneration().rawValue, 1u);
    ASSERT_TRUE(store->activeTenant());
    EXPECT_EQ(*store->activeTenant(),
              TenantContext(userA(), ws(1), mid(1), WorkspaceRole::owner, 1, 7));
    EXPECT_EQ(activations, 1);
    // The activator is handed the same tenant that the store publishes, not one put together
    // separately.
    EXPECT_EQ(lastActivatedTenant, store->activeTenant());
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0]->identity, identityOf(userA()));
    EXPECT_EQ(built[0]->presentation, (SecondaryNavigationTenant{ws(1), 1}));
    EXPECT_EQ(contexts[0].mode, WorkspaceTenantNavigationMode::online);
    // The first mount after launch does not jump to the agent directory.
    EXPECT_EQ(std::count(log->begin(), log->end(), "W1:showAgentDirectory"), 0);

    // The same identity and session generation again changes nothing.
    store->apply(identityOf(userA()), 7);
    EXPECT_EQ(store->state().kind, Kind::workspaceReady);
    // A repeated identity would otherwise tear the mount down and ask for a new bootstrap; the
    // count of one shows that it did not.
    EXPECT_EQ(repository.bootstrapCalls.load(), 1);
}

TEST_F(AppSessionStoreTest, SwitchingTearsTheOldMountDownInOrderBeforeMountingTheNew) {
    signInAndMount(1);
    log->clear();
    // Taken before the switch, so it belongs to generation 1. It is valid for the command below
    // and stale once the second mount has made the generation 2.
    const auto fence = store->tenantNavigationSnapshot()->fence;

    EXPECT_EQ(store->switchWorkspace(ws(2), 1, fence), WorkspaceMountCommandResult::accepted());
    ASSERT_TRUE(waitFor(Kind::workspaceReady));

    // The order matters. The old workspace writes its state before its work is torn down, its
    // syncs stop before it is released, and the new tenant is touched only after that, so the two
    // are never active together. Syncs for the new one start after it has its identity and
    // presentation. Unlike the first mount, a switch also opens the agent directory.
    EXPECT_EQ(*log, (std::vector<std::string>{
                        "W1:invalidatePresentation", "W1:flush", "W1:tearDownTenantWork",
                        "deactivateSyncs:W1", "didTearDownOldStore", "didReleaseOldStore",
                        "willActivateNewTenant", "W2:signIn", "W2:mountPresentation:2",
                        "W2:showAgentDirectory", "activateSyncs:W2", "didMountNewStore"}));
    EXPECT_FALSE(built[0]->tenantWorkActive);
    EXPECT_EQ(store->activeTenant()->workspaceID, ws(2));
    EXPECT_EQ(store->workspaceMountGeneration().rawValue, 2u);
    // The fence of the first mount is stale now.
    EXPECT_EQ(store->switchWorkspace(ws(1), 1, fence),
              WorkspaceMountCommandResult::rejected(WorkspaceMountCommandRejection::staleMount));
}

// Each row breaks one condition and leaves the others intact, so the reason returned can come from
// that condition alone.
TEST_F(AppSessionStoreTest, FencedCommandsAreRefusedWithTheirReason) {
    using R = WorkspaceMountCommandRejection;
    signInAndMount(1);
    const auto fence = store->tenantNavigationSnapshot()->fence;
    auto stale = fence;
    // Generation 0 is the value from before any mount; the workspace mounted here has generation
    // 1.
    stale.generation = WorkspaceMountGeneration{0};
    struct Case {
        const char* name;
        TenantID<WorkspaceScope> target;
        std::int64_t expected;
        WorkspaceMountFence fence;
        R reason;
    };
    const Case cases[] = {
        {"older generation", ws(2), 1, stale, R::staleMount},
        {"mounted workspace", ws(1), 1, fence, R::currentWorkspace},
        {"not offered", ws(3), 1, fence, R::unavailable},
        {"outdated version", ws(2), 5, fence, R::membershipChanged},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store->switchWorkspace(c.target, c.expected, c.fence),
                  WorkspaceMountCommandResult::rejected(c.reason))
            << c.name;
    }
    EXPECT_EQ(store->state().kind, Kind::workspaceReady);
    // The single activation is the one from sign-in: a refused command is answered on the spot and
    // sends no request.
    EXPECT_EQ(repository.activateCalls.load(), 1);
}

// When activation fails because the backend cannot be reached, a sealed copy is enough to mount
// from. That mount uses up a generation like any other, but its mode is offlineCached and the sync
// activator is not called.
TEST_F(AppSessionStoreTest, UnreachableBackendMountsTheCachedCopyWithoutSyncs) {
    seedCache(userA(), ws(1));
    serve({membership(1)});
    repository.setActivate([](const auto&, auto, std::stop_token) -> ActiveWorkspaceContext {
        throw WorkspaceAccessError(Code::offline);
    });

    store->apply(identityOf(userA()), 1);
    ASSERT_TRUE(waitFor(Kind::offlineCachedWorkspace));

    EXPECT_EQ(store->state(), AppRootState::offlineCachedWorkspace(ws(1)));
    EXPECT_EQ(activations, 0);
    EXPECT_EQ(store->workspaceMountGeneration().rawValue, 1u);
    EXPECT_EQ(contexts[0].mode, WorkspaceTenantNavigationMode::offlineCached);
    const auto snapshot = store->tenantNavigationSnapshot();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->mode, WorkspaceTenantNavigationMode::offlineCached);
    // Workspace 2 is not among the memberships served here either, yet the reason given is
    // offline: the mode is checked before the target.
    EXPECT_EQ(store->switchWorkspace(ws(2), 1, snapshot->fence),
              WorkspaceMountCommandResult::rejected(WorkspaceMountCommandRejection::offline));

    // Resumption after a suspension keeps the offline mount and starts nothing.
    store->suspendForClientPolicy();
    store->resumeAfterClientPolicy();
    EXPECT_EQ(store->state(), AppRootState::offlineCachedWorkspace(ws(1)));
    EXPECT_EQ(repository.bootstrapCalls.load(), 1);
}

// The same failure without a sealed copy. The user gets the neutral text for the error, and the
// generation stays at 0 because it counts mounts and not attempts.
TEST_F(AppSessionStoreTest, UnreachableBackendWithoutACachedCopyIsARetryableFailure) {
    serve({membership(1)});
    repository.setActivate([](const auto&, auto, std::stop_token) -> ActiveWorkspaceContext {
        throw WorkspaceAccessError(Code::offline);
    });
    store->apply(identityOf(userA()), 1);
    ASSERT_TRUE(waitFor(Kind::retryableFailure));
    EXPECT_EQ(store->state().message, WorkspaceAccessError::neutralMessage(Code::offline));
    EXPECT_FALSE(store->activeWorkspaceStore());
    EXPECT_EQ(store->workspaceMountGeneration().rawValue, 0u);
}

// A suspension is not a teardown. The sync loops stop and the deactivator runs, but nothing is
// flushed or discarded and the workspace stays mounted, so resuming needs no more than the
// activator.
TEST_F(AppSessionStoreTest, ClientPolicySuspensionStopsSyncsAndResumptionRestartsThem) {
    signInAndMount(1);
    log->clear();

    store->suspendForClientPolicy();
    EXPECT_EQ(*log, (std::vector<std::string>{"W1:stopChannelSync", "W1:stopChannelMessageSync",
                                              "W1:stopBoardSync", "W1:stopUserStateSync",
                                              "W1:stopAgentUsageSync", "deactivateSyncs:W1"}));
    EXPECT_EQ(store->state().kind, Kind::workspaceReady);
    EXPECT_TRUE(store->isClientPolicySuspended());

    // Identity changes wait for the resumption; only the last one counts.
    store->apply(std::nullopt, 2);
    // The last identity is the one already mounted, with the same session generation. Had the
    // sign-out before it been carried out as well, resuming would have ended the mount.
    store->apply(identityOf(userA()), 1);
    EXPECT_EQ(store->state().kind, Kind::workspaceReady);
    EXPECT_FALSE(store->handleDeepLink("velnor://workspace/open?id=" + ws(2).description()));

    log->clear();
    store->resumeAfterClientPolicy();
    EXPECT_EQ(*log, (std::vector<std::string>{"activateSyncs:W1"}));
    EXPECT_EQ(activations, 2);
    EXPECT_EQ(lastActivatedTenant, store->activeTenant());

    // Sign-out while suspended does not call the deactivator a second time.
    store->suspendForClientPolicy();
    // The suspension has already called the deactivator, and the count is noted afterwards.
    // Signing out then ends the mount, but not the suspension, which only a resume lifts.
    const int before = deactivations;
    store->signOut();
    EXPECT_EQ(deactivations, before);
    EXPECT_EQ(store->state().kind, Kind::signedOut);
    EXPECT_TRUE(store->isClientPolicySuspended());
}

// Suspending cancels the create in flight, which clears the mutating flag. Resuming then does not
// simply restart the syncs: it gives up the mount and asks for a new bootstrap, which brings the
// store up to date with what the server holds.
TEST_F(AppSessionStoreTest, SuspensionDuringACreateReBootstrapsOnResumption) {
    signInAndMount(1);
    repository.setCreate([&](const auto&, const auto&, std::stop_token stop) {
        // The gate is not released in this test. The worker leaves it through the stop request, so
        // the empty context below is never returned.
        gate.wait(stop);
        return ActiveWorkspaceContext{};
    });
    store->createWorkspace({"New", std::nullopt}, "KEY");
    ASSERT_TRUE(gate.awaitWaiter());
    store->suspendForClientPolicy();
    EXPECT_FALSE(store->isMutatingWorkspace());
    store->resumeAfterClientPolicy();
    EXPECT_FALSE(store->activeWorkspaceStore());
    EXPECT_EQ(store->state().kind, Kind::resolvingWorkspaceAccess);
    ASSERT_TRUE(waitFor(Kind::workspaceReady));
    EXPECT_EQ(repository.bootstrapCalls.load(), 2);
}

// While suspended the state goes on saying activatingWorkspace, although the request has been
// cancelled. Nothing moves until the store is resumed, and the route then starts again from a
// bootstrap.
TEST_F(AppSessionStoreTest, SuspensionDuringActivationCancelsItAndResumptionStartsOver) {
    serve({membership(1)});
    repository.setActivate([&](const auto&, auto, std::stop_token stop) {
        gate.wait(stop);
        return answerFor(membership(1));
    });
    store->apply(identityOf(userA()), 1);
    ASSERT_TRUE(waitFor(Kind::activatingWorkspace));
    ASSERT_TRUE(gate.awaitWaiter());
    store->suspendForClientPolicy();
    EXPECT_EQ(store->state(), AppRootState::activatingWorkspace(ws(1)));

    // Revoked access while suspended shows itself and waits: no bootstrap starts.
    store->handleAccessRevoked(ws(1));
    executor.runUntilIdle();
    EXPECT_EQ(store->state(), AppRootState::accessUnavailable(Code::accessRevoked));
    EXPECT_EQ(repository.bootstrapCalls.load(), 1);

    // Opened before resuming, because the activation that follows the second bootstrap goes
    // through the same handler and would otherwise stop at the gate.
    gate.release();
    store->resumeAfterClientPolicy();
    EXPECT_EQ(store->state().kind, Kind::resolvingWorkspaceAccess);
    ASSERT_TRUE(waitFor(Kind::workspaceReady));
    EXPECT_EQ(repository.bootstrapCalls.load(), 2);
}

TEST_F(AppSessionStoreTest, ExplicitSignOutDeletesTheUsersCachedWorkspaces) {
    signInAndMount(1);
    seedCache(userA(), ws(1));
    // Workspace 2 was never mounted in this test. Its cache has to go as well, so the purge covers
    // the user's workspaces and not just the open one.
    seedCache(userA(), ws(2));
    log->clear();
    store->signOut();
    // Nothing is flushed into a cache that is deleted right after.
    EXPECT_EQ(std::count(log->begin(), log->end(), "W1:discard"), 1);
    EXPECT_EQ(std::count(log->begin(), log->end(), "W1:flush"), 0);
    EXPECT_EQ(store->state().kind, Kind::signedOut);
    EXPECT_FALSE(store->activeWorkspaceStore());
    EXPECT_FALSE(store->bootstrap());
    EXPECT_FALSE(hasCache(userA(), ws(1)));
    EXPECT_FALSE(hasCache(userA(), ws(2)));
}

// The backend or the sign-in layer losing the session is not the user leaving: the sealed cache,
// with its unsynced messages, stays for the same account's next sign-in.
TEST_F(AppSessionStoreTest, LosingTheSessionKeepsTheSealedCache) {
    struct Case {
        const char* name;
        std::function<void(AppSessionStoreTest&)> act;
    };
    // Four ways to lose the session, each starting from a mounted workspace 1 with a sealed cache:
    // during a bootstrap, an activation and a create, and by word of the sign-in layer.
    const Case cases[] = {
        {"bootstrap unauthenticated",
         [](AppSessionStoreTest& t) {
             t.repository.setBootstrap([](std::stop_token) -> WorkspaceBootstrap {
                 throw WorkspaceAccessError(Code::unauthenticated);
             });
             t.store->retry();
         }},
        {"activation unauthenticated",
         [](AppSessionStoreTest& t) {
             t.repository.setActivate(
                 [](const auto&, auto, std::stop_token) -> ActiveWorkspaceContext {
                     throw WorkspaceAccessError(Code::unauthenticated);
                 });
             t.store->submit(WorkspaceRoute::openWorkspace(ws(2)));
         }},
        {"create unauthenticated",
         [](AppSessionStoreTest& t) {
             t.repository.setCreate(
                 [](const auto&, const auto&, std::stop_token) -> ActiveWorkspaceContext {
                     throw WorkspaceAccessError(Code::unauthenticated);
                 });
             t.store->createWorkspace({"New", std::nullopt}, "KEY");
         }},
        {"sign-in layer reports no identity",
         [](AppSessionStoreTest& t) { t.store->apply(std::nullopt, 2); }},
    };
    // The sign-in after the loop uses the handlers that the last case left behind. A case that
    // makes bootstrap or activation fail must therefore not be moved to the end of the table.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store = makeStore();
        signInAndMount(1);
        seedCache(userA(), ws(1));
        // The log is shared by the stores of all rounds, so it is cleared for the flush count
        // below to cover this round alone.
        log->clear();
        c.act(*this);
        ASSERT_TRUE(waitFor(Kind::signedOut));
        EXPECT_FALSE(store->activeWorkspaceStore());
        EXPECT_TRUE(hasCache(userA(), ws(1)));
        // The mounted workspace's newest state is written, not dropped.
        EXPECT_EQ(std::count(log->begin(), log->end(), "W1:flush"), 1);
    }
    // The same account signing in again finds its cached workspace.
    store->apply(identityOf(userA()), 3);
    ASSERT_TRUE(waitFor(Kind::workspaceReady));
    // The fake notes at build time whether a sealed copy exists, so this shows that the cache
    // survived until the new mount.
    EXPECT_TRUE(built.back()->restored);
}

// Losing the session leaves the cache for the same account, but a different account must not find
// it. Both routes are covered: with a signed-out spell in between, and directly from one account
// to the other.
TEST_F(AppSessionStoreTest, AnotherAccountSigningInDeletesThePreviousAccountsCache) {
    signInAndMount(1);
    seedCache(userA(), ws(1));
    store->apply(std::nullopt, 2);  // session lost: cache kept
    ASSERT_TRUE(hasCache(userA(), ws(1)));

    store->apply(identityOf(userB()), 3);
    // Checked without pumping the executor: the purge is part of applying the new identity and
    // does not wait for that account's bootstrap.
    EXPECT_FALSE(hasCache(userA(), ws(1)));

    // Straight from A's mount to B: A's store drops what it had not written.
    store = makeStore();
    signInAndMount(1);
    seedCache(userA(), ws(1));
    log->clear();
    store->apply(identityOf(userB()), 4);
    // The mounted workspace discards its unsaved state, since a flush would write into a cache
    // that is about to be deleted.
    EXPECT_EQ(std::count(log->begin(), log->end(), "W1:discard"), 1);
    EXPECT_FALSE(hasCache(userA(), ws(1)));
}

// Revoked access removes the local copy. A workspace that is unavailable or not active leaves it
// in place, as the user may get back in. In each case nothing is mounted, and the state carries
// the code that caused it.
TEST_F(AppSessionStoreTest, ActivationFailuresPurgeTheCacheOnlyWhenAccessIsRevoked) {
    const struct {
        Code code;
        bool cacheKept;
    } cases[] = {
        {Code::accessRevoked, false},
        {Code::workspaceUnavailable, true},
        {Code::workspaceNotActive, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(WorkspaceAccessError::caseName(c.code)));
        store = makeStore();
        seedCache(userA(), ws(1));
        serve({membership(1)});
        repository.setActivate(
            [code = c.code](const auto&, auto, std::stop_token) -> ActiveWorkspaceContext {
                throw WorkspaceAccessError(code);
            });
        store->apply(identityOf(userA()), 1);
        ASSERT_TRUE(waitFor(Kind::accessUnavailable));
        EXPECT_EQ(store->state(), AppRootState::accessUnavailable(c.code));
        EXPECT_FALSE(store->activeWorkspaceStore());
        EXPECT_EQ(hasCache(userA(), ws(1)), c.cacheKept);
        // Ends the round signed out and without a cache, so the next one starts from its own
        // seeding.
        store->signOut();
    }
}

// Tearing the mount down for a link to the workspace already open would cancel its work in
// flight for nothing: the mount stays, online or from the cache.
TEST_F(AppSessionStoreTest, ALinkToTheMountedWorkspaceLeavesItMounted) {
    signInAndMount(1);
    const auto mounted = store->activeWorkspaceStore();
    // A create is held at the gate as a witness: tearing the mount down would cancel it, and its
    // answer could then not arrive further down.
    repository.setCreate([&](const auto&, const auto&, std::stop_token stop) {
        createGate.wait(stop);
        return answerFor(membership(3));
    });
    store->createWorkspace({"W3", std::nullopt}, "KEY");
    ASSERT_TRUE(createGate.awaitWaiter());
    log->clear();

    EXPECT_TRUE(store->handleDeepLink("velnor://workspace/open?id=" + ws(1).description()));
    executor.runUntilIdle();
    EXPECT_EQ(store->state(), AppRootState::workspaceReady());
    EXPECT_EQ(store->activeWorkspaceStore(), mounted);
    EXPECT_TRUE(built[0]->tenantWorkActive);
    EXPECT_TRUE(log->empty()) << "nothing is torn down or activated again";
    EXPECT_FALSE(store->pendingRoute());
    EXPECT_EQ(store->workspaceMountGeneration().rawValue, 1u);
    EXPECT_EQ(repository.activateCalls.load(), 1);
    // The create in flight was not cancelled: its answer still arrives and mounts W3.
    EXPECT_TRUE(store->isMutatingWorkspace());
    createGate.release();
    // Waiting for the tenant and not for the state's kind, which has been workspaceReady all
    // along.
    ASSERT_TRUE(executor.runUntil(
        [&] { return store->activeTenant() && store->activeTenant()->workspaceID == ws(3); }));

    // A link to another workspace tears the mount down and activates that one.
    EXPECT_TRUE(store->handleDeepLink("velnor://workspace/open?id=" + ws(2).description()));
    EXPECT_EQ(store->state(), AppRootState::activatingWorkspace(ws(2)));
    ASSERT_TRUE(waitFor(Kind::workspaceReady));
    EXPECT_EQ(store->activeTenant()->workspaceID, ws(2));
    EXPECT_FALSE(built[0]->tenantWorkActive);
    // A link that does not name a workspace to open is reported as not handled, so that something
    // else can take it.
    EXPECT_FALSE(store->handleDeepLink("velnor://auth/callback?code=x"));

    // The cached copy, mounted offline, stays mounted too.
    seedCache(userA(), ws(2));
    repository.setActivate([](const auto&, auto, std::stop_token) -> ActiveWorkspaceContext {
        throw WorkspaceAccessError(Code::backendUnavailable);
    });
    // Choosing the mounted workspace explicitly, unlike following a link to it, activates it
    // again. With the backend now failing, that ends on the cached copy seeded above.
    EXPECT_TRUE(store->selectWorkspace(ws(2)).isAccepted());
    ASSERT_TRUE(waitFor(Kind::offlineCachedWorkspace));
    const auto offline = store->activeWorkspaceStore();
    const auto generation = store->workspaceMountGeneration();
    log->clear();
    EXPECT_TRUE(store->handleDeepLink("velnor://workspace/open?id=" + ws(2).description()));
    executor.runUntilIdle();
    EXPECT_EQ(store->state(), AppRootState::offlineCachedWorkspace(ws(2)));
    EXPECT_EQ(store->activeWorkspaceStore(), offline);
    EXPECT_EQ(store->workspaceMountGeneration(), generation);
    EXPECT_TRUE(log->empty());
}

TEST_F(AppSessionStoreTest, ALinkReceivedSignedOutIsHonouredAtTheFirstRouting) {
    // Two memberships and no active workspace would normally lead to the chooser. The stored link
    // makes the choice instead, and it is used up by doing so.
    serve({membership(1), membership(2)});
    store->apply(std::nullopt, 0);
    EXPECT_TRUE(store->handleDeepLink("velnor://workspace/open?id=" + ws(2).description()));
    EXPECT_EQ(store->pendingRoute(), WorkspaceRoute::openWorkspace(ws(2)));
    store->apply(identityOf(userA()), 1);
    ASSERT_TRUE(waitFor(Kind::workspaceReady));
    EXPECT_EQ(store->activeTenant()->workspaceID, ws(2));
    EXPECT_FALSE(store->pendingRoute());
}

// The chooser already holds the list from the last bootstrap, so the link can be checked against
// it and the activation starts inside the call, before the executor runs.
TEST_F(AppSessionStoreTest, ALinkWhileChoosingIsRoutedFromTheAnswerAlreadyHeld) {
    serve({membership(1), membership(2)});
    store->apply(identityOf(userA()), 1);
    ASSERT_TRUE(waitFor(Kind::selectingWorkspace));
    EXPECT_TRUE(store->handleDeepLink("velnor://workspace/open?id=" + ws(2).description()));
    EXPECT_EQ(store->state(), AppRootState::activatingWorkspace(ws(2)));
    ASSERT_TRUE(waitFor(Kind::workspaceReady));
    EXPECT_EQ(store->activeTenant()->workspaceID, ws(2));
    EXPECT_EQ(repository.bootstrapCalls.load(), 1) << "no new bootstrap is asked for";

    // With no workspace to open, a link to one the user does not belong to is refused.
    store->signOut();
    serve({});
    store->apply(identityOf(userA()), 2);
    // An account with no memberships is also a state with an answer in hand. The link is refused
    // at once, and it is dropped, so it cannot come back at the next bootstrap.
    ASSERT_TRUE(waitFor(Kind::noWorkspace));
    EXPECT_TRUE(store->handleDeepLink("velnor://workspace/open?id=" + ws(3).description()));
    EXPECT_EQ(store->state(),
              AppRootState::accessUnavailable(WorkspaceAccessError::Code::workspaceUnavailable));
    EXPECT_FALSE(store->pendingRoute());
}

// With the key store locked, the sign-out cannot finish its purge. It leaves a marker in the user
// defaults and the sealed files stay. The next store created with the key store available deletes
// them and clears the marker before any identity is applied.
TEST_F(AppSessionStoreTest, PurgesLeftPendingByAnEarlierRunAreDoneAtLaunchBeforeTheFirstMount) {
    signInAndMount(1);
    seedCache(userA(), ws(1));
    keys->available = false;  // the keychain is locked at sign-out
    store->signOut();
    ASSERT_TRUE(markers->value(WorkspaceCacheFactory::purgePendingKey));
    ASSERT_TRUE(hasCache(userA(), ws(1)));

    // Next launch, with the keychain back.
    keys->available = true;
    store.reset();
    store = makeStore();
    EXPECT_FALSE(hasCache(userA(), ws(1)));
    EXPECT_FALSE(markers->value(WorkspaceCacheFactory::purgePendingKey));
}

// Mount generations must not repeat, or a fence from an old mount could match a new one. At the
// largest value the store therefore refuses to mount and leaves the counter alone instead of
// wrapping to 0.
TEST_F(AppSessionStoreTest, AMountAtTheLastGenerationIsRefusedAndTheCounterKept) {
    const auto last = WorkspaceMountGeneration{std::numeric_limits<std::uint64_t>::max()};
    store = makeStore(last);
    serve({membership(1)});
    store->apply(identityOf(userA()), 1);
    ASSERT_TRUE(waitFor(Kind::retryableFailure));
    EXPECT_EQ(store->state().message, session_messages::mountGenerationExhausted);
    EXPECT_EQ(store->workspaceMountGeneration(), last);
    EXPECT_FALSE(store->activeWorkspaceStore());
    EXPECT_FALSE(store->activeTenant());
    EXPECT_EQ(activations, 0);

    // One below the last still mounts, reaching the last value.
    store = makeStore(WorkspaceMountGeneration{last.rawValue - 1});
    store->apply(identityOf(userA()), 1);
    ASSERT_TRUE(waitFor(Kind::workspaceReady, store));
    EXPECT_EQ(store->workspaceMountGeneration(), last);
}

// The request counter, unlike the mount counter, may wrap: the largest value plus one is 0 in
// unsigned arithmetic. The answers to requests started after the wrap are still accepted, so the
// sign-in goes through to a mount.
TEST_F(AppSessionStoreTest, TheRequestGenerationWrapsAndStillFencesResults) {
    store =
        makeStore(WorkspaceMountGeneration::initial(), std::numeric_limits<std::uint64_t>::max());
    serve({membership(1)});
    store->apply(identityOf(userA()), 1);
    EXPECT_EQ(store->generation(), 0u);
    ASSERT_TRUE(waitFor(Kind::workspaceReady));
}

// A recovery condition counts at two moments. Found while mounting, it refuses the workspace;
// reported later by the mounted one, it ends that mount and shows the matching message.
TEST_F(AppSessionStoreTest, AStoreBlockedByRecoveryIsNotMountedAndALaterBlockEndsTheMount) {
    configure = [](FakeMountedWorkspace& s) {
        s.condition = WorkspaceRecoveryCondition::newerVersionRequired;
    };
    serve({membership(1)});
    store->apply(identityOf(userA()), 1);
    ASSERT_TRUE(waitFor(Kind::retryableFailure));
    EXPECT_EQ(store->state().message, session_messages::newerVersionRequired);
    EXPECT_FALSE(store->activeWorkspaceStore());

    // Back to a workspace without a condition, so the retry can build a second one. The refused
    // one stays at the front of the list for the check below.
    configure = [](FakeMountedWorkspace&) {};
    store->retry();
    ASSERT_TRUE(waitFor(Kind::workspaceReady));
    auto mounted = built.back();
    // A store that is no longer mounted is ignored.
    built.front()->recoveryBlockHandler(WorkspaceRecoveryCondition::recoveryRequired);
    EXPECT_EQ(store->state().kind, Kind::workspaceReady);

    // Called directly on the fake; the state changes within the call and the workspace's work is
    // torn down with it.
    mounted->recoveryBlockHandler(WorkspaceRecoveryCondition::recoveryRequired);
    EXPECT_EQ(store->state(), AppRootState::retryableFailure(session_messages::recoveryRequired));
    EXPECT_FALSE(store->activeWorkspaceStore());
    EXPECT_FALSE(mounted->tenantWorkActive);
}

// A conflict means that the membership list was out of date, so the store asks for a second
// bootstrap. One membership would normally be mounted automatically, but after a conflict the
// chooser is shown instead, which avoids running into the same conflict over and over.
TEST_F(AppSessionStoreTest, AVersionConflictAsksTheUserToChooseEvenFromOneWorkspace) {
    serve({membership(1)});
    repository.setActivate([](const auto&, auto, std::stop_token) -> ActiveWorkspaceContext {
        throw WorkspaceAccessError(Code::versionConflict);
    });
    store->apply(identityOf(userA()), 1);
    ASSERT_TRUE(waitFor(Kind::selectingWorkspace));
    EXPECT_EQ(store->state().workspaces, std::vector<WorkspaceSummary>{membership(1).workspace});
    EXPECT_EQ(repository.bootstrapCalls.load(), 2);
}

// Once a bootstrap asks for an explicit choice, every bootstrap started before one completes asks
// for it too, whatever its caller wanted; afterwards automatic routing is back.
TEST_F(AppSessionStoreTest, ExplicitSelectionHoldsUntilABootstrapCompletes) {
    const auto boot = bootOf({membership(1)});
    repository.setBootstrap([this, boot](std::stop_token stop) {
        // Holds the second call only; the first and third pass straight through. The count is read
        // inside the handler, so the test waits for the second worker to reach the gate before it
        // lets a third call begin.
        if (repository.bootstrapCalls.load() == 2)
            gate.wait(stop);
        return boot;
    });
    repository.setActivate([](const auto&, auto, std::stop_token) -> ActiveWorkspaceContext {
        throw WorkspaceAccessError(Code::versionConflict);
    });
    store->apply(identityOf(userA()), 1);
    // The conflict's bootstrap is still out when a retry starts an automatic one.
    ASSERT_TRUE(executor.runUntil([&] { return repository.bootstrapCalls.load() == 2; }));
    ASSERT_TRUE(gate.awaitWaiter());
    // Activation would succeed from here on. If the retry were routed automatically it would mount
    // the workspace, so seeing the chooser shows that the wish for an explicit choice was kept.
    repository.setActivate([](const auto&, auto, std::stop_token) -> ActiveWorkspaceContext {
        return answerFor(membership(1));
    });
    store->retry();
    ASSERT_TRUE(waitFor(Kind::selectingWorkspace));
    EXPECT_EQ(store->state().workspaces, std::vector<WorkspaceSummary>{membership(1).workspace});
    EXPECT_EQ(repository.bootstrapCalls.load(), 3);
    EXPECT_EQ(repository.activateCalls.load(), 1);

    // The third bootstrap has completed and used up the explicit choice, so this one mounts the
    // single workspace by itself.
    store->retry();
    ASSERT_TRUE(waitFor(Kind::workspaceReady));
    EXPECT_EQ(store->activeTenant()->workspaceID, ws(1));
}

// A newer link replaces the one waiting for the bootstrap's answer.
TEST_F(AppSessionStoreTest, OfTwoLinksWhileResolvingOnlyTheSecondIsHonoured) {
    serve({membership(1), membership(2), membership(3)});
    const auto boot = bootOf({membership(1), membership(2), membership(3)});
    // Replaces the bootstrap that serve has just set with one that waits, so both links arrive
    // while the answer is still out.
    repository.setBootstrap([this, boot](std::stop_token stop) {
        gate.wait(stop);
        return boot;
    });
    store->apply(identityOf(userA()), 1);
    ASSERT_TRUE(gate.awaitWaiter());
    EXPECT_TRUE(store->handleDeepLink("velnor://workspace/open?id=" + ws(2).description()));
    EXPECT_TRUE(store->handleDeepLink("velnor://workspace/open?id=" + ws(3).description()));
    EXPECT_EQ(store->pendingRoute(), WorkspaceRoute::openWorkspace(ws(3)));
    gate.release();
    ASSERT_TRUE(waitFor(Kind::workspaceReady));
    EXPECT_EQ(store->activeTenant()->workspaceID, ws(3));
    // One activation in total: workspace 2 was never asked for, not even as a request cancelled
    // later.
    EXPECT_EQ(repository.activateCalls.load(), 1);
    EXPECT_FALSE(store->pendingRoute());
}

// The gate opens only after the sign-out, so whatever the worker still delivers comes too late. It
// must neither mount anything nor leave a bootstrap behind in a signed-out store.
TEST_F(AppSessionStoreTest, AnAnswerArrivingAfterSignOutIsDropped) {
    repository.setBootstrap([&](std::stop_token stop) {
        gate.wait(stop);
        return bootOf({membership(1)});
    });
    store->apply(identityOf(userA()), 1);
    ASSERT_TRUE(gate.awaitWaiter());
    store->signOut();
    gate.release();
    executor.runUntilIdle();
    EXPECT_EQ(store->state().kind, Kind::signedOut);
    EXPECT_FALSE(store->bootstrap());
}

// The answer to a create already says that the new workspace is active, so the store mounts it
// without an activation request. It also adds the membership to the bootstrap it holds, which
// keeps the list of workspaces to switch to complete.
TEST_F(AppSessionStoreTest, CreatingAWorkspaceMountsItFromTheAnswer) {
    signInAndMount(1);
    repository.setCreate(
        [](const CreateWorkspaceInput& input, const std::string&, std::stop_token) {
            auto m = membership(3);
            m.workspace.name = "Studio";
            auto answer = answerFor(m);
            // The name reaches the repository with its spaces, so the store does not trim it on
            // the way.
            EXPECT_EQ(input.name, "  Studio ");
            return answer;
        });
    const auto fence = store->tenantNavigationSnapshot()->fence;
    EXPECT_TRUE(store->createWorkspace({"  Studio ", std::nullopt}, "KEY", fence).isAccepted());
    EXPECT_TRUE(store->isMutatingWorkspace());
    // The first workspace is still mounted and the state already reads workspaceReady, so the test
    // waits for the tenant to change.
    ASSERT_TRUE(executor.runUntil(
        [&] { return store->activeTenant() && store->activeTenant()->workspaceID == ws(3); }));
    EXPECT_EQ(store->state().kind, Kind::workspaceReady);
    EXPECT_FALSE(store->isMutatingWorkspace());
    EXPECT_EQ(store->bootstrap()->memberships.back().workspace.id, ws(3));
    EXPECT_EQ(store->bootstrap()->activeWorkspaceID, ws(3));
    EXPECT_EQ(repository.activateCalls.load(), 1);  // no activation request for the new one
    EXPECT_TRUE(store->tenantNavigationSnapshot());
}

// Whoever creates a workspace is its owner, so an answer that gives the role admin contradicts
// itself. The store reports it as malformed, both as the create error and in the navigation
// snapshot, and the mounted workspace is left alone.
TEST_F(AppSessionStoreTest, AMalformedCreationAnswerLeavesTheMountAndReportsIt) {
    signInAndMount(1);
    repository.setCreate([](const auto&, const auto&, std::stop_token) {
        auto answer = answerFor(membership(3));
        answer.membership.role = WorkspaceRole::admin;
        return answer;
    });
    store->createWorkspace({"W3", std::nullopt}, "KEY");
    ASSERT_TRUE(executor.runUntil([&] { return !store->isMutatingWorkspace(); }));
    EXPECT_EQ(store->createError(), WorkspaceAccessError(Code::malformedResponse));
    EXPECT_EQ(store->activeTenant()->workspaceID, ws(1));
    EXPECT_EQ(store->tenantNavigationSnapshot()->failure, store->createError());
}

TEST_F(AppSessionStoreTest, LeavingAWorkspaceDeletesItsCacheAndBootstrapsAgain) {
    signInAndMount(1);
    seedCache(userA(), ws(2));
    // The answer after leaving: one membership left and no active workspace named, which is
    // mounted automatically.
    repository.setBootstrap([](std::stop_token) { return bootOf({membership(1)}); });
    store->leaveWorkspace(ws(2));
    // Waits for the second bootstrap first. The state is still workspaceReady while the leave is
    // out, so waiting for the kind alone would be satisfied by the old mount. The generation of 2
    // at the end shows that workspace 1 was mounted anew.
    ASSERT_TRUE(executor.runUntil([&] { return repository.bootstrapCalls.load() == 2; }));
    ASSERT_TRUE(waitFor(Kind::workspaceReady));
    EXPECT_FALSE(hasCache(userA(), ws(2)));
    EXPECT_EQ(store->workspaceMountGeneration().rawValue, 2u);
}

// The reason is shown and the cache deleted at once, while the new bootstrap is already under way;
// the state stays at accessUnavailable until its answer is routed. The request generation moves on
// by two within the call, so answers to earlier requests no longer match.
TEST_F(AppSessionStoreTest, HandleAccessRevokedDeletesTheCacheAndBootstrapsAgain) {
    signInAndMount(1);
    seedCache(userA(), ws(1));
    repository.setBootstrap([](std::stop_token) { return bootOf({membership(2)}); });
    const auto before = store->generation();
    store->handleAccessRevoked(ws(1));
    EXPECT_EQ(store->generation(), before + 2);
    EXPECT_EQ(store->state(), AppRootState::accessUnavailable(Code::accessRevoked));
    EXPECT_FALSE(hasCache(userA(), ws(1)));
    ASSERT_TRUE(waitFor(Kind::workspaceReady));
    EXPECT_EQ(store->activeTenant()->workspaceID, ws(2));
}

// The backend answers normally here, so the locked key store is the sole cause. Without keys there
// could be no sealed cache, and the store refuses to mount instead of going on without one.
TEST_F(AppSessionStoreTest, SecureStorageUnavailableRefusesTheOnlineMount) {
    serve({membership(1)});
    keys->available = false;
    store->apply(identityOf(userA()), 1);
    ASSERT_TRUE(waitFor(Kind::retryableFailure));
    EXPECT_EQ(store->state().message, session_messages::secureStorageUnavailable);
}

// One session from launch to sign-out: mount, switch, lose the backend and come back on the
// cached copy, a client-policy suspension, and the user's sign-out.
TEST_F(AppSessionStoreTest, AWholeSessionFromSignInToSignOut) {
    EXPECT_EQ(store->state().kind, Kind::launching);
    signInAndMount(1);
    const auto first = store->tenantNavigationSnapshot();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->availableWorkspaces.size(), 2u);

    ASSERT_TRUE(store->switchWorkspace(ws(2), 1, first->fence).isAccepted());
    ASSERT_TRUE(waitFor(Kind::workspaceReady));
    EXPECT_EQ(store->activeTenant()->workspaceID, ws(2));
    seedCache(userA(), ws(1));

    // The backend goes away; opening W1 again falls back to its sealed copy.
    repository.setActivate([](const auto&, auto, std::stop_token) -> ActiveWorkspaceContext {
        throw WorkspaceAccessError(Code::backendUnavailable);
    });
    EXPECT_TRUE(store->selectWorkspace(ws(1)).isAccepted());
    ASSERT_TRUE(waitFor(Kind::offlineCachedWorkspace));
    // Generations count cached mounts too: W1, W2 and then W1 from its copy make three. Syncs were
    // activated for the first two, as the line below confirms.
    EXPECT_EQ(store->workspaceMountGeneration().rawValue, 3u);
    EXPECT_EQ(activations, 2);

    // Back online: a link to W2 leaves the cached copy and mounts W2 online.
    serve({membership(1), membership(2)});
    EXPECT_TRUE(store->handleDeepLink("velnor://workspace/open?id=" + ws(2).description()));
    ASSERT_TRUE(waitFor(Kind::workspaceReady));

    store->suspendForClientPolicy();
    store->resumeAfterClientPolicy();
    EXPECT_EQ(store->state().kind, Kind::workspaceReady);

    store->apply(std::nullopt, 2);  // the sign-in layer lost the session
    EXPECT_EQ(store->state().kind, Kind::signedOut);
    EXPECT_TRUE(hasCache(userA(), ws(1)));
    // The store is signed out already, but it still knows whose cache it kept, so an explicit
    // sign-out can delete it.
    store->signOut();  // then the user signs out for good
    EXPECT_FALSE(hasCache(userA(), ws(1)));
    // Covers the workspaces built at each stage, the cached one included: none may be left running
    // after the session.
    for (const auto& mounted : built)
        EXPECT_FALSE(mounted->tenantWorkActive) << mounted->name();
}

TEST_F(AppSessionStoreTest, SelectionWhileActivationsAndCreatesAreInFlight) {
    using R = WorkspaceMountCommandRejection;
    signInAndMount(1);
    const auto fence = store->tenantNavigationSnapshot()->fence;
    repository.setCreate([&](const auto&, const auto&, std::stop_token stop) {
        createGate.wait(stop);
        return answerFor(membership(3));
    });
    store->createWorkspace({"W3", std::nullopt}, "KEY");
    ASSERT_TRUE(createGate.awaitWaiter());
    // A fenced switch gives way to the create in flight, whereas the selection below overrides it.
    EXPECT_EQ(store->switchWorkspace(ws(2), 1, fence),
              WorkspaceMountCommandResult::rejected(R::mutationInProgress));

    // Selection is not fenced: it cancels the create, whose answer never arrives.
    repository.setActivate([&](const TenantID<WorkspaceScope>& id, auto, std::stop_token stop) {
        activationGate.wait(stop);
        return answerFor(membership(id == ws(2) ? 2 : 1));
    });
    EXPECT_TRUE(store->selectWorkspace(ws(2)).isAccepted());
    EXPECT_FALSE(store->isMutatingWorkspace());
    EXPECT_EQ(store->state(), AppRootState::activatingWorkspace(ws(2)));
    // The first selection is still held at its gate, so a second one is refused instead of
    // starting another activation.
    EXPECT_EQ(store->selectWorkspace(ws(2)),
              WorkspaceMountCommandResult::rejected(R::mutationInProgress));
    activationGate.release();
    ASSERT_TRUE(waitFor(Kind::workspaceReady));
    EXPECT_EQ(store->activeTenant()->workspaceID, ws(2));
    // A create that was cancelled is not a failed create, so no error is shown for it.
    EXPECT_FALSE(store->createError());
}

// The suspended membership is listed but cannot be opened, and it does not count as a choice: the
// one active workspace is mounted automatically. Selecting the other changes the visible state to
// accessUnavailable while the mounted workspace is kept underneath.
TEST_F(AppSessionStoreTest, SelectingAWorkspaceWithoutActiveMembershipIsRefused) {
    auto suspended = membership(2);
    suspended.status = WorkspaceMembershipStatus::suspended;
    serve({membership(1), suspended});
    store->apply(identityOf(userA()), 1);
    ASSERT_TRUE(waitFor(Kind::workspaceReady));
    EXPECT_EQ(store->selectWorkspace(ws(2)),
              WorkspaceMountCommandResult::rejected(WorkspaceMountCommandRejection::unavailable));
    EXPECT_EQ(store->state(), AppRootState::accessUnavailable(Code::workspaceUnavailable));
    EXPECT_TRUE(store->activeWorkspaceStore());
}

TEST_F(AppSessionStoreTest, AnAcceptedInvitationIsMountedWithoutAnActivationRequest) {
    signInAndMount(1);
    auto invalid = answerFor(membership(3));
    // An answer that does not name the active workspace confirms nothing. The store shows a
    // failure, but the workspace mounted before remains the active tenant.
    invalid.activeWorkspaceID.reset();
    store->adoptAcceptedInvitation(invalid);
    EXPECT_EQ(store->state(),
              AppRootState::retryableFailure(session_messages::unconfirmedResponse));
    EXPECT_EQ(store->activeTenant()->workspaceID, ws(1));

    auto invited = answerFor(membership(3));
    // Any role will do for an invitation, in contrast to a create, where the answer has to say
    // owner. The mount happens within the call, so the checks follow without pumping the executor.
    invited.membership.role = WorkspaceRole::member;
    store->adoptAcceptedInvitation(invited);
    EXPECT_EQ(store->state().kind, Kind::workspaceReady);
    EXPECT_EQ(store->activeTenant()->workspaceID, ws(3));
    EXPECT_EQ(repository.activateCalls.load(), 1);
    EXPECT_EQ(store->bootstrap()->memberships.back().workspace.id, ws(3));
}

// An ID that is no UUID fails on the spot, without a request. Applying it again with a new session
// generation is handled again but ends in an equal state, and an equal state is not announced.
TEST_F(AppSessionStoreTest, StateIsAnnouncedOnlyWhenItReallyChanges) {
    int announcements = 0;
    auto token = store->observe({AppSessionAspect::state}, [&] { ++announcements; });
    const SignedInIdentity unusable{"not-a-uuid", "", "", std::nullopt};
    store->apply(unusable, 1);
    store->apply(unusable, 2);  // applied again, to the very same failure
    EXPECT_EQ(announcements, 1);
    store->apply(std::nullopt, 3);
    EXPECT_EQ(announcements, 2);
}

// Releasing the store cancels none of its requests: each one runs to its end, does not keep the
// store alive, and its answer finds no store to apply to.
TEST_F(AppSessionStoreTest, ReleasingTheStoreLetsItsRequestsRunToTheirEnd) {
    // One round for each request the store can have in flight when it is let go. The gate and the
    // flag are local to the round, and the handlers refer to them, so the workers have to be
    // joined before the round ends.
    enum class Request { bootstrap, create, leave };
    for (const auto request : {Request::bootstrap, Request::create, Request::leave}) {
        SCOPED_TRACE(static_cast<int>(request));
        store = makeStore();
        Gate held;
        std::atomic<bool> finished{false};
        const auto wait = [&](std::stop_token stop) {
            held.wait(stop);  // a requested stop throws here
            // Reached only if no stop was requested, which makes it the proof that the request was
            // allowed to finish.
            finished = true;
        };
        // Signing in needs working handlers and sets its own, so it has to come before the waiting
        // ones are installed. The bootstrap round skips it because the sign-in itself is the
        // request under test.
        if (request != Request::bootstrap)
            signInAndMount(1);
        repository.setBootstrap([&](std::stop_token stop) {
            wait(stop);
            return bootOf({membership(1)});
        });
        repository.setCreate([&](const auto&, const auto&, std::stop_token stop) {
            wait(stop);
            return answerFor(membership(3));
        });
        repository.setLeave([&](const auto&, const auto&, std::stop_token stop) { wait(stop); });
        switch (request) {
            case Request::bootstrap:
                store->apply(identityOf(userA()), 1);
                break;
            case Request::create:
                store->createWorkspace({"W3", std::nullopt}, "KEY");
                break;
            case Request::leave:
                store->leaveWorkspace(ws(2));
                break;
        }
        ASSERT_TRUE(held.awaitWaiter());
        const std::weak_ptr<AppSessionStore> weak = store;
        const auto builtBefore = built.size();
        store.reset();
        // The worker is still held at the gate here, so an expired pointer shows that the request
        // does not own the store.
        EXPECT_TRUE(weak.expired());
        held.release();
        joinAbandonedWorkers();
        executor.runUntilIdle();
        EXPECT_TRUE(finished);
        EXPECT_EQ(built.size(), builtBefore);  // nothing mounted from the answer
    }
    store = makeStore();
}

// No bootstrap is scripted, so the first attempt ends in a failure that a retry would normally
// repeat. While suspended, the unchanged request generation shows that the retry did not even
// begin.
TEST_F(AppSessionStoreTest, RetryWhileSuspendedDoesNothing) {
    store->apply(identityOf(userA()), 1);  // offline: a retryable failure
    ASSERT_TRUE(waitFor(Kind::retryableFailure));
    store->suspendForClientPolicy();
    const auto generation = store->generation();
    store->retry();
    executor.runUntilIdle();
    EXPECT_EQ(store->state().kind, Kind::retryableFailure);
    EXPECT_EQ(store->generation(), generation);
    EXPECT_EQ(repository.bootstrapCalls.load(), 1);
}

// A refused leave changes nothing but the error shown, even when the session has lapsed.
TEST_F(AppSessionStoreTest, AFailedLeaveOnlyReportsItsError) {
    signInAndMount(1);
    seedCache(userA(), ws(2));
    for (const auto code : {Code::unauthenticated, Code::offline}) {
        repository.setLeave([code](const auto&, const auto&, std::stop_token) {
            throw WorkspaceAccessError(code);
        });
        store->leaveWorkspace(ws(2));
        ASSERT_TRUE(executor.runUntil([&] { return !store->isMutatingWorkspace(); }));
        EXPECT_EQ(store->createError(), WorkspaceAccessError(code));
        EXPECT_EQ(store->state().kind, Kind::workspaceReady);
        EXPECT_EQ(store->activeTenant()->workspaceID, ws(1));
        EXPECT_TRUE(hasCache(userA(), ws(2)));
        EXPECT_EQ(repository.bootstrapCalls.load(), 1);
    }
}

// The ID is checked before anything is sent, and retrying checks it again: the bootstrap count is
// still 0 after both.
TEST_F(AppSessionStoreTest, AnUnusableUserIDFailsWithoutBootstrapping) {
    store->apply(SignedInIdentity{"local-demo", "", "Demo", std::nullopt}, 1);
    EXPECT_EQ(store->state(), AppRootState::retryableFailure(session_messages::accountUnverified));
    store->retry();
    executor.runUntilIdle();
    EXPECT_EQ(repository.bootstrapCalls.load(), 0);
}

}  // namespace
}  // namespace velnor
