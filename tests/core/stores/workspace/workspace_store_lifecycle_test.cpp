/*
 * Takes a WorkspaceStore through its life, from creation and observation to tear-down, reset and
 * restart, and checks what survives each step. The store, its repository and the executor come
 * from WorkspaceStoreFixture, and timed effects move when a test advances the executor. Fakes that
 * stall on a worker thread let a test catch work in the middle and then see it stopped. Tests of
 * saved data keep one order: change, persist, let the writer and the executor finish, then open a
 * second store over the same storage and compare.
 */
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>

#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/platform/storage/json_file_user_defaults.h"
#include "core/services/auth/access_token_provider.h"
#include "core/stores/workspace/local_workspace_store.h"
#include "core/tenancy/cache/in_memory_tenant_cache_byte_store.h"
#include "core/tenancy/cache/scoped_workspace_cache_repository.h"
#include "core/tenancy/cache/tenant_cache_key_store.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"

namespace velnor::testing_workspace {
namespace {

using Lifecycle = WorkspaceStoreFixture;
using Aspect = WorkspaceStoreAspect;

// A message aspect carries a channel ID, so an insert must wake the pod's observer and neither the
// other channel's nor the channel list's. The last insert goes to a random ID that no channel has:
// it returns false and wakes nobody, which keeps podWakes at 1.
TEST_F(Lifecycle, AMessageWakesOnlyTheObserversOfItsChannel) {
    const auto store = makeStore();
    const auto pod = WorkspaceChannel::productDeliveryPodID();
    const auto other = store->channels().front().id;
    int podWakes = 0, otherWakes = 0, sidebarWakes = 0;
    auto a = store->observe({Aspect::messages(pod)}, [&] { ++podWakes; });
    auto b = store->observe({Aspect::messages(other)}, [&] { ++otherWakes; });
    auto c = store->observe({Aspect::of(Aspect::Kind::channels)}, [&] { ++sidebarWakes; });
    store->insertMessage(message(pod, "hi", 1));
    EXPECT_EQ(podWakes, 1);
    EXPECT_EQ(otherWakes, 0);
    EXPECT_EQ(sidebarWakes, 0);
    EXPECT_FALSE(store->insertMessage(message(Uuid::random(), "nowhere", 1)));
    EXPECT_EQ(podWakes, 1);
}

// These steps need a toast that lasts longer than 2000 ms and at most 2400 ms. On the executor's
// clock "one" appears at 0, "two" at 2000 and "two" again at 4000. The checks at 4000 and 6000
// still find it, and at 6400 it is gone.
TEST_F(Lifecycle, ToastsReplaceEachOtherAndEachGetsItsFullTime) {
    const auto store = makeStore();
    int wakes = 0;
    auto token = store->observe({Aspect::of(Aspect::Kind::toasts)}, [&] { ++wakes; });
    store->showToast("one");
    executor.advance(std::chrono::milliseconds(2000));
    store->showToast("two");
    executor.advance(std::chrono::milliseconds(2000));
    EXPECT_EQ(store->toastMessage(), "two");  // the first dismissal no longer applies
    store->showToast("two");                  // same text: no wake, but a fresh full time
    executor.advance(std::chrono::milliseconds(2000));
    EXPECT_EQ(store->toastMessage(), "two");
    executor.advance(std::chrono::milliseconds(400));
    EXPECT_EQ(store->toastMessage(), std::nullopt);
    // The three wakes are "one", the change to "two" and the dismissal; a wake for the repeated
    // text would make it four.
    EXPECT_EQ(wakes, 3);

    std::weak_ptr<WorkspaceStore> weak = store;
    auto released = makeStore();
    released->showToast("bye");
    weak = released;
    // Drops the test's reference while the dismissal is still queued on the executor. If the
    // queued task held a shared_ptr to the store, the weak pointer would not expire here.
    released.reset();
    EXPECT_TRUE(weak.expired());  // the pending dismissal does not keep the store alive
    executor.advance(std::chrono::seconds(3));
}

// Tear-down closes the validity gate before it notifies anyone, so code woken by it can't take the
// tenant for active. The second tear-down must change neither the tenant work epoch nor the sync
// epochs.
TEST_F(Lifecycle, TearDownFlipsTheFenceFirstAndRunsOnce) {
    const auto store = makeStore();
    const auto gate = store->captureAgentExecutionValidityGate();
    ASSERT_TRUE(gate);
    const auto pod = WorkspaceChannel::productDeliveryPodID();
    // An empty message marked as in flight stands for an agent's reply that has not arrived.
    // Tear-down must remove it: the pod has 7 seeded messages, 8 with the placeholder and 7 again
    // afterwards.
    auto placeholder = message(pod, "", 1);
    store->insertMessage(placeholder);
    store->markAgentReplyInFlight(placeholder.id);
    // The generation starts at the largest 64-bit value, where one more increment would wrap to 0
    // and could repeat numbers used before. Tear-down must leave it at the maximum.
    store->agentUsageRequestCoordinator().generation = std::numeric_limits<std::uint64_t>::max();
    store->showToast("bye");
    // Starts as true, so the false expected below also proves that the observer ran.
    bool gateSeenByObserver = true;
    auto token = store->observe({Aspect::of(Aspect::Kind::tenantWork)},
                                [&] { gateSeenByObserver = gate->isValid(); });

    store->tearDownTenantWork();
    EXPECT_FALSE(gateSeenByObserver);
    EXPECT_FALSE(gate->isValid());
    EXPECT_FALSE(store->captureAgentExecutionValidityGate());
    EXPECT_FALSE(store->isTenantWorkActive());
    EXPECT_EQ(store->messages(pod).size(), 7u);  // the placeholder is gone, the rest in order
    EXPECT_EQ(store->toastMessage(), std::nullopt);
    for (const auto& member : store->members()) {
        if (member.isAgent) {
            EXPECT_NE(member.presence, WorkspaceMember::Presence::working) << member.name;
        }
    }
    EXPECT_EQ(store->members()[10].presence, WorkspaceMember::Presence::away);  // a person
    EXPECT_EQ(store->agentUsageRequestCoordinator().generation,
              std::numeric_limits<std::uint64_t>::max());  // saturates

    const auto epoch = store->tenantWorkEpoch();
    const auto epochs = store->syncEpochs();
    store->tearDownTenantWork();
    EXPECT_EQ(store->tenantWorkEpoch(), epoch);
    EXPECT_EQ(store->syncEpochs(), epochs);
    store->showToast("ignored");
    EXPECT_EQ(store->toastMessage(), std::nullopt);
}

// A channel sync whose pulls wait until they are asked to stop.
class StallingChannelSync final : public ChannelSyncing {
  public:
    void push(const Uuid&, const std::vector<WorkspaceMessage>&, std::stop_token) override {}
    // Counts the pull and wakes waitForPull, then sleeps with a predicate that is always false, so
    // the wait can end only through the stop token. The mutex is released during the sleep, which
    // is what lets waitForPull read pulls_ while the pull is still stalled.
    std::vector<WorkspaceMessage> pull(const Uuid&, std::stop_token stop) override {
        std::unique_lock lock(mutex_);
        ++pulls_;
        changed_.notify_all();
        changed_.wait(lock, stop, [] { return false; });
        return {};
    }
    void waitForPull() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return pulls_ > 0; });
    }

  private:
    std::mutex mutex_;
    // This is a condition_variable_any because its wait accepts a std::stop_token, and
    // std::condition_variable has no such overload.
    std::condition_variable_any changed_;
    int pulls_ = 0;
};

