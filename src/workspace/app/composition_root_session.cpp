// The session mount of the composition root: the session store, built at the first backend
// sign-in; the identity and the admission it follows; what a mount starts and stops; and the one
// store the window shows.
//
// Before any Qt header: the store's state has a member named `signals`, a Qt keyword macro.
#include "core/foundation/log.h"
#include "core/stores/workspace/workspace_store.h"

#include "workspace/app/composition_root.h"

#include <cstdlib>

#include "core/diagnostics/session_ledger.h"
#include "core/services/auth/auth_session_controller.h"
#include "core/services/auth/auth_session_token_provider.h"
#include "core/services/team_access/supabase_team_access_repository.h"
#include "core/services/team_access/supabase_workspace_repository.h"
#include "core/stores/admission/client_version_admission_store.h"
#include "core/stores/auth_store.h"
#include "core/stores/session/app_session_store.h"
#include "core/stores/workspace/mounted_workspace_store.h"
#include "core/tenancy/cache/file_tenant_cache_byte_store.h"
#include "core/tenancy/cache/in_memory_tenant_cache_byte_store.h"
#include "core/tenancy/cache/legacy_data_quarantine.h"
#include "core/tenancy/cache/scoped_workspace_cache_repository.h"
#include "core/tenancy/cache/tenant_cache_key_store.h"
#include "workspace/app/backend_tenant_services.h"
#include "workspace/app/tenant_session_wiring.h"
#include "workspace/services/inbound_listener_keeper.h"
#include "workspace/support/workspace_navigation_source.h"
#include "workspace/support/workspace_tenant_navigation_context.h"
#include "workspace/viewmodels/connectors/connectors_section_view_model.h"
#include "workspace/viewmodels/connectors/plugins_skills_page_view_model.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/conversation/new_message_canvas_view_model.h"
#include "workspace/viewmodels/entry/launch_gate_view_model.h"
#include "workspace/viewmodels/entry/workspace_entry_view_model.h"
#include "workspace/viewmodels/search/search_overlay_view_model.h"
#include "workspace/viewmodels/settings/settings_view_model.h"
#include "workspace/viewmodels/shell/icon_rail_view_model.h"
#include "workspace/viewmodels/shell/main_frame_view_model.h"
#include "workspace/viewmodels/shell/shell_view_model.h"
#include "workspace/viewmodels/shell/workspace_canvas_view_model.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"
#include "workspace/viewmodels/sidebar/sidebar_account_row_view_model.h"
#include "workspace/viewmodels/workspace_menu/workspace_menu_trigger_view_model.h"

