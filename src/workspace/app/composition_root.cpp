// Before any Qt header: the store's state has a member named `signals`, a Qt keyword macro.
#include "core/stores/workspace/workspace_store.h"

#include "workspace/app/composition_root.h"

#include <QDesktopServices>
#include <QUrl>
#include <cstdlib>

#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/concurrency/task.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/platform/storage/app_paths.h"
#include "core/platform/storage/json_file_user_defaults.h"
#include "core/services/auth/auth_configuration.h"
#include "core/services/auth/auth_session_token_provider.h"
#include "core/services/release/client_version_policy_repository.h"
#include "core/services/release/update_servicing.h"
#include "core/services/team_access/supabase_team_access_repository.h"
#include "core/services/team_access/supabase_workspace_repository.h"
#include "core/stores/admission/client_version_admission_store.h"
#include "workspace/services/appearance_portal.h"
#include "workspace/services/secret_service_keychain_store.h"
#include "workspace/services/sign_in_services.h"
#include "workspace/viewmodels/appearance_controller.h"
#include "workspace/viewmodels/auth_view_model.h"
#include "workspace/viewmodels/channel_sidebar_view_model.h"
#include "workspace/viewmodels/configuration_blocked_gate_view_model.h"
#include "workspace/viewmodels/conversation_view_model.h"
#include "workspace/viewmodels/design_remote_avatar.h"
#include "workspace/viewmodels/design_theme.h"
#include "workspace/viewmodels/launch_gate_view_model.h"
#include "workspace/viewmodels/main_frame_view_model.h"
#include "workspace/viewmodels/minimum_version_gate_view_model.h"
#include "workspace/viewmodels/sign_in_gate_view_model.h"
#include "workspace/viewmodels/store_bridge.h"
#include "workspace/viewmodels/tool_approval_mode_controller.h"