// A capability fetch that waits until it is asked to stop, and says when it was.
class StallingCapabilities final : public CapabilityRepository {
  public:
    // The store reads single snapshots only.
    AsyncChannel<CapabilitySnapshot> updates(const TenantID<WorkspaceScope>&) override {
        return {};
    }
    // Sets started_, sleeps until a stop is requested and then sets stopped_, with a notification
    // after each flag so that a test waiting for either one wakes. Without a stop request this
    // call never returns.
    CapabilitySnapshot snapshot(const TenantID<WorkspaceScope>& workspace,
                                std::stop_token stop) override {
        std::unique_lock lock(mutex_);
        started_ = true;
        changed_.notify_all();
        changed_.wait(lock, stop, [] { return false; });
        stopped_ = true;
        changed_.notify_all();
        return CapabilitySnapshot::failClosed(workspace);
    }
    // A stop that comes before the fetch began never reaches it, so wait for it to begin first.
    void waitForFetch() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return started_; });
    }
    // Blocks the test thread until the fetch has seen its stop request. If the store never made
    // one, the test would hang here instead of failing an expectation.
    void waitUntilStopped() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    bool started_ = false;
    bool stopped_ = false;
};

class AnsweringRoad final : public AgentReplyRoad {
  public:
    bool hasModelProvider() const override { return true; }
    void respond(const AgentReplyRequest&, AgentReplyWriter&, std::stop_token) override {}
};

