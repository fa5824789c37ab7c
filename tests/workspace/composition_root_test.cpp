// Before any Qt header: the store's state has a member named `signals`, a Qt keyword macro.
#include "core/stores/workspace/workspace_store.h"
// Before Qt too: the log has `emit`, a Qt keyword macro.
#include "tests/support/log_capture.h"

#include "workspace/app/composition_root.h"
#include "workspace/viewmodels/entry/workspace_entry_view_model.h"

#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <fstream>

#include "core/platform/storage/user_defaults.h"
#include "core/services/team_access/access_token_providers.h"
#include "core/stores/admission/client_version_admission_store.h"
#include "core/stores/invitation_acceptance_store.h"
#include "core/stores/session/app_session_store.h"
#include "core/tenancy/workspace_repository.h"
#include "tests/support/fixture_http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/workspace/signed_in_root_fixture.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/directory/agent_directory_view_model.h"
#include "workspace/viewmodels/entry/auth_view_model.h"
#include "workspace/viewmodels/entry/configuration_blocked_gate_view_model.h"
#include "workspace/viewmodels/entry/launch_gate_view_model.h"
#include "workspace/viewmodels/entry/minimum_version_gate_view_model.h"
#include "workspace/viewmodels/entry/sign_in_gate_view_model.h"
#include "workspace/viewmodels/passport/agent_passport_view_model.h"
#include "workspace/viewmodels/settings/settings_view_model.h"
#include "workspace/viewmodels/shell/main_frame_view_model.h"
#include "workspace/viewmodels/shell/workspace_canvas_view_model.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"
#include "workspace/viewmodels/sidebar/sidebar_account_row_view_model.h"
#include "workspace/viewmodels/workspace_menu/account_menu_card_view_model.h"

