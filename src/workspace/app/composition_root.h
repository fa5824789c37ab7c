#pragma once

// Where the process is put together: the one owner of its services, stores and view models. It
// builds each of them once, hands every store its collaborators by reference, and hands the root
// view its view models as initial properties. Nothing else creates state that outlives a view.

#include <QStringList>
#include <QVariantMap>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/models/environment_policy.h"
#include "core/platform/concurrency/notification_center.h"
#include "core/platform/concurrency/observable.h"
#include "core/platform/storage/property_list.h"
#include "core/services/desktop/platform_services.h"
#include "core/stores/auth_store.h"
#include "core/stores/workspace/agent_reply_services.h"
#include "velnor/build_info.h"
#include "workspace/app/development_launch.h"
#include "workspace/app/launch_mode.h"
#include "workspace/app/screen_window_placement.h"

class QQmlEngine;

namespace velnor {

class AccessTokenProviding;
class AgentReplyRoad;
class AppSessionStore;
class AppearanceController;
class AppearancePortal;
class AuthLinkDispatcher;
class InvitationAcceptanceStore;
class InvitationAcceptanceViewModel;
class AuthSessionTokenProvider;
class AuthViewModel;
class ChannelSidebarViewModel;
class ConversationViewModel;
class ClientVersionAdmissionStore;
class ConfigurationBlockedGateViewModel;
class DesktopPromptsViewModel;
class DesktopServices;
class ShellViewModel;
class SignedUpdateService;
class IconRailViewModel;
class SettingsViewModel;
class SyncHealth;
class LaunchGateViewModel;
class MainFrameViewModel;
class MinimumVersionGateViewModel;
class SignInGateViewModel;
class UpdateServicing;
class Clock;
class HttpTransport;
class KeychainStoring;
class MainExecutor;
class RemoteAvatarService;
class UserDefaults;
class SignInServices;
class SingleInstance;
class Sleeper;
class TeamAccessRepository;
class TenantServices;
class ToolApprovalModeController;
class InboundWebhookReceiver;
class InboundListenerKeeper;
class InboundListenerNoticeViewModel;
class ApprovalRegistry;
class WorkspaceDateProvider;
class WorkspaceEntryViewModel;
class SidebarAccountRowViewModel;
class SearchOverlayViewModel;
class SessionNavigationSource;
class WorkspaceMenuTriggerViewModel;
class NewMessageCanvasViewModel;
class WorkspaceRepository;
class WorkspaceCanvasViewModel;
class ConnectorsSectionViewModel;
class PluginsSkillsPageViewModel;
class WorkspaceStore;
class WorkspaceCacheFactory;
class MountedWorkspace;
struct WorkspaceTenantNavigationContext;
struct TenantContext;

// The backend clients of the session mount, built once with the session store (the first
// configuration wins for the life of the process) and kept through every sign-out and sign-in.
// All draw their tokens from the one token provider, which follows the signed-in session.
struct BackendSession {
    std::shared_ptr<AccessTokenProviding> tokens;
    // The session store's.
    std::shared_ptr<WorkspaceRepository> workspaces;
    // Shared by every mount's people store and the invitation acceptance store.
    std::shared_ptr<TeamAccessRepository> teamAccess;
    // What every mount starts: the tenant's clients against the backend, with its tokens.
    std::shared_ptr<TenantServices> tenantServices;
};

class CompositionRoot {
  public:
    struct Dependencies {
        MainExecutor& executor;
        const Clock& clock;
        Sleeper& sleeper;
        std::shared_ptr<KeychainStoring> keychain;
        std::shared_ptr<HttpTransport> http;
        AuthStore::ConfigurationResolver resolveConfiguration;
        AuthStore::UrlOpener openURL;
        // Decides the launch mode, the data mode, and whether this launch checks its version with
        // the backend.
        AuthBuildFlavor flavor = AuthBuildFlavor::test;
        // The process arguments, the executable first; outside production they choose the
        // launch mode, and development arguments take the launch out of the gates.
        std::vector<std::string> arguments;
        // The QA run and developer identifiers of the data mode (VELNOR_QA_RUN_ID,
        // VELNOR_DEVELOPER_ID) and the tenancy switch.
        EnvironmentPolicy::Environment environment;
        // The process's data mode, which every store of the process keeps; none: resolved from
        // `flavor` and `environment`.
        std::optional<EnvironmentPolicy> environmentPolicy;
        // What the agents' model providers read: vendor keys, VELNOR_SELFHOST_ENDPOINT and the
        // other provider settings, used only where the data mode allows client-held model keys;
        // and VELNOR_INFERENCE_RELAY_URL, honoured in the development and test modes.
        std::map<std::string, std::string> modelEnvironment;
        // The application's information dictionary, which names the inference relay; none: the
        // application bundle's own.
        std::optional<PropertyListDict> infoDictionary;
        // The application-support folder, where private key files may lie; none: not looked at.
        std::optional<std::filesystem::path> applicationSupportFolder;
        std::string shortVersion = build_info::kVersion;
        std::string build = build_info::kBuild;
        // The standard user defaults (the appearance choice and the saved workspace live there);
        // in memory when absent.
        std::shared_ptr<UserDefaults> defaults;
        // The suite of the application's earlier domain, migrated once into `defaults`; none:
        // nothing to migrate.
        std::shared_ptr<UserDefaults> legacyDefaults;
        // The desktop's appearance settings; none outside the running application.
        std::shared_ptr<AppearancePortal> appearancePortal;
        // What the connector of a mounted workspace reads (COMPOSIO_PROXY_URL, honoured only in
        // development and test data modes).
        std::map<std::string, std::string, std::less<>> connectorEnvironment;
        // The texting road's webhook port; 0: any free port (tests).
        std::uint16_t inboundListenerPort = 8788;
        // How reading the settings file of `defaults` went wrong, if it did: the window says so.
        std::optional<JsonFileUserDefaults::LoadIssue> defaultsLoadIssue;
        // Called once the stored appearance is applied, before the store or anything else of the
        // launch is made (the application starts its diagnostics session there).
        std::function<void(AppearanceController&)> appearanceApplied;
    };