// Everything a mount left behind goes with the tear-down: the refresh under way, the skill chosen
// for the next message, the reply provider, the capability fetches, the usage bookkeeping and the
// backend token.
TEST_F(Lifecycle, TearDownLetsGoOfEveryPieceOfTenantWork) {
    const auto road = std::make_shared<AnsweringRoad>();
    const auto store = makeAnsweringStore(road);
    ASSERT_EQ(store->agentReplyProvider(), road);
    const SecondaryNavigationTenant tenant{TenantID<WorkspaceScope>(Uuid::random()), 3};
    store->mountTenantPresentation(tenant);
    store->setPendingSkillID("summarise");
    store->setBackendAccessTokenProvider(std::make_shared<UnavailableAccessTokenProvider>());
    const auto capabilities = std::make_shared<StallingCapabilities>();
    store->refreshCapabilities(capabilities, tenant.workspaceID);
    capabilities->waitForFetch();

    const auto channels = std::make_shared<StallingChannelSync>();
    store->startChannelSync(channels, std::chrono::hours(1));
    // The pull is now stalled on its worker, so the refresh asked for next is still under way when
    // the store is torn down. The interval of an hour keeps the timer from adding pulls of its
    // own.
    channels->waitForPull();
    std::optional<bool> refreshed;
    store->refreshWorkspace([&](bool ok) { refreshed = ok; });
    ASSERT_TRUE(store->isRefreshing());
    ASSERT_EQ(store->agentUsageRequestCoordinator().tenant, tenant);
    // The coordinator holds a tenant, the outstanding requests and a generation. Tear-down clears
    // the first two and raises the generation by one, so anything that carries the older number
    // can be told apart.
    const auto generation = store->agentUsageRequestCoordinator().generation;

    store->tearDownTenantWork();
    EXPECT_FALSE(store->isRefreshing());
    EXPECT_EQ(store->pendingSkillID(), std::nullopt);
    EXPECT_EQ(store->agentReplyProvider(), AgentReplyRoad::none());
    EXPECT_EQ(store->agentRunDiagnostic(), std::nullopt);
    EXPECT_EQ(store->backendAccessTokenProvider(), nullptr);
    capabilities->waitUntilStopped();  // the fetch was asked to stop, not left to run on
    EXPECT_EQ(store->agentUsageRequestCoordinator().tenant, std::nullopt);
    EXPECT_TRUE(store->agentUsageRequestCoordinator().outstanding.empty());
    EXPECT_EQ(store->agentUsageRequestCoordinator().generation, generation + 1);
    executor.runUntilIdle();
    joinAbandonedWorkers();
}