namespace velnor {
namespace {

using P = AuthPhase::Kind;

struct CompositionRootTest : SignedInRootTest {
    void SetUp() override {
        playAuthService();
        server.on("GET", "/functions/v1/workspace-bootstrap", FixtureResponse::empty(503));
        makeRoot();
    }
};

TEST_F(CompositionRootTest, HandsTheRootViewItsViewModels) {
    const QVariantMap properties = root->rootViewProperties();
    EXPECT_EQ(properties.value("auth").value<AuthViewModel*>(), &root->authViewModel());
    EXPECT_EQ(properties.value("launchGate").value<LaunchGateViewModel*>(), &root->launchGate());
    EXPECT_EQ(properties.value("signInGate").value<SignInGateViewModel*>(), &root->signInGate());
    EXPECT_EQ(properties.value("minimumVersionGate").value<MinimumVersionGateViewModel*>(),
              &root->minimumVersionGate());
    EXPECT_EQ(properties.value("configurationBlocked").value<ConfigurationBlockedGateViewModel*>(),
              &root->configurationBlocked());
    EXPECT_EQ(properties.value("mainFrame").value<MainFrameViewModel*>(), &root->mainFrame());
    EXPECT_EQ(properties.value("sidebar").value<ChannelSidebarViewModel*>(), &root->sidebar());
    EXPECT_EQ(properties.value("conversation").value<ConversationViewModel*>(),
              &root->conversation());
    EXPECT_EQ(properties.value("workspaceEntry").value<WorkspaceEntryViewModel*>(),
              &root->workspaceEntry());
    // The canvas, whose account menu is the one the account row opens.
    EXPECT_EQ(properties.value("canvas").value<WorkspaceCanvasViewModel*>(), &root->canvas());
    EXPECT_EQ(root->accountRow().menuCard(), root->canvas().accountMenu());
}

TEST_F(CompositionRootTest, ATestBuildIsAdmittedWithoutAskingTheBackend) {
    EXPECT_FALSE(root->admissionStore()->requiresCheck());
    root->launchGate().activate();
    EXPECT_EQ(root->admissionStore()->state(), ClientVersionAdmissionState::bypassed());
    EXPECT_EQ(root->launchGate().screenName(), "signIn");
}

// A development build with a backend checks its version there, and is held on the gate until the
// backend admits it. The loopback backend is not https, so the check cannot pass.
// A production build whose configuration is blocked has no backend to ask for its version
// policy: the check cannot admit it, so the window stays on the version gate and no sign-in store
// (nor its saved session) is touched.
TEST(CompositionRootAdmission, AProductionBuildWithABlockedConfigurationIsNeverAdmitted) {
    ManualMainExecutor executor;
    int resolutions = 0;
    CompositionRoot root(CompositionRoot::Dependencies{
        .executor = executor,
        .clock = executor.clock(),
        .sleeper = executor.clock(),
        .keychain = std::make_shared<InMemoryKeychainStore>(),
        .http = std::make_shared<CurlHttpTransport>(),
        .resolveConfiguration =
            [&] {
                ++resolutions;
                return AuthConfigurationError{AuthConfigurationErrorCode::missingResource};
            },
        .openURL = [](const std::string&) { return true; },
        .flavor = AuthBuildFlavor::production,
    });
    EXPECT_TRUE(root.admissionStore()->requiresCheck());
    EXPECT_EQ(resolutions, 1);
    EXPECT_EQ(root.authStore(), nullptr);
    root.launchGate().activate();
    ASSERT_TRUE(executor.runUntil([&] { return !root.admissionStore()->isFetching(); }));
    EXPECT_EQ(root.admissionStore()->state().kind, ClientVersionAdmissionState::Kind::failed);
    EXPECT_EQ(root.launchGate().screenName(), "minimumVersion");
    EXPECT_EQ(root.authStore(), nullptr);
    EXPECT_EQ(resolutions, 1);
}

// A root of `flavor` over an in-memory keychain, whose build has no sign-in configuration.
CompositionRoot::Dependencies withoutConfiguration(ManualMainExecutor& executor,
                                                   AuthBuildFlavor flavor) {
    return {
        .executor = executor,
        .clock = executor.clock(),
        .sleeper = executor.clock(),
        .keychain = std::make_shared<InMemoryKeychainStore>(),
        .http = std::make_shared<CurlHttpTransport>(),
        .resolveConfiguration =
            [] { return AuthConfigurationError{AuthConfigurationErrorCode::missingResource}; },
        .openURL = [](const std::string&) { return true; },
        .flavor = flavor,
    };
}

// Defaults that tell whether anything read or wrote them (only the store reads the earlier
// domain's).
class WatchedDefaults final : public UserDefaults {
  public:
    std::optional<Json> value(std::string_view) const override {
        read = true;
        return std::nullopt;
    }
    void setValue(std::string_view, Json) override { written = true; }
    void removeValue(std::string_view) override { written = true; }
    mutable bool read = false;
    bool written = false;
};

// The stored appearance is applied first: before the store, the sign-in configuration, the
// admission and the launch hooks are made.
TEST(CompositionRootLaunch, TheStoredAppearanceIsAppliedBeforeAnythingElseOfTheLaunch) {
    ManualMainExecutor executor;
    auto dependencies = withoutConfiguration(executor, AuthBuildFlavor::development);
    dependencies.arguments = {"velnor"};
    dependencies.defaults = std::make_shared<InMemoryUserDefaults>();
    dependencies.defaults->setValue(appearance_mode::defaultsKey, Json("dark"));
    auto legacy = std::make_shared<WatchedDefaults>();
    dependencies.legacyDefaults = legacy;
    bool configurationAsked = false;
    dependencies.resolveConfiguration = [&configurationAsked] {
        configurationAsked = true;
        return AuthConfigurationResult(
            AuthConfigurationError{AuthConfigurationErrorCode::missingResource});
    };
    std::optional<bool> dark;
    bool storeMadeBefore = true;
    bool configurationAskedBefore = true;
    dependencies.appearanceApplied = [&](AppearanceController& appearance) {
        dark = appearance.dark();
        storeMadeBefore = legacy->read;
        configurationAskedBefore = configurationAsked;
    };
    CompositionRoot root(std::move(dependencies));
    ASSERT_TRUE(dark.has_value()) << "never told";
    EXPECT_TRUE(*dark) << "the stored choice is not applied";
    EXPECT_FALSE(storeMadeBefore);
    EXPECT_FALSE(configurationAskedBefore);
    // What the probes watch does happen in this launch, later.
    EXPECT_TRUE(legacy->read);
    EXPECT_TRUE(configurationAsked);
    EXPECT_TRUE(root.appearance().dark());
}

// "--settings-section" chooses the section the settings page opens on in every flavour.
TEST(CompositionRootSettings, AProductionBuildOpensSettingsOnTheLaunchSection) {
    ManualMainExecutor executor;
    auto dependencies = withoutConfiguration(executor, AuthBuildFlavor::production);
    dependencies.arguments = {"velnor", "--settings-section", "Memory"};
    CompositionRoot root(std::move(dependencies));
    ASSERT_NE(root.shownStore(), nullptr);
    root.shownStore()->setOverlayPresented(WorkspaceOverlay::settings, true);
    executor.runUntilIdle();
    EXPECT_EQ(root.settings().selectedSection(), "Memory");
}

// "--golden-scene" keeps every store's motion off whatever the flavour: a production build opens
// the saved workspace and not the reference scene, and its store is still.
TEST(CompositionRootLaunch, TheReferenceSceneArgumentQuietsMotionInEveryFlavour) {
    for (const auto flavor : {AuthBuildFlavor::production, AuthBuildFlavor::internalQA}) {
        SCOPED_TRACE(static_cast<int>(flavor));
        for (const bool golden : {false, true}) {
            ManualMainExecutor executor;
            auto dependencies = withoutConfiguration(executor, flavor);
            dependencies.arguments = {"velnor"};
            if (golden)
                dependencies.arguments.push_back("--golden-scene");
            CompositionRoot root(std::move(dependencies));
            ASSERT_NE(root.workspaceStore(), nullptr);
            ASSERT_TRUE(root.workspaceStore()->state().motionEffectsEnabled);
            EXPECT_EQ(root.workspaceStore()->motionEffectsActive(), !golden) << golden;
        }
    }
}

// The store of the launch keeps the data mode the process gives; without one, the mode of the
// flavour and the environment.
TEST(CompositionRootLaunch, TheLaunchStoreKeepsTheProcesssDataMode) {
    const auto given = EnvironmentPolicy{RuntimeDataMode::qaFixtures("run-7"), true};
    for (const auto& policy : {std::optional(given), std::optional<EnvironmentPolicy>()}) {
        ManualMainExecutor executor;
        auto dependencies = withoutConfiguration(executor, AuthBuildFlavor::development);
        dependencies.environment = {{"VELNOR_DEVELOPER_ID", "ada"}};
        dependencies.environmentPolicy = policy;
        CompositionRoot root(std::move(dependencies));
        ASSERT_NE(root.workspaceStore(), nullptr);
        EXPECT_EQ(
            root.workspaceStore()->environmentPolicy(),
            policy.value_or(EnvironmentPolicy{RuntimeDataMode::localDevelopment("ada"), true}));
    }
}

// "--passport-tab" and "--passport-slow" open passports on the tab asked for and delay the
// passport asked for at launch in every build but production; "--qa-compose" pre-fills the draft
// (as the editor appears) in development and test builds only.
TEST(CompositionRootLaunch, PassportArgumentsOutsideProductionAndTheDraftOnlyInDevelopment) {
    using F = AuthBuildFlavor;
    for (const F flavor : {F::development, F::test, F::internalQA, F::production}) {
        SCOPED_TRACE(static_cast<int>(flavor));
        const bool passportTaken = flavor != F::production;
        const bool draftTaken = flavor == F::development || flavor == F::test;
        ManualMainExecutor executor;
        CompositionRoot root(CompositionRoot::Dependencies{
            .executor = executor,
            .clock = executor.clock(),
            .sleeper = executor.clock(),
            .keychain = std::make_shared<InMemoryKeychainStore>(),
            .http = std::make_shared<CurlHttpTransport>(),
            .resolveConfiguration =
                [] { return AuthConfigurationResult(AuthConfigurationUnconfigured{}); },
            .openURL = [](const std::string&) { return true; },
            .flavor = flavor,
            .arguments = {"velnor", "--passport-tab", "Skills", "--passport-slow", "--qa-compose",
                          "Hello team"},
        });
        ASSERT_NE(root.shownStore(), nullptr);
        ASSERT_NE(root.canvas().passport(), nullptr);
        EXPECT_EQ(root.canvas().passport()->tab() == "Skills", passportTaken);
        // Taken as the composer's editor appears.
        auto* composer = root.conversation().composer();
        EXPECT_TRUE(composer->draft().isEmpty());
        composer->editorAppeared();
        EXPECT_EQ(composer->draft() == QStringLiteral("Hello team"), draftTaken);
        root.shownStore()->setDirectoryPassportAgentName("Scout");
        root.shownStore()->showAgentDirectory();
        executor.runUntilIdle();
        ASSERT_NE(root.canvas().directory(), nullptr);
        EXPECT_EQ(root.canvas().directory()->isSlowPassportPending(), passportTaken);
    }
}

// Without an application support folder the Invites pane reads the old outbox from
// "Velnor/invite-outbox.json" in the temporary folder.
TEST(CompositionRootSettings, WithoutASupportFolderTheOutboxIsReadFromTheTemporaryFolder) {
    testing::TempDir temporary;
    std::filesystem::create_directories(temporary.path() / "Velnor");
    std::ofstream(temporary.path() / "Velnor" / "invite-outbox.json")
        << R"([{"addresses":["ada@example.com"],"workspaceName":"A","queuedAt":1}])";
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before ? before : "";
    setenv("TMPDIR", temporary.path().c_str(), 1);
    ManualMainExecutor executor;
    CompositionRoot root(CompositionRoot::Dependencies{
        .executor = executor,
        .clock = executor.clock(),
        .sleeper = executor.clock(),
        .keychain = std::make_shared<InMemoryKeychainStore>(),
        .http = std::make_shared<CurlHttpTransport>(),
        .resolveConfiguration =
            [] { return AuthConfigurationError{AuthConfigurationErrorCode::missingResource}; },
        .openURL = [](const std::string&) { return true; },
        .arguments = {"velnor", "--settings-section", "Invites"},
    });
    if (before)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    ASSERT_NE(root.shownStore(), nullptr);
    root.shownStore()->setOverlayPresented(WorkspaceOverlay::settings, true);
    // Read on a worker: its answer arrives through the main executor.
    ASSERT_TRUE(executor.runUntil([&] { return !root.settings().addressRows().empty(); }));
    ASSERT_EQ(root.settings().addressRows().size(), 1u);
    EXPECT_EQ(root.settings().addressRows()[0].address, "ada@example.com");
}

TEST(CompositionRootAdmission, ADevelopmentBuildWithABackendChecksItsVersion) {
    ManualMainExecutor executor;
    CompositionRoot root(CompositionRoot::Dependencies{
        .executor = executor,
        .clock = executor.clock(),
        .sleeper = executor.clock(),
        .keychain = std::make_shared<InMemoryKeychainStore>(),
        .http = std::make_shared<CurlHttpTransport>(),
        .resolveConfiguration =
            [] {
                return ValidatedAuthConfiguration::development({"http://127.0.0.1:9", "anon-key"});
            },
        .openURL = [](const std::string&) { return true; },
        .flavor = AuthBuildFlavor::development,
    });
    EXPECT_TRUE(root.admissionStore()->requiresCheck());
    EXPECT_EQ(root.launchGate().screenName(), "minimumVersion");
    root.launchGate().activate();
    ASSERT_TRUE(executor.runUntil([&] { return !root.admissionStore()->isFetching(); }));
    EXPECT_EQ(root.admissionStore()->state(),
              ClientVersionAdmissionState::failed("CLIENT-POLICY-002"));
    EXPECT_EQ(root.launchGate().screenName(), "minimumVersion");
}

// ---- the launch: flavour, arguments and backend decide what the window opens on ----------------

struct LaunchRow {
    AuthBuildFlavor flavor;
    std::vector<std::string> arguments;
    AuthConfigurationResult configuration;
    VelnorLaunchMode mode;
    bool gated;
    bool resolvesConfiguration;
    bool checksVersion;
    const char* screen;  // once the launch has settled
    bool fixtures;
};

AuthConfigurationResult backend() {
    // Nothing listens there: a version check fails, and no session is stored to restore.
    return ValidatedAuthConfiguration::development({"https://127.0.0.1:9", "anon-key"});
}

TEST(CompositionRootLaunch, TheGateAcrossFlavoursLaunchModesAndBackends) {
    using F = AuthBuildFlavor;
    using M = VelnorLaunchMode;
    const AuthConfigurationResult none = AuthConfigurationUnconfigured{};
    const AuthConfigurationResult blocked =
        AuthConfigurationError{AuthConfigurationErrorCode::missingResource};
    const LaunchRow rows[] = {
        // Internal QA without a backend: straight to the saved fixture workspace.
        {F::internalQA,
         {"velnor"},
         none,
         M::persistedWorkspace,
         true,
         true,
         false,
         "workspace",
         true},
        // Internal QA never checks its version; with a backend it asks who is signing in.
        {F::internalQA,
         {"velnor"},
         backend(),
         M::persistedWorkspace,
         true,
         true,
         false,
         "signIn",
         true},
        // The reference scene is outside the gates and looks for no backend at all.
        {F::internalQA,
         {"velnor", "--golden-scene"},
         backend(),
         M::goldenScene,
         false,
         false,
         false,
         "workspace",
         true},
        {F::development,
         {"velnor", "--search"},
         backend(),
         M::persistedWorkspace,
         false,
         false,
         false,
         "workspace",
         false},
        {F::development,
         {"velnor"},
         none,
         M::persistedWorkspace,
         true,
         true,
         false,
         "workspace",
         false},
        // A development build with a backend checks its version there and cannot pass here.
        {F::development,
         {"velnor"},
         backend(),
         M::persistedWorkspace,
         true,
         true,
         true,
         "minimumVersion",
         false},
        // Production ignores its arguments; the placeholder configuration is blocked, so the
        // check has no backend to ask and cannot pass.
        {F::production,
         {"velnor", "--golden-scene"},
         blocked,
         M::persistedWorkspace,
         true,
         true,
         true,
         "minimumVersion",
         false},
        // A development build whose configuration is blocked checks too, and cannot pass.
        {F::development,
         {"velnor"},
         blocked,
         M::persistedWorkspace,
         true,
         true,
         true,
         "minimumVersion",
         false},
        {F::test, {"velnor"}, backend(), M::persistedWorkspace, true, true, false, "signIn", false},
    };
    for (const LaunchRow& row : rows) {
        SCOPED_TRACE(std::string(enumName(row.flavor)) + " " +
                     ::testing::PrintToString(row.arguments));
        ManualMainExecutor executor;
        int resolved = 0;
        auto root = std::make_unique<CompositionRoot>(CompositionRoot::Dependencies{
            .executor = executor,
            .clock = executor.clock(),
            .sleeper = executor.clock(),
            .keychain = std::make_shared<InMemoryKeychainStore>(),
            .http = std::make_shared<CurlHttpTransport>(),
            .resolveConfiguration =
                [&] {
                    ++resolved;
                    return row.configuration;
                },
            .openURL = [](const std::string&) { return true; },
            .flavor = row.flavor,
            .arguments = row.arguments,
        });
        EXPECT_EQ(root->launchMode(), row.mode);
        EXPECT_EQ(root->isGateEligible(), row.gated);
        EXPECT_EQ(resolved > 0, row.resolvesConfiguration);
        EXPECT_EQ(root->admissionStore()->requiresCheck(), row.checksVersion);
        EXPECT_EQ(root->workspaceStore()->allowsFixtureContent(), row.fixtures);
        // A build that checks its version makes its sign-in store only once admitted.
        EXPECT_EQ(root->authStore() == nullptr, row.checksVersion);
        root->launchGate().activate();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            executor.runUntilIdle();
            return !root->admissionStore()->isFetching() &&
                   (!root->authStore() || root->authStore()->phase().kind != P::signingIn);
        }));
        EXPECT_EQ(root->launchGate().screenName(), row.screen);
        root.reset();
    }
}