    // The running application's: the configuration of this build, the Secret Service keychain,
    // libcurl, the default browser, and the "velnor:" links of `arguments` and of later launches.
    // `instance` is the single instance this launch became (SignInServices).
    // `appearanceApplied` as in Dependencies.
    static std::unique_ptr<CompositionRoot> forApplication(MainExecutor& executor,
                                                           const QStringList& arguments,
                                                           std::unique_ptr<SingleInstance> instance,
                                                           std::function<void()> appearanceApplied);

    explicit CompositionRoot(Dependencies dependencies);
    ~CompositionRoot();
    CompositionRoot(const CompositionRoot&) = delete;
    CompositionRoot& operator=(const CompositionRoot&) = delete;

    // The main window's initial properties: one entry per `required property` it declares.
    QVariantMap rootViewProperties() const;
    // Binds the engine's `Theme` to this process's appearance and avatar loader; call before
    // loading the first view.
    void attachDesign(QQmlEngine& engine);
    AppearanceController& appearance() { return *appearance_; }

    // The one workspace store of the process, built through the launch mode.
    const std::shared_ptr<WorkspaceStore>& workspaceStore() const { return store_; }
    VelnorLaunchMode launchMode() const { return launchMode_; }
    // Whether the sign-in, version and messaging gates apply to this launch.
    bool isGateEligible() const { return isGateEligible_; }
    // The capability pages' fixture tenant of a development launch; none otherwise.
    const std::optional<development_launch::FixtureTenant>& fixtureTenant() const {
        return fixtureTenant_;
    }
    // Saves the workspace as it is and waits until it is on the disk: the application is quitting.
    void saveWorkspaceAtQuit();
    // The signed update service of a build with an update feed; null otherwise.
    SignedUpdateService* signedUpdates() const { return signedUpdates_; }