namespace velnor {

std::unique_ptr<CompositionRoot> CompositionRoot::forApplication(MainExecutor& executor,
                                                                 const QStringList& arguments) {
    // Links are queued from the start: the one that launched the process comes before the store.
    auto links = std::make_unique<SignInServices>(arguments);
    auto keychain = std::make_shared<SecretServiceKeychainStore>();
    const AuthBuildFlavor flavor =
        launch_mode::effectiveFlavor(auth_build_flavor::current(), std::getenv("VELNOR_FLAVOR"));
    std::vector<std::string> processArguments;
    for (const QString& argument : arguments)
        processArguments.push_back(argument.toStdString());
    EnvironmentPolicy::Environment environment;
    for (const char* key : {"VELNOR_QA_RUN_ID", "VELNOR_DEVELOPER_ID"})
        if (const char* value = std::getenv(key))
            environment.emplace(key, value);
    const AppPaths paths = AppPaths::fromEnvironment();
    // The desktop's appearance is read before the first frame, so it is drawn in the right
    // scheme; a desktop without a settings portal answers at once.
    auto portal = std::make_shared<AppearancePortal>(QDBusConnection::sessionBus());
    portal->start();
    portal->waitForFirstAnswers(300);
    auto root = std::make_unique<CompositionRoot>(Dependencies{
        .executor = executor,
        .clock = SystemClock::shared(),
        .sleeper = SystemSleeper::shared(),
        .keychain = keychain,
        .http = std::make_shared<CurlHttpTransport>(),
        .resolveConfiguration =
            [flavor, keychain] {
                return auth_configuration_resolver::resolveForApplication(flavor, *keychain);
            },
        .openURL =
            [](const std::string& url) {
                QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
            },
        .flavor = flavor,
        .arguments = std::move(processArguments),
        .environment = std::move(environment),
        .defaults = std::make_shared<JsonFileUserDefaults>(paths.configFolder(), "standard"),
        .legacyDefaults = std::make_shared<JsonFileUserDefaults>(
            paths.configFolder(), LegacyWorkspacePersistenceCompatibility::applicationDomain),
        .appearancePortal = portal,
    });
    links->attach(root->auth_);
    root->links_ = std::move(links);
    return root;
}

CompositionRoot::CompositionRoot(Dependencies dependencies) : deps_(std::move(dependencies)) {
    defaults_ = deps_.defaults ? deps_.defaults : std::make_shared<InMemoryUserDefaults>();

    // The launch: which workspace opens, and whether the gates apply to it.
    launchMode_ = launch_mode::forLaunch(deps_.flavor, deps_.arguments);
    isGateEligible_ = launch_mode::isGateEligible(deps_.flavor, launchMode_, deps_.arguments);
    auto launched = launch_mode::makeStore(
        launchMode_,
        {
            .userDefaults = defaults_,
            .legacyUserDefaults = deps_.legacyDefaults,
            .executor = deps_.executor,
            .environmentPolicy = EnvironmentPolicy::resolve(deps_.flavor, deps_.environment, true),
        });
    dateProvider_ = std::move(launched.dateProvider);
    store_ = std::move(launched.store);

    // Only a launch the gates apply to looks for a backend: a development launch with its own
    // arguments works on its fixtures, whatever this machine is configured for.
    AuthStore::ConfigurationResolver provider = deps_.resolveConfiguration;
    if (deps_.flavor != AuthBuildFlavor::production && !isGateEligible_)
        provider = [] { return AuthConfigurationResult(AuthConfigurationUnconfigured{}); };
    auth_ = AuthStore::create({
        .resolveConfiguration = std::move(provider),
        .keychain = deps_.keychain,
        .http = deps_.http,
        // No in-app sign-in sheet on this platform: the default browser it is.
        .webAuth = AuthStore::defaultBrowser(deps_.openURL),
        .sessionTokens = *tokens_,
        .executor = deps_.executor,
        .clock = deps_.clock,
        .sleeper = deps_.sleeper,
    });
    authObservation_ = observeStore(*auth_, [this](AuthStoreAspect aspect) {
        if (aspect == AuthStoreAspect::phase)
            followSignIn();
    });
    followSignIn();

    // The launch's own configuration decides the version check: it is read before the local demo
    // can set it aside.
    AuthConfigurationResult configuration = AuthConfigurationUnconfigured{};
    std::shared_ptr<const ClientVersionPolicyFetching> policies =
        std::make_shared<UnavailableClientVersionPolicyRepository>();
    if (const auto& ready = auth_->configuration()) {
        configuration = *ready;
        policies =
            std::make_shared<ClientVersionPolicyRepository>(ready->supabaseConfig(), deps_.http);
    } else if (const auto& error = auth_->configurationError()) {
        configuration = *error;
    }
    admission_ = ClientVersionAdmissionStore::create({
        .requiresCheck =
            client_version::requiresCheck(deps_.flavor, isGateEligible_, configuration),
        .platform = ClientVersionPlatform::linuxDesktop,
        .shortVersion = deps_.shortVersion,
        .build = deps_.build,
        .repository = std::move(policies),
        .executor = deps_.executor,
    });
    updates_ = std::make_unique<UnavailableUpdateService>();

    authViewModel_ = std::make_unique<AuthViewModel>(auth_);
    launchGate_ = std::make_unique<LaunchGateViewModel>(admission_, auth_, isGateEligible_);
    signInGate_ = std::make_unique<SignInGateViewModel>(auth_);
    minimumVersionGate_ = std::make_unique<MinimumVersionGateViewModel>(admission_, *updates_);
    configurationBlocked_ = std::make_unique<ConfigurationBlockedGateViewModel>(auth_, *updates_);
    toolApproval_ = std::make_unique<ToolApprovalModeController>();
    mainFrame_ = std::make_unique<MainFrameViewModel>(store_);
    sidebar_ = std::make_unique<ChannelSidebarViewModel>(store_);
    conversation_ = std::make_unique<ConversationViewModel>(store_);
    conversation_->composer()->setApprovalMode(toolApproval_.get());
    // A draft given on the command line, for development and test builds only.
    conversation_->composer()->applyLaunchArguments(
        deps_.arguments,
        deps_.flavor == AuthBuildFlavor::development || deps_.flavor == AuthBuildFlavor::test);

    appearance_ = std::make_unique<AppearanceController>(*defaults_);
    if (deps_.appearancePortal)
        appearance_->followPortal(*deps_.appearancePortal);
    if (deps_.http)
        remoteAvatars_ = std::make_unique<RemoteAvatarService>(deps_.http);
}

CompositionRoot::~CompositionRoot() = default;

CompositionRoot::JoinReleasedWorkers::~JoinReleasedWorkers() {
    joinAbandonedWorkers();
}

void CompositionRoot::saveWorkspaceAtQuit() {
    // The selection and settings are part of the record too, and not every change of them saves
    // on its own: the state as it is now is the one the next launch opens on. A store blocked on
    // a damaged or newer record keeps that record untouched.
    if (!store_->isRecoveryBlocked())
        store_->persist();
    store_->flushPersistence();
}

void CompositionRoot::attachDesign(QQmlEngine& engine) {
    DesignTheme::attach(engine, *appearance_, remoteAvatars_.get());
}

QVariantMap CompositionRoot::rootViewProperties() const {
    return {
        {QStringLiteral("auth"), QVariant::fromValue(authViewModel_.get())},
        {QStringLiteral("launchGate"), QVariant::fromValue(launchGate_.get())},
        {QStringLiteral("signInGate"), QVariant::fromValue(signInGate_.get())},
        {QStringLiteral("minimumVersionGate"), QVariant::fromValue(minimumVersionGate_.get())},
        {QStringLiteral("configurationBlocked"), QVariant::fromValue(configurationBlocked_.get())},
        {QStringLiteral("mainFrame"), QVariant::fromValue(mainFrame_.get())},
        {QStringLiteral("sidebar"), QVariant::fromValue(sidebar_.get())},
        {QStringLiteral("conversation"), QVariant::fromValue(conversation_.get())}};
}

void CompositionRoot::followSignIn() {
    const auto& controller = auth_->sessionController();
    const auto& configuration = auth_->configuration();
    const bool backendSignedIn = auth_->phase().kind == AuthPhase::Kind::signedIn &&
                                 !auth_->isLocalDemoIdentity() && controller && configuration;
    if (!backendSignedIn) {
        backend_.reset();
        return;
    }
    if (backend_ && backend_->controller.lock() == controller)
        return;
    // The store points the one token provider at every new session.
    std::shared_ptr<AccessTokenProviding> tokens = tokens_;
    const BackendEndpoint endpoint = backendEndpoint(configuration->supabaseConfig());
    auto session = std::make_unique<BackendSession>();
    session->controller = controller;
    session->tokens = tokens;
    session->teamAccess = std::make_shared<SupabaseTeamAccessRepository>(
        std::make_shared<HttpTeamAccessTransport>(endpoint, deps_.http), tokens);
    session->workspaces = std::make_shared<SupabaseWorkspaceRepository>(
        std::make_shared<HttpWorkspaceTransport>(endpoint, deps_.http), tokens);
    backend_ = std::move(session);
}

}  // namespace velnor
