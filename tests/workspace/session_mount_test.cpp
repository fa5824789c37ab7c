// Before any Qt header: the store's state has a member named `signals`, a Qt keyword macro.
#include "core/stores/workspace/workspace_store.h"

#include "workspace/app/composition_root.h"

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <atomic>
#include <fstream>
#include <set>
#include <sstream>

#include "core/diagnostics/session_ledger.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/platform/storage/in_memory_keychain_store.h"
#include "core/stores/admission/client_version_admission_store.h"
#include "core/stores/session/app_session_store.h"
#include "core/stores/workspace/mounted_workspace_store.h"
#include "core/tenancy/cache/legacy_data_quarantine.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/one_workspace_backend.h"
#include "tests/support/temp_dir.h"
#include "tests/workspace/session_mount_root.h"
#include "workspace/app/loopback_test_backend.h"
#include "workspace/app/workspace_connector.h"
#include "workspace/services/inbound_webhook_receiver.h"
#include "workspace/viewmodels/entry/auth_view_model.h"
#include "workspace/viewmodels/entry/launch_gate_view_model.h"
#include "workspace/viewmodels/entry/workspace_entry_view_model.h"
#include "workspace/viewmodels/shell/main_frame_view_model.h"
#include "workspace/viewmodels/shell/workspace_canvas_view_model.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"

namespace velnor {
namespace {

using P = AuthPhase::Kind;
using K = AppRootState::Kind;

using one_workspace_backend::kUserID;
using one_workspace_backend::kWorkspaceID;

// A development build on the session mount, signed in against a loopback backend that plays the
// auth service, the version policy, the workspace functions, PostgREST and the storage bucket. It
// reaches the backend under its own https origin, as a shipped build does, and knows a connector
// proxy there.
struct SessionMountTest : ::testing::Test {
    FixtureHttpServer server;
    ManualMainExecutor executor;
    std::vector<std::string> opened;
    std::unique_ptr<CompositionRoot> root;
    one_workspace_backend::VersionPolicy policy;
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    // A fixture that builds the texting road gives its environment and data folder here.
    std::map<std::string, std::string> modelEnvironment;
    std::optional<std::filesystem::path> supportFolder;

    void SetUp() override {
        // The build is admitted until the backend asks for a version far ahead of it.
        one_workspace_backend::play(server, &policy);
        const std::string origin(loopback_test_backend::kOrigin);
        makeRoot({{"COMPOSIO_PROXY_URL", origin + "/functions/v1/composio"}}, relayInfo(origin));
    }

    void makeRoot(std::map<std::string, std::string, std::less<>> connectorEnvironment,
                  PropertyListDict info) {
        auto dependencies = session_mount_root::dependencies(executor, server, opened);
        dependencies.modelEnvironment = modelEnvironment;
        dependencies.infoDictionary = std::move(info);
        dependencies.applicationSupportFolder = supportFolder;
        dependencies.defaults = defaults;
        dependencies.connectorEnvironment = std::move(connectorEnvironment);
        dependencies.inboundListenerPort = 0;
        root = std::make_unique<CompositionRoot>(std::move(dependencies));
    }

    // The connector a reply of `store` would call now.
    std::shared_ptr<ConnectorExecuting> connectorOf(const WorkspaceStore& store) const {
        return root->replyServices()->connectorFor(store.teamAccessWorkspaceID(),
                                                   store.backendAccessTokenProvider());
    }

    // The application's information dictionary, naming the backend's inference relay.
    static PropertyListDict relayInfo(const std::string& origin) {
        PropertyListDict info;
        info.set("VelnorInferenceRelayURL", origin + "/functions/v1/");
        return info;
    }

    template <typename Condition>
    bool settle(Condition condition) {
        return QTest::qWaitFor([&] {
            executor.runUntilIdle();
            return condition();
        });
    }

    void admitAndSignIn() {
        root->launchGate().activate();
        ASSERT_TRUE(settle([&] { return root->admissionStore()->state().admitsClient(); }));
        ASSERT_TRUE(settle([&] { return root->authStore()->phase().kind == P::signedOut; }));
        root->authViewModel().signIn();
        ASSERT_EQ(opened.size(), 1u);
        root->authStore()->handleCallback(session_mount_root::signInCallback(opened.back()));
        ASSERT_TRUE(settle([&] { return root->authStore()->phase().kind == P::signedIn; }));
    }