    // The application's in-process notifications ("velnor.signOutRequested").
    NotificationCenter& notifications() { return notifications_; }
    // Null while this build waits for its version check.
    const std::shared_ptr<AuthStore>& authStore() const { return auth_; }
    const std::shared_ptr<ClientVersionAdmissionStore>& admissionStore() const {
        return admission_;
    }
    AuthViewModel& authViewModel() { return *authViewModel_; }
    LaunchGateViewModel& launchGate() { return *launchGate_; }
    SignInGateViewModel& signInGate() { return *signInGate_; }
    MinimumVersionGateViewModel& minimumVersionGate() { return *minimumVersionGate_; }
    ConfigurationBlockedGateViewModel& configurationBlocked() { return *configurationBlocked_; }
    ToolApprovalModeController& toolApproval() { return *toolApproval_; }
    MainFrameViewModel& mainFrame() { return *mainFrame_; }
    ChannelSidebarViewModel& sidebar() { return *sidebar_; }
    ConversationViewModel& conversation() { return *conversation_; }
    // The session's entry screens around the canvas; shows the canvas at once until a session
    // store is attached to it.
    WorkspaceEntryViewModel& workspaceEntry() { return *workspaceEntry_; }
    SidebarAccountRowViewModel& accountRow() { return *accountRow_; }
    SearchOverlayViewModel& searchOverlay() { return *searchOverlay_; }
    NewMessageCanvasViewModel& newMessage() { return *newMessage_; }
    ShellViewModel& shell() { return *shell_; }
    IconRailViewModel& rail() { return *rail_; }
    WorkspaceCanvasViewModel& canvas() { return *canvas_; }
    SettingsViewModel& settings() { return *settings_; }
    DesktopPromptsViewModel& desktopPrompts() { return *prompts_; }
    // The desktop seams handed to the core: URL opening, clipboard, pickers, the tool-approval
    // prompt (which agent runs await on their workers) and updates.
    const PlatformServices& platformServices() const { return platformServices_; }
    // Null until the session store is built.
    const BackendSession* backendSession() const { return backend_.get(); }
    // What the agents' replies are lent: the approval prompt, and the mounted workspace's
    // connector while one is mounted.
    const std::shared_ptr<AgentReplyServices>& replyServices() const { return replyServices_; }
    // The mount wiring's services (the session store's sync activator and deactivator run
    // through them): the session mount's once the session store is built; before that services
    // that start nothing.
    TenantServices& tenantServices();
    // The running application's link handling and single-instance socket; null in tests.
    SignInServices* links() const { return links_.get(); }
    // The texting road's webhook listener; null when the road is not built.
    InboundWebhookReceiver* inboundReceiver() const { return inboundReceiver_.get(); }

    // Where opened links go: sign-in callbacks to the sign-in store, workspace links and
    // invitation hand-offs to the session under the tenancy gate. They wait while this build
    // is not admitted or has no sign-in store yet. The running application routes its own;
    // `links` outlives this root.
    void routeLinks(AuthLinkDispatcher& links);
    // The one invitation acceptance store, built with the session store; null before that.
    const std::shared_ptr<InvitationAcceptanceStore>& invitationStore() const {
        return invitation_;
    }
    // The invitation overlay above the gates.
    InvitationAcceptanceViewModel& invitationAcceptance() { return *invitationView_; }

    // Whether signed-in users reach their workspaces through the session mount: always in
    // production, never in tests, on request (VELNOR_WORKSPACE_TENANCY=1) otherwise.
    bool isTenancyGateActive() const { return tenancyGateActive_; }
    // Built at the first backend sign-in under the tenancy gate, kept for the life of the process
    // (a sign-out reaches it as an absent identity); null before that.
    const std::shared_ptr<AppSessionStore>& sessionStore() const { return session_; }
    // The store the window shows: the mounted workspace's while the session has one, otherwise
    // the launch's own. Every store-bound view model is built over it.
    const std::shared_ptr<WorkspaceStore>& shownStore() const { return shownStore_; }
    // The window is bound to the view models it was loaded with, so a change of the shown store
    // goes through the host: the view models are built again over the new store, then `replaced`
    // loads a window over them and drops the old one; the old view models go after it. Runs from
    // the main loop, never from inside a view's own handler.
    void setViewReplacement(std::function<void()> replaced) {
        viewsReplaced_ = std::move(replaced);
    }

  private:
    // Where opened links go, and when they may (the running application only).
    void routeLinks();
    void buildSecondaryPages();
    // The canvas's content area and the views it places.
    void buildCanvas();
    // Builds the texting road of a gate-eligible launch and lets the admission start and stop
    // its listener.
    void wireInboundMessaging();

    // Every view model that reads the shown store, built over it.
    void buildWorkspaceViews();