// Mounting the same workspace and generation a second time wakes no one. The first mount is
// checked for at least one wake, so the test does not fix how many changes a mount announces.
// Invalidating ends the mount but keeps the presentation and its tenant, and observers hear of it.
TEST_F(Lifecycle, TenantPresentationMountsOncePerTenant) {
    const auto store = makeStore();
    int wakes = 0;
    auto token = store->observe({Aspect::of(Aspect::Kind::presentation)}, [&] { ++wakes; });
    const SecondaryNavigationTenant tenant{TenantID<WorkspaceScope>(Uuid::random()), 3};
    store->mountTenantPresentation(tenant);
    const int afterMount = wakes;
    EXPECT_GE(afterMount, 1);
    store->mountTenantPresentation(tenant);
    EXPECT_EQ(wakes, afterMount);
    store->invalidateTenantPresentation();
    EXPECT_FALSE(store->tenantPresentation()->isMounted());
    EXPECT_EQ(store->tenantPresentation()->tenant(), tenant);
    EXPECT_GT(wakes, afterMount);
}

// While remote state is being applied, touching a key leaves its stamp alone and a push is not
// passed on. Otherwise a value that had just arrived would look like a newer local edit and be
// sent back. Of the two push calls here, one reaches the handler.
TEST_F(Lifecycle, SyncKeysAreStampedOnlyForLocalEdits) {
    const auto store = makeStore();
    int pushes = 0;
    store->setUserStatePushHandler([&] { ++pushes; });
    store->touchSyncKey("nickname");
    const auto first = store->syncKeyStamps().at("nickname");
    executor.advance(std::chrono::seconds(5));
    store->setApplyingRemoteState(true);
    store->touchSyncKey("nickname");
    store->pushUserStateToSync();
    store->setApplyingRemoteState(false);
    EXPECT_EQ(store->syncKeyStamps().at("nickname"), first);
    store->touchSyncKey("nickname");
    EXPECT_EQ(store->syncKeyStamps().at("nickname"), first + std::chrono::seconds(5));
    store->pushUserStateToSync();
    EXPECT_EQ(pushes, 1);
}

// Version 9 makes the saved record unusable, so a store that loads it starts blocked. Under the
// production-like policy a reset leaves the store blocked, shows no toast and removes nothing.
// Under the fixture's default policy it lifts the block, shows its toast and removes the record
// once.
TEST_F(Lifecycle, ResetReturnsToTheFixtureWorkspaceOnlyWhereFixturesAreAllowed) {
    repository->store(R"({"version": 9})");
    const auto production = makeStore(EnvironmentPolicy::productionLike());
    production->reset();
    EXPECT_TRUE(production->isRecoveryBlocked());
    EXPECT_EQ(production->toastMessage(), std::nullopt);
    settle(*production);
    EXPECT_EQ(repository->removeCalls(), 0);

    // This store loads from the same repository, so its being blocked also shows that the
    // production reset left the saved record in place.
    const auto store = makeStore();
    ASSERT_TRUE(store->isRecoveryBlocked());
    store->reset();
    EXPECT_FALSE(store->isRecoveryBlocked());
    EXPECT_EQ(store->toastMessage(), WorkspaceStore::kResetToast);
    settle(*store);
    EXPECT_EQ(repository->removeCalls(), 1);
    EXPECT_TRUE(store->persist().succeeded());
    settle(*store);
    EXPECT_TRUE(repository->record());
}

