// Before any Qt header: the store's state has a member named `signals`, a Qt keyword macro.
#include "core/foundation/log.h"
#define VELNOR_CORE_HEADER "workspace/support/workspace_settings_store_adapter.h"
#include "core/stores/workspace/workspace_store.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include "core/stores/workspace/workspace_rail_store.h"
#include "core/stores/workspace/workspace_spaces_store.h"

#include "workspace/app/composition_root.h"
#include "workspace/app/inbound_messaging_wiring.h"
#include "workspace/services/inbound_listener_keeper.h"
#include "workspace/viewmodels/shell/inbound_listener_notice_view_model.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <cstdlib>

#include "core/platform/concurrency/manual_clock.h"
#include "core/platform/concurrency/task.h"
#include "core/platform/http/curl_http_transport.h"
#include "core/platform/storage/app_paths.h"
#include "core/platform/storage/json_file_user_defaults.h"
#include "core/platform/storage/resource_bundle.h"
#include "core/platform/text/host_time_zone.h"
#include "core/services/auth/auth_configuration.h"
#include "core/services/auth/auth_session_token_provider.h"
#include "core/services/auth/supabase_config.h"
#include "core/services/connectors/composio_config.h"
#include "core/services/release/client_version_policy_repository.h"
#include "core/services/release/update_servicing.h"
#include "core/services/team_access/invite_service.h"
#include "core/stores/admission/client_version_admission_store.h"
#include "core/stores/session/app_root_state.h"
#include "core/stores/settings/session_storage.h"
#include "core/stores/workspace/local_agent_model.h"
#include "workspace/app/application_quit.h"
#include "workspace/app/backend_tenant_services.h"
#include "workspace/app/loopback_test_backend.h"
#include "workspace/app/workspace_canvas_factory.h"
#include "workspace/app/workspace_connector.h"
#include "workspace/services/appearance_portal.h"
#include "workspace/services/auth_link_dispatcher.h"
#include "workspace/services/desktop_services.h"
#include "workspace/services/secret_service_keychain_store.h"
#include "workspace/services/sign_in_services.h"
#include "workspace/services/signed_update_service.h"
#include "workspace/viewmodels/common/store_bridge.h"
#include "workspace/viewmodels/composer/tool_approval_mode_controller.h"
#include "workspace/viewmodels/connectors/connectors_section_view_model.h"
#include "workspace/viewmodels/connectors/plugins_skills_page_view_model.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/conversation/new_message_canvas_view_model.h"
#include "workspace/viewmodels/design/appearance_controller.h"
#include "workspace/viewmodels/design/design_remote_avatar.h"
#include "workspace/viewmodels/design/design_theme.h"
#include "workspace/viewmodels/entry/auth_view_model.h"
#include "workspace/viewmodels/entry/configuration_blocked_gate_view_model.h"
#include "workspace/viewmodels/entry/invitation_acceptance_view_model.h"
#include "workspace/viewmodels/entry/launch_gate_view_model.h"
#include "workspace/viewmodels/entry/minimum_version_gate_view_model.h"
#include "workspace/viewmodels/entry/sign_in_gate_view_model.h"
#include "workspace/viewmodels/entry/workspace_entry_view_model.h"
#include "workspace/viewmodels/search/search_overlay_view_model.h"
#include "workspace/viewmodels/settings/settings_view_model.h"
#include "workspace/viewmodels/shell/desktop_prompts_view_model.h"
#include "workspace/viewmodels/shell/icon_rail_view_model.h"
#include "workspace/viewmodels/shell/main_frame_view_model.h"
#include "workspace/viewmodels/shell/shell_view_model.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"
#include "workspace/viewmodels/sidebar/sidebar_account_row_view_model.h"
#include "workspace/viewmodels/workspace_menu/workspace_menu_trigger_view_model.h"

// The pricing page, a build setting (CMake's VELNOR_PRICING_URL).
#ifndef VELNOR_PRICING_URL
#define VELNOR_PRICING_URL ""
#endif