    // Takes the sign-in store: made at start-up by a build without a version check, otherwise by
    // the first admission.
    void adoptAuth(std::shared_ptr<AuthStore> auth);
    // The session mount (composition_root_session.cpp). On every change of the admission state:
    // a state that does not admit this build suspends the session and stops the listener; one
    // that admits it makes the sign-in store if needed and hands the session the identity, and
    // an `allowed` answer also starts the updater and the listener.
    void applyClientAdmission();
    // Whether this build counts as admitted: once admitted, a recheck (`checking`) and a check
    // that could not reach the backend (`failed`) still count.
    bool isAdmitted() const;
    // On every change of the signed-in identity, while this build is admitted.
    void followIdentity();
    void reconcileAuthIdentity();
    AppSessionStore& ensureAppSession();
    void activateTenant(const TenantContext& tenant, MountedWorkspace& mounted);
    void deactivateTenant(MountedWorkspace& mounted);
    // The session mount's backend clients, built once with the session store.
    void buildBackendSession(const SupabaseConfig& config);
    // Builds the invitation acceptance store beside the session store (ensureAppSession), over
    // the session's team-access repository.
    void buildInvitationAcceptance();
    // The invitation overlay follows the admission and the signed-in account; the store hears a
    // change of account only (a repeat would clear a hand-off that waits for sign-in).
    void followInvitationIdentity();
    // An accepted invitation's screen gives way once the session has opened the joined workspace
    // (or failed to): it has no button of its own.
    void endAcceptedInvitation();
    // Follows the session's mounted workspace into the window, one store at a time.
    void followMountedStore();
    // The mounted workspace's store while the session has one, otherwise the launch's.
    std::shared_ptr<WorkspaceStore> storeToShow() const;
    void replaceShownStore();
    // The person's own sign-out (the account menu, the entry screens): the one that also deletes
    // the cached workspaces of the account.
    void signOutExplicitly();
    void buildSettings();
    std::optional<WorkspaceTenantNavigationContext> tenantNavigationContext() const;
    // The information dictionary given, else the application bundle's.
    const PropertyListDict& infoDictionary() const;
    // The road a store's agents answer on: the model this device is configured for, or, for a
    // mounted workspace with tokens and the information dictionary that names one, the relay.
    // Both stores' replies go through the services the root lends them.
    std::shared_ptr<AgentReplyRoad> agentReplyRoad(
        const EnvironmentPolicy& policy,
        const std::optional<TenantID<WorkspaceScope>>& workspaceID = std::nullopt,
        const std::shared_ptr<AccessTokenProviding>& tokens = nullptr,
        std::optional<PropertyListDict> infoDictionary = std::nullopt) const;