// After a reset nothing recorded of the old channels stands; under a mounted tenant each seed
// channel with messages is verified by their count, and the others stay unrequested.
TEST_F(Lifecycle, AResetRecordsTheSeedsMessageProjectionsUnderAMountedTenant) {
    const auto store = makeStore();
    const SecondaryNavigationTenant tenant{TenantID<WorkspaceScope>(Uuid::random()), 2};
    store->mountTenantPresentation(tenant);
    const auto pod = WorkspaceChannel::productDeliveryPodID();
    // An ID with no channel behind it: a reset that merely overwrote the seed channels'
    // projections would leave this one standing.
    const Uuid gone = Uuid::random();
    store->recordChannelMessageProjection(ChannelMessageProjectionState::verifiedPopulated(40),
                                          gone, tenant);
    // 99 is not the pod's seeded count, so the last check passes only if the reset replaced this
    // projection.
    store->recordChannelMessageProjection(ChannelMessageProjectionState::verifiedPopulated(99), pod,
                                          tenant);
    store->reset();
    EXPECT_EQ(store->channelMessageProjection(gone, tenant),
              ChannelMessageProjectionState{});  // never requested
    const auto& messages = store->state().messagesByChannel;
    std::size_t recorded = 0;
    for (const auto& channel : store->channels()) {
        const auto entry = messages.find(channel.id);
        const auto found = store->channelMessageProjection(channel.id, tenant);
        // A channel the seed gave no messages holds none: known empty like an empty entry.
        ++recorded;
        // Both a missing map entry and an entry with an empty list give verifiedEmpty, stamped
        // with the channel's last activity. The comparison with end() comes first, because a
        // missing entry can't be dereferenced.
        EXPECT_EQ(found, entry == messages.end() || entry->second.empty()
                             ? ChannelMessageProjectionState::verifiedEmpty(channel.lastActivityAt)
                             : ChannelMessageProjectionState::verifiedPopulated(
                                   static_cast<std::int64_t>(entry->second.size())))
            << channel.name;
    }
    EXPECT_GE(recorded, 1u);
    EXPECT_EQ(store->channelMessageProjection(pod, tenant),
              ChannelMessageProjectionState::verifiedPopulated(
                  static_cast<std::int64_t>(store->messages(pod).size())));
}

// Without a mounted presentation, none at all or one invalidated, the projections stay empty.
TEST_F(Lifecycle, AResetWithoutAMountedTenantLeavesTheProjectionsEmpty) {
    const auto pod = WorkspaceChannel::productDeliveryPodID();
    const SecondaryNavigationTenant tenant{TenantID<WorkspaceScope>(Uuid::random()), 2};
    // In the first round no presentation was ever mounted; in the second one exists but is no
    // longer mounted. Both must end in the default projection, although one with a count of 9 was
    // recorded before the reset.
    for (const bool invalidated : {false, true}) {
        const auto store = makeStore();
        if (invalidated) {
            store->mountTenantPresentation(tenant);
            store->invalidateTenantPresentation();
            ASSERT_TRUE(store->tenantPresentation());
        }
        store->recordChannelMessageProjection(ChannelMessageProjectionState::verifiedPopulated(9),
                                              pod, tenant);
        store->reset();
        EXPECT_EQ(store->channelMessageProjection(pod, tenant), ChannelMessageProjectionState{})
            << invalidated;
    }
}