// What the window showed at quit is what the next launch opens on.
TEST(CompositionRootLaunch, TheWorkspaceSavedAtQuitIsTheOneTheNextLaunchOpens) {
    ManualMainExecutor executor;
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    const auto launch = [&] {
        return std::make_unique<CompositionRoot>(CompositionRoot::Dependencies{
            .executor = executor,
            .clock = executor.clock(),
            .sleeper = executor.clock(),
            .keychain = std::make_shared<InMemoryKeychainStore>(),
            .http = std::make_shared<CurlHttpTransport>(),
            .resolveConfiguration = [] { return AuthConfigurationUnconfigured{}; },
            .openURL = [](const std::string&) { return true; },
            .flavor = AuthBuildFlavor::internalQA,
            .arguments = {"velnor"},
            .defaults = defaults,
        });
    };
    auto first = launch();
    EXPECT_FALSE(first->workspaceStore()->state().didRestorePersistedState);
    const auto names = [](const WorkspaceStore& store) {
        std::vector<std::pair<Uuid, std::string>> result;
        for (const auto& channel : store.channels())
            result.emplace_back(channel.id, channel.name);
        return result;
    };
    const auto channels = names(*first->workspaceStore());
    ASSERT_FALSE(channels.empty());
    first->saveWorkspaceAtQuit();  // waits for the disk
    EXPECT_TRUE(defaults->value(VelnorWorkspacePersistence::launchStateKey));
    first.reset();

    auto second = launch();
    EXPECT_TRUE(second->workspaceStore()->state().didRestorePersistedState);
    EXPECT_EQ(names(*second->workspaceStore()), channels);
    EXPECT_EQ(second->mainFrame().selectedChannelName(), QStringLiteral("Product Delivery Pod"));
}