namespace velnor {

namespace {

// "--qa-compose" is honoured only by development and test builds: a production or internal-QA
// launch takes no draft, whatever it was started with.
bool honoursDevelopmentOverrides(AuthBuildFlavor flavor) {
    return flavor == AuthBuildFlavor::development || flavor == AuthBuildFlavor::test;
}

// "--passport-tab" and "--passport-slow" only choose how a passport opens; every flavour but
// production takes them, as it takes the other development launch arguments.
bool honoursPassportArguments(AuthBuildFlavor flavor) {
    return flavor != AuthBuildFlavor::production;
}

// Whether the shown workspace has a connector for agent tool calls. The configuration does not
// change while a workspace is mounted, so the answer is worked out once per workspace.
std::function<bool()> connectorMountedAnswer(
    std::function<std::shared_ptr<WorkspaceStore>()> store,
    std::map<std::string, std::string, std::less<>> environment, PropertyListDict infoDictionary,
    EnvironmentPolicy policy) {
    return [store = std::move(store), environment = std::move(environment),
            infoDictionary = std::move(infoDictionary), policy = std::move(policy)] {
        const auto shown = store();
        return shown && workspaceConnectorMounted(*shown, environment, &infoDictionary, policy);
    };
}

}  // namespace

std::unique_ptr<CompositionRoot> CompositionRoot::forApplication(
    MainExecutor& executor, const QStringList& arguments, std::unique_ptr<SingleInstance> instance,
    std::function<void()> appearanceApplied) {
    // Links are queued from the start: the one that launched the process comes before the store.
    auto links = std::make_unique<SignInServices>(arguments, std::move(instance));
    auto keychain = std::make_shared<SecretServiceKeychainStore>();
    const AuthBuildFlavor flavor =
        launch_mode::effectiveFlavor(auth_build_flavor::current(), std::getenv("VELNOR_FLAVOR"));
    std::vector<std::string> processArguments;
    for (const QString& argument : arguments)
        processArguments.push_back(argument.toStdString());
    EnvironmentPolicy::Environment environment;
    for (const char* key :
         {"VELNOR_QA_RUN_ID", "VELNOR_DEVELOPER_ID", WorkspaceTenancyGate::environmentKey})
        if (const char* value = std::getenv(key))
            environment.emplace(key, value);
    const AppPaths paths = AppPaths::fromEnvironment();
    // The desktop's appearance is read before the first frame, so it is drawn in the right
    // scheme; a desktop without a settings portal answers at once.
    auto portal = std::make_shared<AppearancePortal>(QDBusConnection::sessionBus());
    portal->start();
    portal->waitForFirstAnswers(300);
    // A launch test's loopback backend, in test and development builds only.
    const auto testBackend = loopback_test_backend::loopbackAddress(
        auth_build_flavor::current(), std::getenv(loopback_test_backend::kUrlVariable));
    std::shared_ptr<HttpTransport> http = std::make_shared<CurlHttpTransport>();
    std::map<std::string, std::string, std::less<>> connectorEnvironment;
    if (const char* proxy = std::getenv(ComposioConfig::environmentKey.data()))
        connectorEnvironment.emplace(ComposioConfig::environmentKey, proxy);
    auto defaults = launch_mode::openDefaults(launch_mode::forLaunch(flavor, processArguments),
                                              flavor, paths.configFolder());
    auto root = std::make_unique<CompositionRoot>(Dependencies{
        .executor = executor,
        .clock = SystemClock::shared(),
        .sleeper = SystemSleeper::shared(),
        .keychain = keychain,
        .http = testBackend ? loopback_test_backend::transport(*testBackend, http) : http,
        .resolveConfiguration =
            [flavor, keychain, testBackend = testBackend.has_value()] {
                if (testBackend)
                    return AuthConfigurationResult(ValidatedAuthConfiguration::development(
                        loopback_test_backend::configuration()));
                return auth_configuration_resolver::resolveForApplication(flavor, *keychain);
            },
        .openURL =
            [](const std::string& url) {
                return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
            },
        .flavor = flavor,
        .arguments = std::move(processArguments),
        .environment = std::move(environment),
        // Resolved once for the process; a development build asked to run as another flavour
        // takes that flavour's.
        .environmentPolicy = flavor == auth_build_flavor::current()
                                 ? std::optional(EnvironmentPolicy::current())
                                 : std::nullopt,
        .modelEnvironment = LocalAgentModel::processEnvironment(),
        .applicationSupportFolder = paths.applicationSupportFolder(),
        .defaults = std::move(defaults.defaults),
        .legacyDefaults = std::move(defaults.legacyDefaults),
        .appearancePortal = portal,
        .connectorEnvironment = connectorEnvironment,
        .defaultsLoadIssue = std::move(defaults.loadIssue),
        .appearanceApplied =
            [appearanceApplied = std::move(appearanceApplied)](AppearanceController&) {
                if (appearanceApplied)
                    appearanceApplied();
            },
    });
    root->links_ = std::move(links);
    root->routeLinks();
    // The window is up: the links this launch was started with arrive now, as any other does.
    root->links_->openLaunchLinks();
    return root;
}

CompositionRoot::CompositionRoot(Dependencies dependencies)
    : deps_(std::move(dependencies)),
      policy_(deps_.environmentPolicy
                  ? *deps_.environmentPolicy
                  : EnvironmentPolicy::resolve(deps_.flavor, deps_.environment, true)) {
    syncHealth_ = SyncHealth::create(deps_.executor, deps_.clock);
    // The launch: which workspace opens, and whether the gates apply to it.
    launchMode_ = launch_mode::forLaunch(deps_.flavor, deps_.arguments);
    isGateEligible_ = launch_mode::isGateEligible(deps_.flavor, launchMode_, deps_.arguments);
    // The reference scene takes nothing from what earlier runs stored, and stores nothing.
    const bool isGoldenScene = launchMode_ == VelnorLaunchMode::goldenScene;
    defaults_ = deps_.defaults && !isGoldenScene ? deps_.defaults
                                                 : std::make_shared<InMemoryUserDefaults>();
    windowPlacement_ = std::make_unique<ScreenWindowPlacement>();

    // The stored appearance first: whatever the launch makes next is made in it.
    appearance_ = std::make_unique<AppearanceController>(*defaults_);
    if (auto* portal = deps_.appearancePortal.get()) {
        // The desktop's settings from now on; the portal outlives the controller.
        QObject::connect(portal, &AppearancePortal::changed, appearance_.get(),
                         [appearance = appearance_.get(), portal] {
                             appearance->setDesktop(portal->current());
                         });
        appearance_->setDesktop(portal->current());
    }
    if (deps_.appearanceApplied)
        deps_.appearanceApplied(*appearance_);

    const auto& policy = policy_;
    // Without a backend there is no relay: the agents answer through a model this device is
    // configured for, where the data mode allows that (the reference scene stays simulated).
    // Built anew by every runtime refresh, so a key configured meanwhile is picked up.
    WorkspaceStore::ReplyProviderFactory agentProviderFactory =
        WorkspaceStore::fixedAgentProvider(AgentReplyRoad::none());
    if (launchMode_ != VelnorLaunchMode::goldenScene && deps_.http)
        agentProviderFactory = [this, policy](const std::optional<TenantID<WorkspaceScope>>&,
                                              const std::shared_ptr<AccessTokenProviding>&) {
            return agentReplyRoad(policy);
        };
    auto launched = launch_mode::makeStore(
        launchMode_, {
                         .userDefaults = defaults_,
                         .legacyUserDefaults = isGoldenScene ? nullptr : deps_.legacyDefaults,
                         .executor = deps_.executor,
                         .environmentPolicy = policy,
                         .agentProviderFactory = std::move(agentProviderFactory),
                         // Production never shows it: an earlier global record is the quarantine's.
                         .adoptsGlobalRecord = deps_.flavor != AuthBuildFlavor::production,
                         .suppressesMotion = launch_mode::quietsMotion(deps_.arguments),
                     });
    dateProvider_ = std::move(launched.dateProvider);
    store_ = std::move(launched.store);
    if (auto notice = launch_mode::savedWorkspaceNotice(
            isGoldenScene ? std::nullopt : deps_.defaultsLoadIssue, store_->isRecoveryBlocked())) {
        log::warning("workspace", "{}", *notice);
        // Shown once the window is up: a toast made now would run out before the first frame.
        deps_.executor.post([store = std::weak_ptr(store_), notice = std::move(*notice)] {
            if (auto alive = store.lock())
                alive->showFailureToast(notice);
        });
    }
    // The runtime state says from the start how the agents will answer.
    store_->refreshAgentRuntimeState();
    // Development arguments never reach a production launch.
    const bool honoursDevelopmentArguments = deps_.flavor != AuthBuildFlavor::production;
    if (honoursDevelopmentArguments) {
        fixtureTenant_ = development_launch::applyFixtureTenant(*store_, deps_.arguments);
        development_launch::mountFixtureWorkspace(*store_);
    }

    // Only a launch the gates apply to looks for a backend: a development launch with its own
    // arguments works on its fixtures, whatever this machine is configured for.
    AuthStore::ConfigurationResolver provider = deps_.resolveConfiguration;
    if (deps_.flavor != AuthBuildFlavor::production && !isGateEligible_)
        provider = [] { return AuthConfigurationResult(AuthConfigurationUnconfigured{}); };
    // Asked once now: whether this build checks its version, and with which backend.
    const AuthConfigurationResult configuration = provider();
    std::shared_ptr<const ClientVersionPolicyFetching> policies =
        std::make_shared<UnavailableClientVersionPolicyRepository>();
    if (const auto* ready = std::get_if<ValidatedAuthConfiguration>(&configuration))
        policies =
            std::make_shared<ClientVersionPolicyRepository>(ready->supabaseConfig(), deps_.http);
    const bool requiresCheck =
        client_version::requiresCheck(deps_.flavor, isGateEligible_, configuration);
    makeAuth_ = [this, provider = std::move(provider)] {
        return AuthStore::create({
            .resolveConfiguration = provider,
            .keychain = deps_.keychain,
            .http = deps_.http,
            // No in-app sign-in sheet on this platform: the default browser it is.
            .webAuth = AuthStore::defaultBrowser(deps_.openURL),
            .sessionTokens = *tokens_,
            .executor = deps_.executor,
            .clock = deps_.clock,
            .sleeper = deps_.sleeper,
        });
    };
    // A build that checks its version touches no saved session before it is admitted: the
    // admission makes the sign-in store then.
    if (!requiresCheck)
        adoptAuth(makeAuth_());
    if (honoursDevelopmentArguments) {
        const auto hooks = development_launch::applyArgumentHooks(*store_, deps_.arguments);
        for (const auto& hook : hooks.applied)
            log::info("shell", "launch argument applied: {}", hook);
        for (const auto& hook : hooks.ignored)
            log::info("shell", "launch argument has no page in this build: {}", hook);
    }

    admission_ = ClientVersionAdmissionStore::create({
        .requiresCheck = requiresCheck,
        .platform = ClientVersionPlatform::linuxDesktop,
        .shortVersion = deps_.shortVersion,
        .build = deps_.build,
        .repository = std::move(policies),
        .executor = deps_.executor,
    });
    // A sign-out asked for from a view (the account menu) happens only while this build is
    // admitted, as from the settings page.
    signOutRequests_ = notifications_.observe(std::string(kSignOutRequestedNotification), [this] {
        if (!velnor::settings::signOutRefusal(admission_->state()))
            signOutExplicitly();
    });
    // A build with its own feed and key checks for signed updates; any other says it cannot.
    if (auto configuration = UpdateConfiguration::builtIn();
        configuration.isConfigured() && deps_.http) {
        auto updates = std::make_unique<SignedUpdateService>(
            std::move(configuration), updateBuildNumber(deps_.build), deps_.http,
            AppPaths::fromEnvironment().applicationSupportFolder() / "updates", deps_.executor,
            deps_.shortVersion);
        // "Relaunch" quits as the user's own quit does; the quit installs and starts the update.
        updates->setQuitRequest(
            [&executor = deps_.executor] { executor.post([] { quitApplication(); }); });
        signedUpdates_ = updates.get();
        updates_ = std::move(updates);
    } else {
        updates_ = std::make_shared<UnavailableUpdateService>();
    }

    authViewModel_ = std::make_unique<AuthViewModel>(auth_);
    launchGate_ = std::make_unique<LaunchGateViewModel>(admission_, auth_, isGateEligible_);
    signInGate_ = std::make_unique<SignInGateViewModel>(auth_);
    minimumVersionGate_ = std::make_unique<MinimumVersionGateViewModel>(admission_, *updates_);
    configurationBlocked_ = std::make_unique<ConfigurationBlockedGateViewModel>(auth_, *updates_);
    toolApproval_ = std::make_unique<ToolApprovalModeController>();
    workspaceEntry_ = std::make_unique<WorkspaceEntryViewModel>();
    workspaceEntry_->setCheckForUpdates([this] { updates_->checkForUpdates(); });
    invitationView_ = std::make_unique<InvitationAcceptanceViewModel>();
    prompts_ = std::make_unique<DesktopPromptsViewModel>();
    desktop_ = std::make_shared<DesktopServices>(deps_.executor, *toolApproval_, *prompts_);
    composerApproval_ = std::make_unique<ToolApprovalModeController>();
    composerDesktop_ =
        std::make_shared<DesktopServices>(deps_.executor, *composerApproval_, *prompts_);
    platformServices_ = PlatformServices{
        .urlOpener = std::make_shared<QtURLOpener>([this](const std::string& url) {
            // The menu that asked has closed: the window says what became of the link.
            (shownStore_ ? shownStore_ : store_)
                ->showFailureToast("Couldn't open " + url +
                                   ": no web browser is set up to open it on this computer.");
        }),
        .pasteboard = std::make_shared<QtPasteboard>(deps_.executor),
        .filePicker = desktop_,
        .toolApproval = desktop_,
        .webAuth = std::nullopt,
        .updater = std::make_shared<UpdateServiceAppUpdating>(updates_, deps_.executor),
    };
    // From here on an agent's tool call that acts for the person asks them first.
    replyServices_->lendApproval(desktop_);
    // Each reply calls the connector of its store's workspace, on its store's tokens, when this
    // build knows a connector proxy.
    replyServices_->setConnectorResolver(
        [environment = deps_.connectorEnvironment, info = infoDictionary(), policy = policy_,
         http = deps_.http](const std::optional<TenantID<WorkspaceScope>>& workspaceID,
                            const std::shared_ptr<AccessTokenProviding>& tokens)
            -> std::shared_ptr<ConnectorExecuting> {
            if (!workspaceID)
                return nullptr;
            return makeWorkspaceConnector(*workspaceID, tokens, environment, &info, policy, http);
        });

    if (deps_.http)
        remoteAvatars_ = std::make_unique<RemoteAvatarService>(deps_.http);
    shownStore_ = store_;
    buildWorkspaceViews();
    // Once per launch: the texting road does not follow the shown store.
    if (isGateEligible_)
        wireInboundMessaging();
    // The session mount follows the admission and the signed-in identity from here on.
    tenancyGateActive_ = WorkspaceTenancyGate::isActive(deps_.flavor, deps_.environment);
    // A launch on a capability page shows the workspace with the fixture tenant's context, under
    // the session mount too while it has no workspace mounted; any other has none. Production
    // never builds the fixture tenant.
    if (fixtureTenant_ && navigationSource_)
        navigationSource_->setFixture(
            development_launch::fixtureNavigationContext(*fixtureTenant_));
    admissionSession_ = observeStore(*admission_, [this](ClientVersionAdmissionAspect aspect) {
        if (aspect == ClientVersionAdmissionAspect::state)
            applyClientAdmission();
    });
    applyClientAdmission();
}

void CompositionRoot::buildWorkspaceViews() {
    const auto& store = shownStore_;
    mainFrame_ = std::make_unique<MainFrameViewModel>(store);
    sidebar_ = std::make_unique<ChannelSidebarViewModel>(store);
    conversation_ = std::make_unique<ConversationViewModel>(store);
    conversation_->composer()->setSkillGate(
        store->environmentPolicy(),
        connectorMountedAnswer([this] { return shownStore_; }, deps_.connectorEnvironment,
                               infoDictionary(), policy_));
    accountRow_ = std::make_unique<SidebarAccountRowViewModel>(store, *updates_);
    searchOverlay_ = std::make_unique<SearchOverlayViewModel>(store, deps_.clock);
    newMessage_ = std::make_unique<NewMessageCanvasViewModel>(store);
    shell_ = std::make_unique<ShellViewModel>(store, *prompts_, *updates_, *windowPlacement_);
    rail_ = std::make_unique<IconRailViewModel>(store, WorkspaceOnboardingStore::over(store),
                                                WorkspaceRailStore::over(store));
    // One trigger for the process: it follows the session, whichever workspace is shown.
    if (!workspaceMenu_) {
        navigationSource_ = std::make_unique<SessionNavigationSource>();
        if (session_)
            navigationSource_->setSession(session_);
        workspaceMenu_ = std::make_unique<WorkspaceMenuTriggerViewModel>(
            WorkspaceMenuTriggerViewModel::Dependencies{*navigationSource_, deps_.executor});
    }
    rail_->setMenuTrigger(workspaceMenu_.get());
    // The menu lists the shown workspace's spaces: the way back from a template's space.
    workspaceMenu_->switcher()->setSpaces(WorkspaceSpacesStore::over(store));
    conversation_->composer()->setApprovalMode(toolApproval_.get());
    conversation_->composer()->setAttachmentPicker(composerDesktop_, deps_.executor);
    // A draft given on the command line, taken as the editor appears.
    if (honoursDevelopmentOverrides(deps_.flavor))
        conversation_->composer()->setLaunchArguments(deps_.arguments);
    buildCanvas();
    buildSettings();
}

void CompositionRoot::buildSettings() {
    settings_ = std::make_unique<SettingsViewModel>(SettingsViewModel::Dependencies{
        .store = std::make_shared<WorkspaceSettingsStoreAdapter>(shownStore_),
        .executor = deps_.executor,
        .launchArguments = deps_.arguments,
        .requestSignOut = [this]() -> std::optional<std::string> {
            if (auto refusal = velnor::settings::signOutRefusal(admission_->state()))
                return refusal;
            signOutExplicitly();
            return std::nullopt;
        },
        .sessionStorage =
            [keychain = deps_.keychain](std::stop_token) {
                if (!keychain)
                    return std::string(velnor::settings::kSessionNotStored);
                return velnor::settings::sessionStorageDescription(*keychain,
                                                                   SupabaseConfig::keychainService);
            },
        .outboxFile = InviteService::defaultOutboxURL(deps_.applicationSupportFolder),
        .timeZone = [] { return hostTimeZoneID(); },
        .clock = deps_.clock,
        .syncHealth = syncHealth_,
    });
}

void CompositionRoot::buildSecondaryPages() {
    connectors_ =
        std::make_unique<ConnectorsSectionViewModel>(ConnectorsSectionViewModel::Dependencies{
            .executor = deps_.executor,
            .clock = deps_.clock,
            .transport = deps_.http,
            // composio.json in the data folder, read anew each time; without it, no service.
            .configuration = [folder = deps_.applicationSupportFolder]()
                -> std::optional<ComposioService::Config> {
                if (!folder)
                    return std::nullopt;
                return ComposioService::Config::resolve(*folder);
            },
            .accessTokens = [tokens = std::weak_ptr<AccessTokenProviding>(tokens_)](
                                std::stop_token stop) -> std::optional<std::string> {
                const auto provider = tokens.lock();
                if (!provider)
                    return std::nullopt;
                try {
                    return provider->validAccessToken(AccessTokenProviding::minimumTTL, stop)
                        .reveal();
                } catch (const std::exception&) {
                    return std::nullopt;  // signed out: the proxy is not called
                }
            },
            .urlOpener = *platformServices_.urlOpener,
            .awaitCallback =
                [this](std::optional<std::string> state) {
                    if (links_)
                        links_->links().beginConnectorRequest(std::move(state));
                },
            .callbackSettled =
                [this] {
                    if (links_)
                        links_->links().cancelConnectorRequest();
                },
        });
    pluginsSkills_ = std::make_unique<PluginsSkillsPageViewModel>([this](ExtensionsTab tab) {
        if (canvas_)
            canvas_->panel().selectExtensionsTab(tab);
    });
}

void CompositionRoot::buildCanvas() {
    buildSecondaryPages();
    canvas_ = makeWorkspaceCanvas(WorkspaceCanvasWiring{
        .store = shownStore_,
        .clock = deps_.clock,
        .executor = deps_.executor,
        .updates = *updates_,
        // The workspace menu's context: the session's, while it has a mounted workspace.
        .tenantContext = [this] { return tenantNavigationContext(); },
        .reduceMotion = [this] { return appearance_->reduceMotion(); },
        .openURL = [opener = platformServices_.urlOpener](
                       const std::string& url) { (void)opener->open(url); },
        // The files tab hands over only files this person attached here, checked again first.
        .openFile =
            [](const std::string& url) {
                (void)QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
            },
        .signOut = [this] { notifications_.post(kSignOutRequestedNotification); },
        .pricingURL = VELNOR_PRICING_URL,
        .passportInitialTab = honoursPassportArguments(deps_.flavor)
                                  ? QString::fromStdString(development_launch::valueAfter(
                                                               deps_.arguments, "--passport-tab")
                                                               .value_or(""))
                                  : QString(),
        .connectorMounted = connectorMountedAnswer(
            [this] { return shownStore_; }, deps_.connectorEnvironment, infoDictionary(), policy_),
        .connectors = connectors_.get(),
        .pluginsSkills = pluginsSkills_.get(),
        .passportSlow = honoursPassportArguments(deps_.flavor) &&
                        development_launch::contains(deps_.arguments, "--passport-slow"),
        // The relay the application names for the mounted workspace; the tokens are the store's.
        .agentInstaller = WorkspaceAgentPagesStore::relayInstaller(
            deps_.http, deps_.modelEnvironment, infoDictionary(), policy_),
    });
    accountRow_->setMenuCard(canvas_->accountMenu());
    // The pane draws its connectors page on the menu's context, which may come only after the
    // canvas is made (the fixture tenant's, or a session's once it mounts a workspace).
    canvasNavigation_ = navigationSource_->observe([this](AppSessionAspect) {
        if (canvas_)
            canvas_->tenantContextChanged();
    });
    // The canvas's pages lay out by the window's layout decision, which the main frame keeps.
    const auto handDown = [this] { canvas_->setLayoutDecision(mainFrame_->decision()); };
    QObject::connect(mainFrame_.get(), &MainFrameViewModel::geometryChanged, canvas_.get(),
                     handDown);
    handDown();
}

const PropertyListDict& CompositionRoot::infoDictionary() const {
    return deps_.infoDictionary ? *deps_.infoDictionary
                                : ResourceBundle::application().infoDictionary();
}

std::shared_ptr<AgentReplyRoad> CompositionRoot::agentReplyRoad(
    const EnvironmentPolicy& policy, const std::optional<TenantID<WorkspaceScope>>& workspaceID,
    const std::shared_ptr<AccessTokenProviding>& tokens,
    std::optional<PropertyListDict> infoDictionary) const {
    return LocalAgentModel::road({
        .environment = deps_.modelEnvironment,
        .policy = policy,
        .keychain = deps_.keychain,
        .http = deps_.http,
        .sleeper = deps_.sleeper,
        .applicationSupportDirectory = deps_.applicationSupportFolder,
        .services = replyServices_,
        .workspaceID = workspaceID,
        .accessTokens = tokens,
        .infoDictionary = std::move(infoDictionary),
    });
}

void CompositionRoot::wireInboundMessaging() {
    if (!deps_.http || !deps_.keychain)
        return;
    std::string whyNot;
    InboundWebhookReceiver::Options listener;
    listener.port = deps_.inboundListenerPort;
    auto road = InboundMessagingWiring::build(
        {
            .environment = deps_.modelEnvironment,
            .policy = policy_,
            .keychain = deps_.keychain,
            .http = deps_.http,
            .clock = deps_.clock,
            .sleeper = deps_.sleeper,
            .dataFolder = deps_.applicationSupportFolder,
            .desktopApproval = desktop_,
            .listener = listener,
            .infoDictionary = infoDictionary(),
            .readEnvironment = [](std::string_view name) -> std::optional<std::string> {
                if (const char* value = std::getenv(std::string(name).c_str()))
                    return std::string(value);
                return std::nullopt;
            },
        },
        whyNot);
    if (!road) {
        log::info("messaging", "texting the agent is off: {}", whyNot);
        return;
    }
    inboundApprovals_ = std::move(road->approvals);
    inboundReceiver_ = std::move(road->receiver);
    // A port taken by another program is told in the window, and tried again until it is free.
    listenerNotice_ = std::make_unique<InboundListenerNoticeViewModel>();
    inboundKeeper_ = std::make_unique<InboundListenerKeeper>(
        *inboundReceiver_, deps_.executor,
        [this] { listenerNotice_->setNotice(inboundKeeper_->notice()); });
    // Started and stopped with the admission (applyClientAdmission).
}

CompositionRoot::~CompositionRoot() = default;

CompositionRoot::JoinReleasedWorkers::~JoinReleasedWorkers() {
    // A request a store let run on past its release (the session store's) would otherwise hold
    // the quit up until its answer or its timeout.
    stopAbandonedWorkers();
    joinAbandonedWorkers();
}

void CompositionRoot::saveWorkspaceAtQuit() {
    // The selection and settings are part of the record too, and not every change of them saves
    // on its own: the state as it is now is the one the next launch opens on. A store blocked on
    // a damaged or newer record keeps that record untouched, and one that changed nothing leaves
    // the file as it found it.
    if (!store_->isRecoveryBlocked())
        store_->persistIfChanged();
    store_->flushPersistence();
    // A mounted workspace's state goes into its own encrypted cache.
    if (shownStore_ != store_) {
        if (!shownStore_->isRecoveryBlocked())
            shownStore_->persistIfChanged();
        shownStore_->flushPersistence();
    }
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
        {QStringLiteral("conversation"), QVariant::fromValue(conversation_.get())},
        {QStringLiteral("workspaceEntry"), QVariant::fromValue(workspaceEntry_.get())},
        {QStringLiteral("accountRow"), QVariant::fromValue(accountRow_.get())},
        {QStringLiteral("searchOverlay"), QVariant::fromValue(searchOverlay_.get())},
        {QStringLiteral("newMessage"), QVariant::fromValue(newMessage_.get())},
        {QStringLiteral("shell"), QVariant::fromValue(shell_.get())},
        {QStringLiteral("rail"), QVariant::fromValue(rail_.get())},
        {QStringLiteral("canvas"), QVariant::fromValue(canvas_.get())},
        {QStringLiteral("settings"), QVariant::fromValue(settings_.get())},
        {QStringLiteral("invitation"), QVariant::fromValue(invitationView_.get())},
        {QStringLiteral("listenerNotice"), QVariant::fromValue(listenerNotice_.get())}};
}

void CompositionRoot::routeLinks() {
    routeLinks(links_->links());
}

TenantServices& CompositionRoot::tenantServices() {
    if (backend_ && backend_->tenantServices)
        return *backend_->tenantServices;
    if (!noBackendServices_)
        noBackendServices_ = std::make_unique<NoBackendTenantServices>();
    return *noBackendServices_;
}

void CompositionRoot::adoptAuth(std::shared_ptr<AuthStore> auth) {
    if (auth_ || !auth)
        return;
    auth_ = std::move(auth);
    authObservation_ = observeStore(*auth_, [this](AuthStoreAspect aspect) {
        if (aspect == AuthStoreAspect::notice && auth_->notice()) {
            (shownStore_ ? shownStore_ : store_)->showFailureToast(*auth_->notice());
            return;
        }
        if (aspect == AuthStoreAspect::phase && workspaceEntry_)
            followIdentity();
    });
    // Views built before it (a build that waited for its version check) take it now.
    if (authViewModel_) {
        authViewModel_->attach(auth_);
        signInGate_->attach(auth_);
        configurationBlocked_->attach(auth_);
        launchGate_->attachAuth(auth_);
    }
    if (routedLinks_)
        routedLinks_->attach(auth_);
}

}  // namespace velnor