// What the user arranged is gone after a reset; their profile and theme are kept.
TEST_F(Lifecycle, AResetDropsTheUsersArrangementAndKeepsTheirSettings) {
    const auto pod = WorkspaceChannel::productDeliveryPodID();
    // change makes an edit, changed tells from the state whether the edit shows, and kept says
    // whether it must still show after a reset.
    struct Case {
        const char* name;
        std::function<void(WorkspaceStore&)> change;
        std::function<bool(const WorkspaceStoreState&)> changed;
        bool kept;
    };
    const std::vector<Case> cases{
        {"archived", [&](auto& s) { s.archiveChannel(pod); },
         [&](const auto& st) { return st.archivedChannelIDs.contains(pod); }, false},
        {"pinned", [&](auto& s) { s.togglePin(pod); },
         [&](const auto& st) { return st.pinnedChannelIDs.contains(pod); }, false},
        {"space", [](auto& s) { s.switchToSpace(s.createSpace("Mine").id, false); },
         [](const auto& st) {
             return st.workspaceSpaces.size() != 1 ||
                    st.activeSpaceID != WorkspaceSpace::defaultID();
         },
         false},
        {"folder", [](auto& s) { s.connectFolder("file:///tmp/velnor-reset-folder"); },
         [](const auto& st) { return st.connectedFolderURL.has_value(); }, false},
        {"attachments", [](auto& s) { s.addAttachments({"file:///tmp/velnor-reset.txt"}); },
         [](const auto& st) { return !st.attachments.empty(); }, false},
        {"sidebar", [](auto& s) { s.setSidebarCollapsed(true); },
         [](const auto& st) { return st.isSidebarCollapsed; }, false},
        {"profile", [](auto& s) { s.saveAccountProfile("keeper", "Kept Name"); },
         [](const auto& st) { return st.accountProfileDisplayName == "Kept Name"; }, true},
        {"theme", [](auto& s) { s.setBackgroundSwatch(7); },
         [](const auto& st) { return st.backgroundSwatchIndex == 7; }, true},
    };
    for (const auto& c : cases) {
        const auto store = makeStore();
        c.change(*store);
        // The edit must show before the reset. In a row with kept false, a change that did nothing
        // would otherwise pass as one that was dropped.
        ASSERT_TRUE(c.changed(store->state())) << c.name;
        store->reset();
        EXPECT_EQ(c.changed(store->state()), c.kept) << c.name;
    }
}

// The first thing a new user meets: the fixture workspace of the persisted launch mode, offline,
// across a restart.
TEST_F(Lifecycle, TheLocalWorkspaceKeepsEveryMessageAcrossARestart) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("velnor-local-store-" + Uuid::random().compactHex(false));
    const auto pod = WorkspaceChannel::productDeliveryPodID();
    std::vector<std::string> texts;
    {
        auto defaults = std::make_shared<JsonFileUserDefaults>(folder, "app.velnor.workspace");
        const auto store = LocalWorkspaceStore::create(
            {defaults, nullptr, executor, dates, qaPolicy(), WorkspaceSurface::workspace});
        for (int i = 0; i < 25; ++i) {
            texts.push_back("message " + std::to_string(i));
            store->insertMessage(message(pod, texts.back(), i));
            store->persist();  // coalesced by the writer
        }
        // The flag is read after both steps: the flush sees to the queued saves, and the executor
        // then runs what they left to do on the store's side.
        store->flushPersistence();
        executor.runUntilIdle();
        EXPECT_FALSE(store->state().hasUnsavedChanges);
    }
    {
        auto defaults = std::make_shared<JsonFileUserDefaults>(folder, "app.velnor.workspace");
        const auto store = LocalWorkspaceStore::create(
            {defaults, nullptr, executor, dates, qaPolicy(), WorkspaceSurface::workspace});
        EXPECT_TRUE(store->state().didRestorePersistedState);
        std::vector<std::string> restored;
        for (const auto& m : store->messages(pod))
            if (!m.isSeeded)
                restored.push_back(m.text);
        // Comparing lists means that the order has to survive as well as the texts. With the seed
        // the pod holds 7 + 25 = 32 messages, so the seeded ones are neither lost nor added twice.
        EXPECT_EQ(restored, texts);
        EXPECT_EQ(store->messages(pod).size(), 7u + texts.size());
    }
    std::filesystem::remove_all(folder);
}