// An internal-QA launch without a backend, whose settings file read with `issue`.
std::unique_ptr<CompositionRoot> qaLaunch(
    ManualMainExecutor& executor,
    std::optional<JsonFileUserDefaults::LoadIssue> issue = std::nullopt,
    std::vector<std::string> arguments = {"velnor"},
    std::shared_ptr<UserDefaults> defaults = std::make_shared<InMemoryUserDefaults>(),
    std::shared_ptr<UserDefaults> legacyDefaults = nullptr) {
    return std::make_unique<CompositionRoot>(CompositionRoot::Dependencies{
        .executor = executor,
        .clock = executor.clock(),
        .sleeper = executor.clock(),
        .keychain = std::make_shared<InMemoryKeychainStore>(),
        .http = std::make_shared<CurlHttpTransport>(),
        .resolveConfiguration = [] { return AuthConfigurationUnconfigured{}; },
        .openURL = [](const std::string&) { return true; },
        .flavor = AuthBuildFlavor::internalQA,
        .arguments = std::move(arguments),
        .defaults = std::move(defaults),
        .legacyDefaults = std::move(legacyDefaults),
        .defaultsLoadIssue = std::move(issue),
    });
}

// A sign-in link that arrives while this copy has no sign-in set up is only logged.
TEST(CompositionRootLaunch, ASignInLinkWithoutSignInSetUpChangesNothingInTheWindow) {
    ManualMainExecutor executor;
    const auto root = qaLaunch(executor);
    executor.runUntilIdle();
    const auto before = root->workspaceStore()->toastMessage();
    root->authStore()->handleCallback("velnor://auth/callback?code=abc&state=xyz");
    executor.runUntilIdle();
    EXPECT_EQ(root->workspaceStore()->toastMessage(), before);
}