    // The mounted workspace's own store, once the window shows it.
    std::shared_ptr<WorkspaceStore> mountedStore() const {
        const auto& session = root->sessionStore();
        if (!session)
            return nullptr;
        auto* mounted = dynamic_cast<MountedWorkspaceStore*>(session->activeWorkspaceStore().get());
        return mounted ? mounted->store() : nullptr;
    }

    std::set<std::string> pathsSeen() const {
        std::set<std::string> paths;
        for (const auto& request : server.requests())
            paths.insert(request.path);
        return paths;
    }
};

TEST_F(SessionMountTest, SigningInMountsTheWorkspaceTheWindowShowsAndSigningOutUnmountsIt) {
    EXPECT_TRUE(root->isTenancyGateActive());
    EXPECT_EQ(root->shownStore(), root->workspaceStore());
    admitAndSignIn();

    // The session bootstraps, activates the one workspace and mounts it; the entry screens
    // follow it to the canvas.
    ASSERT_TRUE(settle([&] {
        return root->sessionStore() && root->sessionStore()->state().kind == K::workspaceReady &&
               root->shownStore() == mountedStore();
    }));
    const std::shared_ptr<WorkspaceStore> mounted = mountedStore();
    ASSERT_NE(mounted, root->workspaceStore());
    EXPECT_TRUE(root->workspaceEntry().isFollowingSession());
    EXPECT_EQ(root->workspaceEntry().screenName(), "canvas");

    // The window's view models are the mounted store's: a change there reaches them and leaves
    // the launch's store alone, and the root view is handed the new ones.
    EXPECT_EQ(root->rootViewProperties().value("mainFrame").value<MainFrameViewModel*>(),
              &root->mainFrame());
    EXPECT_EQ(root->rootViewProperties().value("sidebar").value<ChannelSidebarViewModel*>(),
              &root->sidebar());
    const WorkspaceChannel added = mounted->addChannel("mounted-only");
    mounted->openChannel(added.id);
    EXPECT_EQ(root->mainFrame().selectedChannelName(), QStringLiteral("mounted-only"));
    EXPECT_FALSE(root->sidebar().isEmpty());
    EXPECT_EQ(std::ranges::count_if(root->workspaceStore()->state().channels,
                                    [](const auto& c) { return c.name == "mounted-only"; }),
              0);

    // The tenant's services run against the backend with the session's token, and the
    // workspace's connector is lent to the replies.
    EXPECT_EQ(mounted->teamAccessWorkspaceID(), TenantID<WorkspaceScope>::parse(kWorkspaceID));
    EXPECT_NE(mounted->peopleAccess(), nullptr);
    ASSERT_TRUE(
        settle([&] { return pathsSeen().contains("/rest/v1/rpc/get_user_workspace_state"); }));
    for (const auto& request : server.requests()) {
        const bool tenantRequest = request.path == "/rest/v1/rpc/get_user_workspace_state" ||
                                   request.path.starts_with("/functions/v1/workspace");
        if (tenantRequest) {
            EXPECT_EQ(request.header("Authorization"), "Bearer access-1") << request.path;
        }
    }
    EXPECT_NE(connectorOf(*mounted), nullptr);
    // The launch's own store has no workspace to call a connector for.
    EXPECT_EQ(connectorOf(*root->workspaceStore()), nullptr);

    // Signing out tears the mount down: its services stop, the connector goes, and the window
    // is back on the launch's own store.
    root->authViewModel().signOut();
    ASSERT_TRUE(settle([&] { return root->shownStore() == root->workspaceStore(); }));
    EXPECT_EQ(root->sessionStore()->state().kind, K::signedOut);
    EXPECT_EQ(connectorOf(*mounted), nullptr);
    EXPECT_EQ(mounted->peopleAccess(), nullptr);
    EXPECT_FALSE(mounted->teamAccessWorkspaceID());
    EXPECT_EQ(mounted->channelMessageSession(), nullptr);
    const auto before = server.requests().size();
    executor.advance(std::chrono::seconds(30));
    executor.runUntilIdle();
    EXPECT_EQ(server.requests().size(), before);  // no poll outlives the mount

    // The local demo is the launch's own workspace, never a mount.
    root->authViewModel().setDemoName("Ada");
    root->authViewModel().enterLocalDemo();
    ASSERT_TRUE(settle([&] { return root->authStore()->phase().kind == P::signedIn; }));
    executor.runUntilIdle();
    EXPECT_EQ(root->shownStore(), root->workspaceStore());
    EXPECT_FALSE(root->workspaceEntry().isFollowingSession());
    EXPECT_EQ(root->workspaceEntry().screenName(), "canvas");
    EXPECT_EQ(root->sessionStore()->state().kind, K::signedOut);
}

// An explicit sign-out deletes the account's caches, and the session ledger records that wipe.
TEST_F(SessionMountTest, SigningOutRecordsTheCachePurgeInTheSessionLedger) {
    // The ledger's folder in a folder of the test's own: the ledger closes the folder above it
    // when it is the application's, and the system's temporary folder is not.
    testing::TempDir temporary;
    const auto diagnostics = temporary / "diagnostics";
    auto ledger =
        std::make_shared<SessionLedger>(diagnostics, [] { return timestampFromMillis(0); });
    ASSERT_TRUE(ledger->begin(Uuid::random(), "1.0", "1", "development"));
    SessionLedger::setShared(ledger);
    admitAndSignIn();
    ASSERT_TRUE(settle([&] {
        return root->sessionStore() && root->sessionStore()->state().kind == K::workspaceReady;
    }));
    root->workspaceEntry().signOut();
    ASSERT_TRUE(settle([&] { return root->sessionStore()->state().kind == K::signedOut; }));
    SessionLedger::setShared(nullptr);
    ledger->close();

    std::ifstream file(diagnostics / SessionLedger::fileName);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find(R"("wipe":"purge_all")"), std::string::npos) << text.str();
}

// The mounted workspace's agents answer through the backend's inference relay, for that workspace
// and on the session's token, although this device names no model of its own.
// The connectors page's proxy comes from composio.json alone: the development proxy the
// environment names for agent tools does not make it a service.
TEST_F(SessionMountTest, TheConnectorsPageHasNoServiceWithoutItsConfigurationFile) {
    auto* canvas = root->rootViewProperties().value("canvas").value<WorkspaceCanvasViewModel*>();
    ASSERT_NE(canvas, nullptr);
    auto* connectors = canvas->connectors();
    ASSERT_NE(connectors, nullptr);
    connectors->setTenantActive(true);
    connectors->setWorkspace(TenantID<WorkspaceScope>(Uuid::random()));
    connectors->appear();
    EXPECT_FALSE(connectors->hasService());
    EXPECT_EQ(connectors->answer(), ConnectorGalleryAnswer::unavailable());
    connectors->disappear();
}

TEST_F(SessionMountTest, TheMountedWorkspacesAgentsAnswerThroughTheInferenceRelay) {
    server.on("POST", "/functions/v1/inference/stream",
              FixtureResponse::sse(
                  {R"({"type":"text","text":"Shipping Friday."})", R"({"type":"done"})"}));
    admitAndSignIn();
    ASSERT_TRUE(settle([&] {
        return root->sessionStore() && root->sessionStore()->state().kind == K::workspaceReady &&
               root->shownStore() == mountedStore();
    }));
    const std::shared_ptr<WorkspaceStore> mounted = mountedStore();
    ASSERT_TRUE(mounted->agentRuntimeState().readyValue());
    EXPECT_EQ(mounted->agentRuntimeState().readyValue()->label, "Model provider");

    WorkspaceMember agent;
    agent.id = Uuid::random();
    agent.name = "Soline";
    agent.role = "Agent";
    agent.isAgent = true;
    mounted->addMembers({agent});
    const auto channel = mounted->addChannel("launch").id;
    mounted->openChannel(channel);
    mounted->sendMessage("When do we ship?");
    ASSERT_TRUE(settle([&] { return !mounted->isReplyPending(channel); }));
    EXPECT_EQ(mounted->messages(channel).back().text, "Shipping Friday.");
    const auto requests = server.requests();
    const auto relayed =
        std::ranges::find(requests, "/functions/v1/inference/stream", &RecordedRequest::path);
    ASSERT_NE(relayed, requests.end());
    EXPECT_EQ(relayed->header("Authorization"), "Bearer access-1");
    EXPECT_EQ(relayed->header("X-Velnor-Workspace-ID"), kWorkspaceID);
}

// A build whose environment names no connector proxy takes the one its information dictionary
// names: the mounted workspace's replies have a connector.
TEST_F(SessionMountTest, TheInformationDictionarysConnectorProxyIsMountedWithoutTheEnvironment) {
    const std::string origin(loopback_test_backend::kOrigin);
    auto info = relayInfo(origin);
    info.set("VelnorComposioProxyURL", origin + "/functions/v1/composio");
    root.reset();
    makeRoot({}, std::move(info));
    admitAndSignIn();
    ASSERT_TRUE(settle([&] { return mountedStore() && root->shownStore() == mountedStore(); }));
    EXPECT_NE(connectorOf(*mountedStore()), nullptr);
}

// Whether a connector is mounted is asked afresh of the store's workspace and backend tokens, the
// environment and the information dictionary on every call.
TEST_F(SessionMountTest, WhetherAConnectorIsMountedIsAskedAfreshOnEveryCall) {
    admitAndSignIn();
    ASSERT_TRUE(settle([&] { return mountedStore() && root->shownStore() == mountedStore(); }));
    const auto store = mountedStore();
    const std::string origin(loopback_test_backend::kOrigin);
    PropertyListDict info;
    info.set("VelnorComposioProxyURL", origin + "/functions/v1/composio");
    const auto policy = EnvironmentPolicy::resolve(AuthBuildFlavor::development, {}, true);
    EXPECT_TRUE(workspaceConnectorMounted(*store, {}, &info, policy));
    EXPECT_FALSE(workspaceConnectorMounted(*store, {}, nullptr, policy));
    const auto tokens = store->backendAccessTokenProvider();
    ASSERT_NE(tokens, nullptr);
    store->setBackendAccessTokenProvider(nullptr);
    EXPECT_FALSE(workspaceConnectorMounted(*store, {}, &info, policy)) << "no tokens, no connector";
    store->setBackendAccessTokenProvider(tokens);
    EXPECT_TRUE(workspaceConnectorMounted(*store, {}, &info, policy));
}

// The global record of builds without tenancy is sealed away when the session bootstraps; the
// launch's own workspace keeps its record, an earlier build's included, out of its way.
struct SessionMountQuarantineTest : SessionMountTest {
    static Bytes launchRecord() {
        PersistedWorkspaceState state;
        state.driveDisplayPath = "Launch drive";
        return toBytes(encodePersistedWorkspaceState(state));
    }
    void SetUp() override {
        // Where an earlier build saved the launch workspace.
        defaults->setData(VelnorWorkspacePersistence::stateKey, launchRecord());
        SessionMountTest::SetUp();
    }
};

TEST_F(SessionMountQuarantineTest, TheBootstrapSealsTheGlobalRecordAndLeavesTheLaunchWorkspaces) {
    using Q = LegacyDataQuarantine;
    // The launch workspace took its earlier record over at once, and opened on it.
    EXPECT_EQ(defaults->data(VelnorWorkspacePersistence::launchStateKey), launchRecord());
    EXPECT_FALSE(defaults->contains(Q::stateKey));
    EXPECT_TRUE(root->workspaceStore()->state().didRestorePersistedState);

    // A global record as a build without tenancy left it.
    defaults->setData(Q::stateKey, toBytes("an earlier build's global workspace"));
    EXPECT_FALSE(defaults->contains(Q::tombstoneKey));
    admitAndSignIn();
    ASSERT_TRUE(settle([&] {
        return root->sessionStore() && root->sessionStore()->state().kind == K::workspaceReady;
    }));
    EXPECT_EQ(defaults->string(Q::tombstoneKey), Q::stableMigrationID);
    EXPECT_FALSE(defaults->contains(Q::stateKey));
    EXPECT_FALSE(defaults->contains(Q::pendingKey));
    EXPECT_EQ(defaults->data(VelnorWorkspacePersistence::launchStateKey), launchRecord());
}

// Retrying the session seals again: the global record an earlier build wrote back after the
// first seal goes away on the retry, before the workspaces are resolved once more.
TEST_F(SessionMountQuarantineTest, ARetrySealsTheGlobalRecordWrittenBackSinceTheBootstrap) {
    using Q = LegacyDataQuarantine;
    const Bytes global = toBytes("an earlier build's global workspace");
    defaults->setData(Q::stateKey, global);
    admitAndSignIn();
    ASSERT_TRUE(settle([&] {
        return root->sessionStore() && root->sessionStore()->state().kind == K::workspaceReady;
    }));
    ASSERT_FALSE(defaults->contains(Q::stateKey));

    defaults->setData(Q::stateKey, global);
    root->sessionStore()->retry();
    EXPECT_FALSE(defaults->contains(Q::stateKey));
    EXPECT_FALSE(defaults->contains(Q::pendingKey));
    EXPECT_EQ(defaults->string(Q::tombstoneKey), Q::stableMigrationID);
    ASSERT_TRUE(settle([&] { return root->sessionStore()->state().kind == K::workspaceReady; }));
    EXPECT_FALSE(defaults->contains(Q::stateKey));
    EXPECT_EQ(defaults->data(VelnorWorkspacePersistence::launchStateKey), launchRecord());
}

// A recheck that refuses the build holds the session: the mounted workspace's services stop and
// its connector goes, and the window keeps nothing running until a recheck admits the build again.
TEST_F(SessionMountTest, ARefusedBuildSuspendsTheMountUntilItIsAdmittedAgain) {
    admitAndSignIn();
    ASSERT_TRUE(settle([&] { return mountedStore() && root->shownStore() == mountedStore(); }));
    const std::shared_ptr<WorkspaceStore> mounted = mountedStore();
    ASSERT_NE(connectorOf(*mounted), nullptr);

    policy.refused = true;
    root->launchGate().activate();
    ASSERT_TRUE(settle([&] { return root->sessionStore()->isClientPolicySuspended(); }));
    EXPECT_EQ(connectorOf(*mounted), nullptr);
    EXPECT_EQ(mounted->peopleAccess(), nullptr);
    EXPECT_EQ(mounted->channelMessageSession(), nullptr);

    policy.refused = false;
    root->launchGate().activate();
    ASSERT_TRUE(settle([&] { return !root->sessionStore()->isClientPolicySuspended(); }));
    EXPECT_EQ(mountedStore(), mounted);  // the same mount, resumed
    EXPECT_NE(connectorOf(*mounted), nullptr);
    EXPECT_NE(mounted->peopleAccess(), nullptr);
    EXPECT_NE(mounted->channelMessageSession(), nullptr);
}

// The texting road's environment: a bridge, a webhook secret, a model and one linked sender.
struct SessionMountWithTextingTest : SessionMountTest {
    testing::TempDir folder;
    SessionMountWithTextingTest() {
        modelEnvironment = {
            {"VELNOR_IMESSAGE_BRIDGE_URL", "http://127.0.0.1:9"},
            {"VELNOR_IMESSAGE_BRIDGE_SECRET", "bridge-secret"},
            {"VELNOR_INBOUND_WEBHOOK_SECRET", "webhook-secret"},
            {"ANTHROPIC_API_KEY", "sk-ant-test"},
            {"VELNOR_INBOUND_SENDER_LINKS", "ada@example.com=Ada"},
        };
        supportFolder = folder.path();
    }
};

// A recheck of an admitted build keeps the session's syncs, the listener and the window while it
// runs; a return to the front rechecks only after a long absence; only an answer that refuses the
// build holds the session and the listener.
TEST_F(SessionMountWithTextingTest, ARecheckKeepsTheSessionAndTheListenerUnlessTheBuildIsRefused) {
    ASSERT_NE(root->inboundReceiver(), nullptr);
    EXPECT_FALSE(root->inboundReceiver()->isListening()) << "built stopped";
    std::chrono::steady_clock::time_point now{};
    root->launchGate().setNow([&] { return now; });
    admitAndSignIn();
    ASSERT_TRUE(settle([&] { return mountedStore() && root->shownStore() == mountedStore(); }));
    EXPECT_TRUE(root->inboundReceiver()->isListening()) << "allowed: listening";
    const std::shared_ptr<WorkspaceStore> mounted = mountedStore();
    const auto screen = root->launchGate().screenName();

    root->launchGate().activate();
    EXPECT_EQ(root->admissionStore()->state().kind, ClientVersionAdmissionState::Kind::checking);
    EXPECT_FALSE(root->sessionStore()->isClientPolicySuspended());
    EXPECT_NE(mounted->channelMessageSession(), nullptr);
    EXPECT_TRUE(root->inboundReceiver()->isListening());
    EXPECT_EQ(root->launchGate().screenName(), screen);
    ASSERT_TRUE(settle([&] { return !root->admissionStore()->isFetching(); }));
    EXPECT_FALSE(root->sessionStore()->isClientPolicySuspended());

    // A short absence: no recheck.
    root->launchGate().applicationInactive();
    now += std::chrono::minutes(9);
    root->launchGate().applicationActive();
    EXPECT_FALSE(root->admissionStore()->isFetching());

    // A long one: checked again, everything kept while it runs; a refusal then holds both.
    policy.refused = true;
    root->launchGate().applicationInactive();
    now += LaunchGateViewModel::recheckAfterInactivity;
    root->launchGate().applicationActive();
    EXPECT_EQ(root->admissionStore()->state().kind, ClientVersionAdmissionState::Kind::checking);
    EXPECT_FALSE(root->sessionStore()->isClientPolicySuspended());
    EXPECT_TRUE(root->inboundReceiver()->isListening());
    ASSERT_TRUE(settle([&] { return root->sessionStore()->isClientPolicySuspended(); }));
    EXPECT_FALSE(root->inboundReceiver()->isListening());
    EXPECT_EQ(root->launchGate().screenName(), "minimumVersion");
}

// A build that needs no version check is `bypassed`: admitted, but it neither starts the
// updater's checks nor listens for texts.
TEST(SessionMountBypassed, ABypassedBuildDoesNotListenForTexts) {
    ManualMainExecutor executor;
    testing::TempDir folder;
    CompositionRoot root({
        .executor = executor,
        .clock = executor.clock(),
        .sleeper = executor.clock(),
        .keychain = std::make_shared<InMemoryKeychainStore>(),
        .http = std::make_shared<CurlHttpTransport>(),
        .resolveConfiguration =
            [] { return AuthConfigurationResult(AuthConfigurationUnconfigured{}); },
        .openURL = [](const std::string&) { return true; },
        .flavor = AuthBuildFlavor::development,
        .modelEnvironment = {{"VELNOR_IMESSAGE_BRIDGE_URL", "http://127.0.0.1:9"},
                             {"VELNOR_IMESSAGE_BRIDGE_SECRET", "bridge-secret"},
                             {"VELNOR_INBOUND_WEBHOOK_SECRET", "webhook-secret"},
                             {"ANTHROPIC_API_KEY", "sk-ant-test"},
                             {"VELNOR_INBOUND_SENDER_LINKS", "ada@example.com=Ada"}},
        .applicationSupportFolder = folder.path(),
        .inboundListenerPort = 0,
    });
    root.launchGate().activate();
    executor.runUntilIdle();
    EXPECT_EQ(root.admissionStore()->state(), ClientVersionAdmissionState::bypassed());
    ASSERT_NE(root.inboundReceiver(), nullptr);
    EXPECT_FALSE(root.inboundReceiver()->isListening());
}

// Outside the session mount the launch's own store is the signed-in person's, and a test build
// never mounts.
TEST(SessionMountGate, WithoutTheTenancyGateTheLaunchStoreTakesTheIdentity) {
    FixtureHttpServer server;
    server.on("POST", "/auth/v1/token", [](const RecordedRequest&) {
        return FixtureResponse::json(200,
                                     {{"access_token", "access-1"},
                                      {"refresh_token", "refresh-1"},
                                      {"expires_in", 3600},
                                      {"user", {{"id", kUserID}, {"email", "ada@example.com"}}}});
    });
    ManualMainExecutor executor;
    std::vector<std::string> opened;
    CompositionRoot root({
        .executor = executor,
        .clock = executor.clock(),
        .sleeper = executor.clock(),
        .keychain = std::make_shared<InMemoryKeychainStore>(),
        .http = std::make_shared<CurlHttpTransport>(),
        .resolveConfiguration =
            [&] {
                return ValidatedAuthConfiguration::development({server.baseUrl(), "anon-key"});
            },
        .openURL =
            [&](const std::string& url) {
                opened.push_back(url);
                return true;
            },
        .environment = {{"VELNOR_WORKSPACE_TENANCY", "1"}},
    });
    EXPECT_FALSE(root.isTenancyGateActive());
    root.launchGate().activate();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        executor.runUntilIdle();
        return root.authStore()->phase().kind == P::signedOut;
    }));
    root.authViewModel().signIn();
    ASSERT_EQ(opened.size(), 1u);
    root.authStore()->handleCallback(session_mount_root::signInCallback(opened.back()));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        executor.runUntilIdle();
        return root.authStore()->phase().kind == P::signedIn;
    }));
    EXPECT_EQ(root.sessionStore(), nullptr);
    EXPECT_EQ(root.shownStore(), root.workspaceStore());
    EXPECT_EQ(root.workspaceStore()->signedInAuthUserID(), std::optional<std::string>(kUserID));
}

}  // namespace
}  // namespace velnor
