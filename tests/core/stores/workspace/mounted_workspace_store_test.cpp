#include "core/stores/workspace/mounted_workspace_store.h"

#include <gtest/gtest.h>

#include "core/platform/http/curl_http_transport.h"
#include "core/stores/workspace/local_agent_model.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/support/fake_access_tokens.h"
#include "tests/support/fixture_http_server.h"

namespace velnor::testing_workspace {
namespace {

struct MountedWorkspaceStoreTest : WorkspaceStoreFixture {
    std::shared_ptr<MountedWorkspace> mount() {
        auto factory = MountedWorkspaceStore::factory(
            {.executor = executor, .dateProvider = dates, .environmentPolicy = qaPolicy()});
        return factory(MountContext{.stateRepository = repository});
    }
    static const WorkspaceStore& storeOf(const std::shared_ptr<MountedWorkspace>& mounted) {
        return *std::static_pointer_cast<MountedWorkspaceStore>(mounted)->store();
    }
};

TEST_F(MountedWorkspaceStoreTest, AMountWithoutACacheIsRefused) {
    auto factory = MountedWorkspaceStore::factory(
        {.executor = executor, .dateProvider = dates, .environmentPolicy = qaPolicy()});
    EXPECT_EQ(factory(MountContext{}), nullptr);
}

// A process launched with the reference-scene argument quiets the motion of the stores it mounts.
TEST_F(MountedWorkspaceStoreTest, AQuietedFactoryMountsStoresWithoutMotion) {
    for (const bool quiet : {false, true}) {
        auto factory = MountedWorkspaceStore::factory({.executor = executor,
                                                       .dateProvider = dates,
                                                       .environmentPolicy = qaPolicy(),
                                                       .suppressesMotion = quiet});
        const auto mounted = factory(MountContext{.stateRepository = repository});
        ASSERT_NE(mounted, nullptr);
        ASSERT_TRUE(storeOf(mounted).state().motionEffectsEnabled);
        EXPECT_EQ(storeOf(mounted).motionEffectsActive(), !quiet);
    }
}

// A flushed mount is read back by the next mount of the same cache; the flush itself hands the
// state over without waiting for the disk.
TEST_F(MountedWorkspaceStoreTest, AFlushedMountIsWhatTheNextMountRestores) {
    auto first = mount();
    EXPECT_FALSE(first->didRestorePersistedState());
    EXPECT_EQ(first->recoveryCondition(), std::nullopt);
    repository->hold();
    first->flushPersistence();  // returns while the writer is held
    repository->waitUntilInSave();
    repository->release();
    settle(*std::static_pointer_cast<MountedWorkspaceStore>(first)->store());
    ASSERT_TRUE(repository->record());

    auto second = mount();
    EXPECT_TRUE(second->didRestorePersistedState());
    EXPECT_EQ(storeOf(second).channels(), storeOf(first).channels());
}

// Discarding replaces a waiting save by a removal, and nothing is written for the store after
// that, so the session's deletion of the cache is final.
TEST_F(MountedWorkspaceStoreTest, DiscardingLeavesNothingWrittenAfterwards) {
    auto mounted = mount();
    auto& store = *std::static_pointer_cast<MountedWorkspaceStore>(mounted)->store();
    repository->hold();
    store.persist();
    repository->waitUntilInSave();  // one write started
    store.persist();                // one waiting
    mounted->discardPendingPersistence();
    EXPECT_EQ(store.persist().kind, WorkspacePersistResult::Kind::skipped);
    mounted->tearDownTenantWork();
    repository->release();
    settle(store);
    EXPECT_EQ(repository->saveCalls(), 1);
    EXPECT_EQ(repository->removeCalls(), 1);
    EXPECT_EQ(repository->record(), std::nullopt);
    EXPECT_FALSE(store.isTenantWorkActive());
}

TEST_F(MountedWorkspaceStoreTest, ADamagedCacheBlocksTheMountAndReportsLaterBlocks) {
    repository->store("not a workspace record");
    auto mounted = mount();
    EXPECT_TRUE(mounted->isRecoveryBlocked());
    EXPECT_FALSE(mounted->didRestorePersistedState());
    mounted->flushPersistence();  // a blocked store keeps the damaged record as it is
    settle(*std::static_pointer_cast<MountedWorkspaceStore>(mounted)->store());
    EXPECT_EQ(repository->saveCalls(), 0);

    repository->setLoadOutcome(WorkspaceStateLoadOutcome::empty());
    auto healthy = mount();
    std::vector<WorkspaceRecoveryCondition> reported;
    healthy->setRecoveryBlockHandler([&](auto condition) { reported.push_back(condition); });
    std::static_pointer_cast<MountedWorkspaceStore>(healthy)->store()->setBlockingRecoveryCondition(
        WorkspaceRecoveryCondition::newerVersionRequired);
    EXPECT_EQ(reported, std::vector{WorkspaceRecoveryCondition::newerVersionRequired});
}

TEST_F(MountedWorkspaceStoreTest, StoppingSyncsMovesEverySyncOnAndKeepsTheTenantWork) {
    auto mounted = mount();
    const auto before = storeOf(mounted).syncEpochs();
    mounted->stopChannelSync();
    mounted->stopChannelMessageSync();
    mounted->stopBoardSync();
    mounted->stopUserStateSync();
    mounted->stopAgentUsageSync();
    const auto after = storeOf(mounted).syncEpochs();
    EXPECT_GT(after.channel, before.channel);
    EXPECT_GT(after.board, before.board);
    EXPECT_GT(after.userStateConnection, before.userStateConnection);
    EXPECT_GT(after.agentUsage, before.agentUsage);
    EXPECT_TRUE(storeOf(mounted).isTenantWorkActive());
}

TEST_F(MountedWorkspaceStoreTest, PresentationIsMountedAndInvalidated) {
    auto mounted = mount();
    const SecondaryNavigationTenant tenant{TenantID<WorkspaceScope>(Uuid::random()), 3};
    mounted->mountTenantPresentation(tenant);
    ASSERT_TRUE(storeOf(mounted).tenantPresentation());
    EXPECT_EQ(storeOf(mounted).tenantPresentation()->tenant(), tenant);
    mounted->invalidateTenantPresentation();
    EXPECT_FALSE(storeOf(mounted).tenantPresentation()->isMounted());
}

// The signed-in identity is the person whose ID derives from the user's ID; a person who only
// shares the display name or the e-mail's local part is someone else.
TEST_F(MountedWorkspaceStoreTest, SigningInMatchesTheMemberByStableIDNeverByName) {
    auto mounted = mount();
    auto& store = *std::static_pointer_cast<MountedWorkspaceStore>(mounted)->store();
    const auto person = [](Uuid id, std::string name) {
        return WorkspaceMember{id,
                               std::move(name),
                               "",
                               WorkspaceMember::AvatarStyle::blue,
                               WorkspaceMember::Presence::online,
                               false,
                               std::nullopt};
    };
    const auto own = person(WorkspaceStore::stableMemberID("user-1"), "A. L.");
    store.addMembers({person(Uuid::random(), "Ada Lovelace"), person(Uuid::random(), "ada"), own});

    mounted->signIn({"user-1", "ada@example.com", "Ada Lovelace", "https://example.com/a.png"});
    ASSERT_TRUE(store.signedInMember());
    EXPECT_EQ(store.signedInMember()->id, own.id);
    EXPECT_EQ(store.signedInMember()->avatarURL, "https://example.com/a.png");
    EXPECT_EQ(store.signedInAuthUserID(), "user-1");

    mounted->signIn({"user-9", "new.person@example.com", "New Person", std::nullopt});
    EXPECT_EQ(store.effectiveIdentity().name, "New Person");
    EXPECT_EQ(store.effectiveIdentity().id, WorkspaceStore::stableMemberID("user-9"));
}

// A mounted workspace's agents answer through the relay the application names, on the signed-in
// user's token, in every data mode and whatever vendor the environment names; production and
// staging have no other road.
TEST_F(MountedWorkspaceStoreTest, AMountedWorkspaceAnswersThroughTheRelayInEveryDataMode) {
    const EnvironmentPolicy policies[] = {{RuntimeDataMode::production("prod"), true},
                                          {RuntimeDataMode::staging("stage"), true},
                                          qaPolicy()};
    for (const auto& policy : policies) {
        SCOPED_TRACE(static_cast<int>(policy.mode.kind));
        repository = std::make_shared<FakeWorkspaceStateRepository>();
        FixtureHttpServer relayServer;
        relayServer.on("POST", "/v1/inference/stream",
                       FixtureResponse::sse(
                           {R"({"type":"text","text":"Shipping Friday."})", R"({"type":"done"})"}));
        auto tokens = std::make_shared<testing::FakeTokens>();
        tokens->current = "user-token";
        PropertyListDict info;
        info.set("VelnorInferenceRelayURL", relayServer.url("/v1/"));
        const auto factory = MountedWorkspaceStore::factory({
            .executor = executor,
            .dateProvider = dates,
            .environmentPolicy = policy,
            .agentProviderFactory =
                [&](const std::optional<TenantID<WorkspaceScope>>& workspaceID,
                    const std::shared_ptr<AccessTokenProviding>& accessTokens) {
                    return LocalAgentModel::road({
                        .environment = {{"VELNOR_MODEL_PROVIDER", "openai"},
                                        {"OPENAI_API_KEY", "sk-test"}},
                        .policy = policy,
                        .keychain = nullptr,
                        .http = std::make_shared<CurlHttpTransport>(),
                        .sleeper = executor.clock(),
                        .applicationSupportDirectory = std::nullopt,
                        .workspaceID = workspaceID,
                        .accessTokens = accessTokens,
                        .infoDictionary = info,
                    });
                },
        });
        const auto workspace =
            TenantID<WorkspaceScope>(Uuid::fromLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
        const auto mounted =
            factory(MountContext{.workspaceID = workspace, .stateRepository = repository});
        ASSERT_TRUE(mounted);
        auto& store = *std::static_pointer_cast<MountedWorkspaceStore>(mounted)->store();
        // As the tenant wiring does: the workspace and the tokens, then the runtime refresh.
        store.setTeamAccessWorkspaceID(workspace);
        store.setBackendAccessTokenProvider(tokens);
        store.refreshAgentRuntimeState();
        // A workspace of its own: production and staging have no fixtures.
        WorkspaceMember agent;
        agent.id = Uuid::random();
        agent.name = "Soline";
        agent.role = "Agent";
        agent.isAgent = true;
        store.addMembers({agent});
        const auto channel = store.addChannel("launch").id;
        store.openChannel(channel);
        store.sendMessage("When do we ship?");
        ASSERT_TRUE(executor.runUntil([&] { return !store.isReplyPending(channel); }));

        EXPECT_EQ(store.messages(channel).back().text, "Shipping Friday.");
        ASSERT_EQ(relayServer.requestCount(), 1u);
        EXPECT_EQ(relayServer.lastRequest().header("Authorization"), "Bearer user-token");
        EXPECT_EQ(relayServer.lastRequest().header("X-Velnor-Workspace-ID"),
                  "e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    }
}

}  // namespace
}  // namespace velnor::testing_workspace