// A settings file that was damaged and set aside is named in the window, once it is up.
TEST(CompositionRootLaunch, ADamagedSavedWorkspaceIsToldInTheWindow) {
    ManualMainExecutor executor;
    const auto kept = std::filesystem::path("/tmp/velnor-test/standard.corrupt-1.json");
    const auto root = qaLaunch(
        executor, JsonFileUserDefaults::LoadIssue{JsonFileUserDefaults::LoadIssue::Kind::corrupt,
                                                  "not a JSON object", kept});
    executor.runUntilIdle();
    const auto toast = root->workspaceStore()->toastMessage();
    ASSERT_TRUE(toast);
    EXPECT_NE(toast->find(kept.string()), std::string::npos) << *toast;
}

// The reference scene shows nothing of what earlier runs stored: the given user defaults are
// neither read nor written, and a damaged settings file is not told.
TEST(CompositionRootLaunch, TheReferenceSceneNeitherReadsNorWritesTheUserDefaults) {
    ManualMainExecutor executor;
    auto defaults = std::make_shared<WatchedDefaults>();
    auto legacy = std::make_shared<WatchedDefaults>();
    const auto root = qaLaunch(
        executor,
        JsonFileUserDefaults::LoadIssue{JsonFileUserDefaults::LoadIssue::Kind::corrupt,
                                        "not a JSON object", std::nullopt},
        {"velnor", "--golden-scene"}, defaults, legacy);
    executor.runUntilIdle();
    root->workspaceStore()->persist();
    root->workspaceStore()->flushPersistence();
    executor.runUntilIdle();
    EXPECT_FALSE(root->workspaceStore()->toastMessage());
    EXPECT_FALSE(defaults->read || defaults->written);
    EXPECT_FALSE(legacy->read || legacy->written);
}