// Settings that only travel with the user state are saved by queueing it, also in the local
// workspace that never connects to a backend.
TEST_F(Lifecycle, TheLocalWorkspaceKeepsSettingsOnlyChangesAcrossARestart) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("velnor-local-settings-" + Uuid::random().compactHex(false));
    const auto open = [&] {
        return LocalWorkspaceStore::create(
            {std::make_shared<JsonFileUserDefaults>(folder, "app.velnor.workspace"), nullptr,
             executor, dates, qaPolicy(), WorkspaceSurface::workspace});
    };
    Uuid spaceID;
    {
        const auto store = open();
        // The easing alone must mark the state as unsaved. It is checked before the next edits,
        // since those could set the flag too.
        store->setMotionEasing(MotionEasing::snappy);
        EXPECT_TRUE(store->state().hasUnsavedChanges);
        store->savePersonalization("Ada", "Be brief.");
        spaceID = store->createSpace("Research").id;
        store->flushPersistence();
        executor.runUntilIdle();
        EXPECT_FALSE(store->state().hasUnsavedChanges);
    }
    {
        const auto store = open();
        EXPECT_EQ(store->state().motionEasing, MotionEasing::snappy);
        EXPECT_EQ(store->state().personalizationNickname, "Ada");
        EXPECT_EQ(store->state().personalizationInstructions, "Be brief.");
        const auto spaces = store->orderedSpaces();
        ASSERT_TRUE(std::ranges::any_of(spaces, [&](const WorkspaceSpace& s) {
            return s.id == spaceID && s.name == "Research";
        }));
        // The test did not create a channel named general itself; it comes with the space from
        // createSpace and has to be restored with it.
        EXPECT_TRUE(std::ranges::any_of(store->channels(), [&](const WorkspaceChannel& c) {
            return c.spaceID == spaceID && c.name == "general";
        }));
        // The queued state waits for a first connection instead of being lost.
        EXPECT_TRUE(store->state().pendingUserStateSync.has_value());
    }
    std::filesystem::remove_all(folder);
}

// A mounted workspace's store over its sealed cache: the writer thread seals and writes, and the
// next mount's store opens what it wrote.
TEST_F(Lifecycle, AMountedStoreKeepsItsMessagesInTheSealedCacheAcrossMounts) {
    // Keychain and sealed bytes belong to the test and outlive the stores. Each mount gets its
    // repository from a new makeRepository call, so the second store can read the message only
    // through the key and the bytes left here by the first.
    auto keychain = std::make_shared<InMemoryKeychainStore>();
    auto keys = std::make_shared<KeychainTenantCacheKeyStore>(*keychain);
    auto bytes = std::make_shared<InMemoryTenantCacheByteStore>();
    WorkspaceCacheFactory factory(keys, bytes);
    const auto user = TenantID<UserScope>(Uuid::random());
    const auto workspace = TenantID<WorkspaceScope>(Uuid::random());
    const auto mount = [&] {
        return WorkspaceStore::create({.stateRepository = factory.makeRepository(user, workspace),
                                       .executor = executor,
                                       .dateProvider = dates,
                                       .environmentPolicy = EnvironmentPolicy::productionLike(),
                                       .initialSurface = WorkspaceSurface::workspace,
                                       .toastDuration = WorkspaceStore::kToastDuration,
                                       .stubReplyDelay = WorkspaceStore::kStubReplyDelay});
    };
    {
        // Production shows no seeded channel, so the message goes to a channel of the record.
        PersistedWorkspaceState record;
        record.driveDisplayPath = "Google Drive";
        record.customChannels.emplace_back(Uuid::random(), "Ops", WorkspaceChannel::Kind::channel,
                                           kReference, kReference, 0, 1, false);
        factory.makeRepository(user, workspace)
            ->saveState(asBytes(encodePersistedWorkspaceState(record)));
    }
    std::string kept = "sealed and kept";
    {
        const auto store = mount();
        ASSERT_EQ(store->channels().size(), 1u);
        ASSERT_TRUE(store->insertMessage(message(store->channels()[0].id, kept, 1)));
        ASSERT_TRUE(store->persist().succeeded());
        settle(*store);
        EXPECT_FALSE(store->state().hasUnsavedChanges);
        EXPECT_EQ(store->state().persistenceFailure, std::nullopt);
    }
    const auto store = mount();
    ASSERT_EQ(store->channels().size(), 1u);
    const auto& messages = store->messages(store->channels()[0].id);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, kept);
}

}  // namespace
}  // namespace velnor::testing_workspace