namespace velnor {

namespace {

WorkspaceStore* workspaceOf(MountedWorkspace& mounted) {
    auto* store = dynamic_cast<MountedWorkspaceStore*>(&mounted);
    return store ? store->store().get() : nullptr;
}

}  // namespace

bool CompositionRoot::isAdmitted() const {
    return LaunchGateViewModel::effectiveAdmission(admission_->state(),
                                                   launchGate_ && launchGate_->wasAdmitted())
        .admitsClient();
}

void CompositionRoot::applyClientAdmission() {
    followInvitationIdentity();
    const ClientVersionAdmissionState& state = admission_->state();
    // A recheck of an admitted build (and a check that could not reach the backend) keeps the
    // session's syncs and the listener as they are; only an answer that refuses the build, or no
    // admission yet, holds them.
    if (!isAdmitted()) {
        if (session_)
            session_->suspendForClientPolicy();
        if (inboundKeeper_)
            inboundKeeper_->stop();
        return;
    }
    if (!auth_) {
        adoptAuth(makeAuth_());
        followInvitationIdentity();
    }
    reconcileAuthIdentity();
    // Only a build the backend admitted updates itself and listens for texts; one that needs no
    // check (bypassed) does neither.
    if (state.kind == ClientVersionAdmissionState::Kind::allowed && isGateEligible_) {
        updates_->start();
        if (inboundKeeper_ && !inboundKeeper_->wantsToListen())
            inboundKeeper_->listen();
    }
}

void CompositionRoot::followIdentity() {
    followInvitationIdentity();
    if (isAdmitted() && auth_)
        reconcileAuthIdentity();
}

void CompositionRoot::reconcileAuthIdentity() {
    const std::optional<SignedInIdentity> identity = auth_->identity();
    if (!tenancyGateActive_) {
        // Without the session mount the launch's own store is the signed-in person's.
        if (!isGateEligible_)
            return;
        if (identity)
            store_->signIn(*identity);
        else
            store_->signOutIdentity();
        return;
    }
    const auto& controller = auth_->sessionController();
    // The local demo is the launch's own workspace, never a mount.
    if (auth_->configuration() && controller && !auth_->isLocalDemoIdentity()) {
        AppSessionStore& session = ensureAppSession();
        followInvitationIdentity();
        // The controller answers its generation at once here, so the identity is applied in the
        // same turn it was read in: nothing can change between the two.
        session.apply(identity, controller->sessionGeneration());
        session.resumeAfterClientPolicy();
        if (identity && !workspaceEntry_->isFollowingSession())
            workspaceEntry_->attachSession(session_, [this] { signOutExplicitly(); });
        return;
    }
    workspaceEntry_->detachSession();
    if (session_) {
        session_->apply(std::nullopt, 0);
        session_->resumeAfterClientPolicy();
    }
}

AppSessionStore& CompositionRoot::ensureAppSession() {
    if (session_)
        return *session_;
    // The first configuration wins for the life of the process; the one token provider follows
    // every later session controller.
    const SupabaseConfig config = auth_->configuration()->supabaseConfig();
    buildBackendSession(config);
    std::shared_ptr<TenantCacheByteStore> bytes;
    if (deps_.applicationSupportFolder)
        bytes = std::make_shared<FileTenantCacheByteStore>(*deps_.applicationSupportFolder /
                                                           "Cache" / "v2");
    else
        bytes = std::make_shared<InMemoryTenantCacheByteStore>();
    auto keys = std::make_shared<KeychainTenantCacheKeyStore>(*deps_.keychain);
    // The global record of builds without tenancy is sealed away before each bootstrap. The
    // launch's own workspace keeps its record under a key of its own, so it is never moved.
    auto quarantine = std::make_shared<LegacyDataQuarantine>(defaults_, bytes, keys);
    // Every purge of a user's caches is a wipe in the session ledger.
    cacheFactory_ = std::make_unique<WorkspaceCacheFactory>(
        keys, std::move(bytes), defaults_,
        SessionLedger::wipeRecorder(SessionLedger::WipeKind::purgeAll));
    mountedDateProvider_ = std::make_unique<SystemWorkspaceDateProvider>(deps_.clock);
    const auto& policy = policy_;
    session_ = AppSessionStore::create({
        .repository = backend_->workspaces,
        .cacheFactory = *cacheFactory_,
        .executor = deps_.executor,
        .makeStore = MountedWorkspaceStore::factory({
            .executor = deps_.executor,
            .dateProvider = *mountedDateProvider_,
            .environmentPolicy = policy,
            // A mounted workspace's agents answer through the inference relay, for the workspace
            // and on the tokens the tenant wiring gives the store, where the application names
            // one; otherwise as the launch's do. Either way
            // through the services the root lends them (the approval prompt, the workspace's
            // connector).
            .agentProviderFactory =
                [this, policy](const std::optional<TenantID<WorkspaceScope>>& workspaceID,
                               const std::shared_ptr<AccessTokenProviding>& tokens) {
                    if (!deps_.http)
                        return AgentReplyRoad::none();
                    return agentReplyRoad(policy, workspaceID, tokens, infoDictionary());
                },
            .diagnostics = &WorkspaceStoreDiagnostics::sessionLedger(),
            .suppressesMotion = launch_mode::quietsMotion(deps_.arguments),
        }),
        .quarantineIfNeeded = [quarantine] { quarantine->quarantineIfNeeded(); },
        .syncActivator = [this](const TenantContext& tenant,
                                MountedWorkspace& mounted) { activateTenant(tenant, mounted); },
        .syncDeactivator = [this](MountedWorkspace& mounted) { deactivateTenant(mounted); },
    });
    // Registered before the entry screens follow the session, so the canvas is held back before
    // they hear of a new mount.
    sessionObservation_ =
        session_->observe({AppSessionAspect::activeWorkspace, AppSessionAspect::state},
                          [this] { followMountedStore(); });
    buildInvitationAcceptance();
    if (navigationSource_)
        navigationSource_->setSession(session_);
    return *session_;
}

void CompositionRoot::buildBackendSession(const SupabaseConfig& config) {
    const BackendEndpoint endpoint = backendEndpoint(config);
    auto backend = std::make_unique<BackendSession>();
    backend->tokens = tokens_;
    backend->workspaces = std::make_shared<SupabaseWorkspaceRepository>(
        std::make_shared<HttpWorkspaceTransport>(endpoint, deps_.http), tokens_);
    // With a forced refresh after a 401: a revoked but unexpired token would otherwise fail
    // every call until it expired.
    backend->teamAccess = std::make_shared<SupabaseTeamAccessRepository>(
        std::make_shared<HttpTeamAccessTransport>(endpoint, deps_.http), tokens_);
    backend->tenantServices =
        std::make_shared<BackendTenantServices>(BackendTenantServices::Dependencies{
            .config = config,
            .tokens = tokens_,
            .http = deps_.http,
            .teamAccess = backend->teamAccess,
            .executor = deps_.executor,
            .clock = deps_.clock,
            .killSwitch =
                [] {
                    EnvironmentPolicy::Environment environment;
                    if (const char* disabled = std::getenv("VELNOR_DISABLED_FEATURES"))
                        environment.emplace("VELNOR_DISABLED_FEATURES", disabled);
                    return OperatorKillSwitch::fromEnvironment(environment);
                },
            .syncHealth = syncHealth_,
        });
    backend_ = std::move(backend);
}

void CompositionRoot::activateTenant(const TenantContext& tenant, MountedWorkspace& mounted) {
    WorkspaceStore* store = workspaceOf(mounted);
    if (!store)
        return;
    TenantSessionWiring(tenantServices()).activate(tenant, *store);
}

void CompositionRoot::deactivateTenant(MountedWorkspace& mounted) {
    if (WorkspaceStore* store = workspaceOf(mounted))
        TenantSessionWiring(tenantServices()).deactivate(*store);
}

std::shared_ptr<WorkspaceStore> CompositionRoot::storeToShow() const {
    if (session_ && session_->activeWorkspaceStore())
        if (auto* mounted =
                dynamic_cast<MountedWorkspaceStore*>(session_->activeWorkspaceStore().get()))
            return mounted->store();
    return store_;
}

void CompositionRoot::followMountedStore() {
    // Until the window is loaded over the store it is to show, it still shows the old one: the
    // entry screens keep the canvas back meanwhile.
    workspaceEntry_->setCanvasHeld(storeToShow() != shownStore_);
    // Posted: a mount may complete inside a view's own handler (a picked workspace opening from
    // its cache), and the window must not go from under it.
    if (replacementPosted_)
        return;
    replacementPosted_ = true;
    deps_.executor.post([this, alive = std::weak_ptr<int>(lifetime_)] {
        if (alive.lock())
            replaceShownStore();
    });
}

void CompositionRoot::replaceShownStore() {
    replacementPosted_ = false;
    std::shared_ptr<WorkspaceStore> next = storeToShow();
    if (next == shownStore_) {
        workspaceEntry_->setCanvasHeld(false);
        return;
    }
    // The old view models outlive the window that shows them: they go at the end of this scope,
    // after the host has put a window over the new ones in its place.
    auto mainFrame = std::move(mainFrame_);
    auto sidebar = std::move(sidebar_);
    auto conversation = std::move(conversation_);
    auto accountRow = std::move(accountRow_);
    auto searchOverlay = std::move(searchOverlay_);
    auto newMessage = std::move(newMessage_);
    auto shell = std::move(shell_);
    auto rail = std::move(rail_);
    auto connectors = std::move(connectors_);
    auto pluginsSkills = std::move(pluginsSkills_);
    auto canvas = std::move(canvas_);
    auto settings = std::move(settings_);
    log::info("session", "the window shows {} workspace",
              next == store_ ? "the launch's" : "the mounted");
    shownStore_ = std::move(next);
    buildWorkspaceViews();
    // Keyboard focus on the primary chrome outlives the change of workspace, as far as it may.
    // A sign-out ends it: the next window is another session's, perhaps another account's.
    if (!auth_ || auth_->phase().kind == AuthPhase::Kind::signedIn)
        mainFrame_->carryChromeFocusFrom(*mainFrame);
    if (viewsReplaced_)
        viewsReplaced_();
    workspaceEntry_->setCanvasHeld(false);
}

void CompositionRoot::signOutExplicitly() {
    if (session_)
        session_->signOut();
    if (auth_)
        auth_->signOut();
}

std::optional<WorkspaceTenantNavigationContext> CompositionRoot::tenantNavigationContext() const {
    // The menu's source: the session's context, or the fixture workspace's where a development
    // launch mounted it, so the pane's pages draw on the tenant the store holds.
    if (navigationSource_)
        return navigationSource_->navigationContext();
    if (!session_)
        return std::nullopt;
    return WorkspaceTenantNavigationContext::make(session_);
}

}  // namespace velnor