// A build on the session mount, whose bootstrap the backend cannot serve.
struct SessionBackendTest : SignedInRootTest {
    void SetUp() override {
        playAuthService();
        server.on("GET", "/functions/v1/workspace-bootstrap", FixtureResponse::empty(503));
        makeRoot(AuthBuildFlavor::internalQA, {{"VELNOR_WORKSPACE_TENANCY", "1"}});
    }
};

// The session mount's backend clients are built once, with the session store, and outlive a
// sign-out and the next sign-in; the invitation store shares the team-access repository, and all
// draw the signed-in session's token.
TEST_F(SessionBackendTest, TheSessionsBackendClientsAreBuiltOnceAndShared) {
    signIn();
    ASSERT_NE(root->sessionStore(), nullptr);
    const BackendSession* backend = root->backendSession();
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(backend->tokens->validAccessToken(AccessTokenProviding::minimumTTL, {}).reveal(),
              "access-1");
    EXPECT_ANY_THROW(backend->workspaces->bootstrap({}));  // the fixture answers 503
    const auto request = server.lastRequest();
    EXPECT_EQ(request.path, "/functions/v1/workspace-bootstrap");
    EXPECT_EQ(request.header("Authorization"), "Bearer access-1");
    EXPECT_EQ(request.header("apikey"), "anon-key");
    ASSERT_NE(root->invitationStore(), nullptr);
    EXPECT_EQ(root->invitationStore()->repository(), backend->teamAccess);

    const auto workspaces = backend->workspaces;
    const auto teamAccess = backend->teamAccess;
    const auto services = backend->tenantServices;
    EXPECT_EQ(&root->tenantServices(), services.get());
    root->authViewModel().signOut();
    ASSERT_TRUE(settle(P::signedOut));
    signIn();
    ASSERT_NE(root->backendSession(), nullptr);
    EXPECT_EQ(root->backendSession()->workspaces, workspaces);
    EXPECT_EQ(root->backendSession()->teamAccess, teamAccess);
    EXPECT_EQ(&root->tenantServices(), services.get());
    EXPECT_EQ(root->invitationStore()->repository(), teamAccess);
}

// The account menu's Sign Out asks the application by its notification; the application, with the
// build admitted, signs out.
TEST_F(CompositionRootTest, TheAccountMenusSignOutIsAskedForByNotification) {
    signIn();
    int requests = 0;
    const auto heard = root->notifications().observe(std::string(kSignOutRequestedNotification),
                                                     [&] { ++requests; });
    ASSERT_TRUE(root->admissionStore()->state().admitsClient());
    root->canvas().accountMenu()->activate(QStringLiteral("signOut"));
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(settle(P::signedOut));
}

TEST_F(CompositionRootTest, TheLocalDemoHasNoBackendSession) {
    ASSERT_TRUE(settle(P::signedOut));
    root->authViewModel().setDemoName("Ada");
    root->authViewModel().enterLocalDemo();
    EXPECT_EQ(root->authStore()->phase().kind, P::signedIn);
    EXPECT_EQ(root->backendSession(), nullptr);
}

}  // namespace
}  // namespace velnor