    Dependencies deps_;
    EnvironmentPolicy policy_;
    // Destroyed after every store and view model below, before the services of `deps_`: the
    // workers the stores released on their way out use those services, so they end first.
    struct JoinReleasedWorkers {
        ~JoinReleasedWorkers();
    } joinReleasedWorkers_;
    std::shared_ptr<AuthSessionTokenProvider> tokens_ =
        std::make_shared<AuthSessionTokenProvider>();
    std::shared_ptr<UserDefaults> defaults_;
    std::unique_ptr<ScreenWindowPlacement> windowPlacement_;
    VelnorLaunchMode launchMode_ = VelnorLaunchMode::persistedWorkspace;
    bool isGateEligible_ = true;
    std::unique_ptr<WorkspaceDateProvider> dateProvider_;  // outlives the store
    std::shared_ptr<WorkspaceStore> store_;
    std::optional<development_launch::FixtureTenant> fixtureTenant_;
    // Null until made: at start-up without a version check, else at the first admission.
    std::shared_ptr<AuthStore> auth_;
    std::function<std::shared_ptr<AuthStore>()> makeAuth_;
    std::shared_ptr<ClientVersionAdmissionStore> admission_;
    NotificationCenter notifications_;
    ObservationToken signOutRequests_;
    // Until the shell brings the update service: a build without an update feed.
    std::shared_ptr<UpdateServicing> updates_;
    SignedUpdateService* signedUpdates_ = nullptr;  // the same service, when this build has a feed
    ObservationToken authObservation_;
    std::unique_ptr<BackendSession> backend_;
    std::unique_ptr<TenantServices> noBackendServices_;
    std::unique_ptr<SignInServices> links_;  // the running application's only
    ObservationToken admissionLinks_;
    AuthLinkDispatcher* routedLinks_ = nullptr;  // the sign-in store is handed to it once made
    std::unique_ptr<AuthViewModel> authViewModel_;
    std::unique_ptr<LaunchGateViewModel> launchGate_;
    std::unique_ptr<SignInGateViewModel> signInGate_;
    std::unique_ptr<MinimumVersionGateViewModel> minimumVersionGate_;
    std::unique_ptr<ConfigurationBlockedGateViewModel> configurationBlocked_;
    std::unique_ptr<ToolApprovalModeController> toolApproval_;
    // Lent to the reply road: the approval prompt, later the mounted workspace's connector.
    std::shared_ptr<AgentReplyServices> replyServices_ = std::make_shared<AgentReplyServices>();
    std::unique_ptr<MainFrameViewModel> mainFrame_;
    std::unique_ptr<ChannelSidebarViewModel> sidebar_;
    std::unique_ptr<ConversationViewModel> conversation_;
    std::unique_ptr<WorkspaceEntryViewModel> workspaceEntry_;
    std::unique_ptr<SidebarAccountRowViewModel> accountRow_;
    std::unique_ptr<SearchOverlayViewModel> searchOverlay_;
    std::unique_ptr<NewMessageCanvasViewModel> newMessage_;
    std::unique_ptr<DesktopPromptsViewModel> prompts_;
    std::shared_ptr<DesktopServices> desktop_;
    // The composer's own desktop services, for its file picker only: around an approval mode of
    // their own that nothing else shares, so they never decide an agent's tool call.
    std::unique_ptr<ToolApprovalModeController> composerApproval_;
    std::shared_ptr<DesktopServices> composerDesktop_;
    PlatformServices platformServices_;
    std::unique_ptr<ShellViewModel> shell_;
    std::unique_ptr<IconRailViewModel> rail_;
    std::unique_ptr<AppearanceController> appearance_;
    std::unique_ptr<RemoteAvatarService> remoteAvatars_;
    // The secondary panel's pages; the canvas that shows them goes first.
    std::unique_ptr<ConnectorsSectionViewModel> connectors_;
    std::unique_ptr<PluginsSkillsPageViewModel> pluginsSkills_;
    std::unique_ptr<WorkspaceCanvasViewModel> canvas_;
    std::unique_ptr<SettingsViewModel> settings_;
    // What the sync loops of the signed-in session last reported, for the Advanced pane.
    std::shared_ptr<SyncHealth> syncHealth_;
    std::unique_ptr<InvitationAcceptanceViewModel> invitationView_;
    std::shared_ptr<ApprovalRegistry> inboundApprovals_;
    std::unique_ptr<InboundWebhookReceiver> inboundReceiver_;
    // Starts and stops the receiver, and retries a port another program holds.
    std::unique_ptr<InboundListenerKeeper> inboundKeeper_;
    // The window's notice while that port is taken, shown over every screen; null without the
    // texting road.
    std::unique_ptr<InboundListenerNoticeViewModel> listenerNotice_;

    // The session mount. Declared last so it goes first: its tear-down still reaches the
    // services above.
    bool tenancyGateActive_ = false;
    // Work posted to the main loop checks this is still alive.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
    std::shared_ptr<WorkspaceStore> shownStore_;
    std::function<void()> viewsReplaced_;
    bool replacementPosted_ = false;
    std::unique_ptr<WorkspaceDateProvider> mountedDateProvider_;  // outlives the mounted stores
    std::unique_ptr<WorkspaceCacheFactory> cacheFactory_;
    std::shared_ptr<AppSessionStore> session_;
    ObservationToken sessionObservation_;
    // Built with the session store, never replaced; it holds the session store weakly.
    std::shared_ptr<InvitationAcceptanceStore> invitation_;
    // The account last handed to the invitation store; unset: none handed yet.
    std::optional<std::optional<std::string>> invitationUser_;
    ObservationToken invitationPhase_;
    ObservationToken invitationSession_;
    ObservationToken admissionSession_;
    // The workspace menu follows the session once there is one. After the session store, so
    // they go before it; the trigger before the source it reads.
    std::unique_ptr<SessionNavigationSource> navigationSource_;
    std::unique_ptr<WorkspaceMenuTriggerViewModel> workspaceMenu_;
    // The canvas hears of the same context, before the source goes.
    ObservationToken canvasNavigation_;
};

}  // namespace velnor
