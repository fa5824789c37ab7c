// First: the store, before Qt defines its keywords.
#include "workspace/viewmodels/common/workspace_store_access.h"
#define VELNOR_CORE_HEADER "workspace/support/workspace_settings_store_adapter.h"
#include "workspace/viewmodels/common/core_header_access.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <functional>
#include <map>
#include <mutex>

#include "core/foundation/timestamp.h"
#include "core/platform/concurrency/manual_main_executor.h"
#include "core/platform/concurrency/task.h"
#include "core/platform/json/iso8601.h"
#include "core/platform/storage/user_defaults.h"
#include "core/services/release/update_servicing.h"
#include "core/stores/admission/client_version_admission_store.h"
#include "core/stores/auth_store.h"
#include "core/stores/workspace/workspace_date_provider.h"
#include "tests/core/navigation/navigation_test_support.h"
#include "tests/core/stores/workspace/workspace_store_fixture.h"
#include "tests/support/fake_http_transport.h"
#include "tests/support/fake_team_access_repository.h"
#include "tests/support/team_access_fixtures.h"
#include "tests/support/test_auth_store.h"
#include "tests/workspace/workspace_entry_fixtures.h"
#include "tests/workspace/workspace_menu/scripted_navigation.h"
#include "workspace/app/application.h"
#include "workspace/app/screen_window_placement.h"
#include "workspace/app/window_engine.h"
#include "workspace/app/window_placement.h"
#include "workspace/app/workspace_canvas_factory.h"
#include "workspace/app/workspace_key_commands.h"
#include "workspace/services/inbound_listener_keeper.h"
#include "workspace/viewmodels/common/qt_text.h"
#include "workspace/viewmodels/composer/tool_approval_mode_controller.h"
#include "workspace/viewmodels/connectors/connectors_section_view_model.h"
#include "workspace/viewmodels/connectors/plugins_skills_page_view_model.h"
#include "workspace/viewmodels/conversation/conversation_view_model.h"
#include "workspace/viewmodels/conversation/new_message_canvas_view_model.h"
#include "workspace/viewmodels/conversation/truth_state_presentation.h"
#include "workspace/viewmodels/entry/auth_view_model.h"
#include "workspace/viewmodels/entry/configuration_blocked_gate_view_model.h"
#include "workspace/viewmodels/entry/invitation_acceptance_view_model.h"
#include "workspace/viewmodels/entry/launch_gate_view_model.h"
#include "workspace/viewmodels/entry/minimum_version_gate_view_model.h"
#include "workspace/viewmodels/entry/sign_in_gate_view_model.h"
#include "workspace/viewmodels/onboarding/onboarding_view_model.h"
#include "workspace/viewmodels/people/invite_window_view_model.h"
#include "workspace/viewmodels/people/people_access_view_model.h"
#include "workspace/viewmodels/search/search_overlay_view_model.h"
#include "workspace/viewmodels/settings/settings_view_model.h"
#include "workspace/viewmodels/shell/desktop_prompts_view_model.h"
#include "workspace/viewmodels/shell/icon_rail_view_model.h"
#include "workspace/viewmodels/shell/inbound_listener_notice_view_model.h"
#include "workspace/viewmodels/shell/main_frame_view_model.h"
#include "workspace/viewmodels/shell/shell_view_model.h"
#include "workspace/viewmodels/sidebar/channel_sidebar_view_model.h"
#include "workspace/viewmodels/sidebar/sidebar_account_row_view_model.h"
#include "workspace/viewmodels/workspace_menu/workspace_menu_trigger_view_model.h"

namespace velnor {
namespace {

// Sink shared by the message handler and by the lambda connected to the engine's warnings signal.
// It lives at namespace level because a Qt message handler is a plain function pointer and can
// carry no state. The load test clears it before a file's turn and reads it after the previous
// handler is back, so what it holds then belongs to that one file.
QStringList gMessages;

// Stands in for the default handler while installed, so the messages it takes are not printed at
// once; they reach the test's output through the failure text built from gMessages.
void captureMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Debug and info lines are let through unrecorded, so a console.log in a view does not fail
    // the load test. Warnings, critical and fatal messages are kept.
    if (type != QtDebugMsg && type != QtInfoMsg)
        gMessages << message;
}

// This is the resource path as QFile and QDirIterator want it, with a leading colon. The QML
// engine needs the same tree as a qrc URL, which is why the tests spell that prefix separately.
// The trailing slash counts: stripping this prefix from ":/qt/qml/Velnor/qml/shell/MainWindow.qml"
// has to leave "qml/shell/MainWindow.qml", the form used as key in the fixture table.
const QString kModuleRoot = QStringLiteral(":/qt/qml/Velnor/");

// Every QML file of the project, relative to the module's root.
QStringList projectQmlFiles() {
    // The list comes from the resources linked into the test binary and not from a source folder,
    // so a QML file that was not added to the module is not seen here.
    QStringList files;
    // Subdirectories are walked, since the views sit in folders such as qml/shell and qml/design
    // under the root.
    QDirIterator it(kModuleRoot, {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    // The iterator yields full resource paths; cutting the root off by its length gives the
    // relative name. The root itself is known to be a prefix because the iteration started there.
    while (it.hasNext())
        files << it.next().mid(kModuleRoot.size());
    // QDirIterator promises no order. Sorting makes every run visit the files in the same
    // sequence, so two failure reports can be compared.
    files.sort();
    return files;
}

// Declared ahead of its definition because the row helper inside Stores calls it.
QStringList requiredProperties(const QString& file);

// A policy source answering with whatever the test set last.
class SetPolicies final : public ClientVersionPolicyFetching {
  public:
    // The platform and the stop token play no part in the answer. The policy is returned as a copy
    // made under the lock, so a later set() changes the next answer and not one already handed
    // out.
    ClientVersionPolicy fetchPolicy(ClientVersionPlatform, std::stop_token) const override {
        std::lock_guard lock(mutex_);
        // An empty policy stands for a backend that cannot be reached: the fetch throws, and the
        // admission store ends in its failed state. This is what admit(std::nullopt) relies on,
        // and also what a check gets when a test has set nothing yet.
        if (!policy_)
            throw ClientVersionPolicyError(ClientVersionPolicyErrorCode::unavailable);
        return *policy_;
    }
    // Must be called before the check whose answer it scripts. The lock is the one fetchPolicy
    // takes, so a fetch on another thread sees either the old or the new policy and no
    // half-written one.
    void set(std::optional<ClientVersionPolicy> policy) {
        std::lock_guard lock(mutex_);
        policy_ = std::move(policy);
    }

  private:
    // Mutable because fetchPolicy is const and still has to lock.
    mutable std::mutex mutex_;
    // Starts empty, so the source reports itself unavailable until set() gives it a policy.
    std::optional<ClientVersionPolicy> policy_;
};

// The configuration argument decides what sort of store comes out: a validated configuration gives
// one that can sign in, an AuthConfigurationError gives the one the blocked screens are shown for.
// Stores builds one of each.
std::shared_ptr<AuthStore> makeAuthStore(ManualMainExecutor& executor,
                                         AuthConfigurationResult configuration) {
    return testing::makeTestAuthStore(executor, std::move(configuration));
}

// The stores a view reads, built over fakes: in-memory keychain, a transport that is never
// answered, a scripted policy source, virtual time.
struct Stores {
    // First member, hence last to be destroyed: stores, view models and their clocks are built on
    // this executor. It is stepped by hand, so work posted to it waits until a test calls
    // runUntil, runUntilIdle or advance, which lets a fixture look at a state between two steps.
    ManualMainExecutor executor;
    // Destroyed after every store below and before the executor: released workers borrow its
    // clock, so they end first.
    struct JoinReleasedWorkers {
        // C++ destroys members in reverse order of declaration, so the position of this object in
        // the struct is its whole meaning. Moved above the executor it would run after the
        // executor is gone; moved below a store it would run while that store still lives.
        ~JoinReleasedWorkers() { joinAbandonedWorkers(); }
    } joinReleasedWorkers;
    // The store of an ordinary launch. It starts out restoring a session and reaches signed out
    // once the executor is pumped, a step several walks below wait for explicitly.
    std::shared_ptr<AuthStore> auth = makeAuthStore(
        executor, ValidatedAuthConfiguration::development({"https://proj.example.co", "key"}));
    // Built from an error in place of a configuration. It feeds the configuration-blocked view
    // model here and, in a later test, a launch gate of its own that has to choose the blocked
    // screen.
    std::shared_ptr<AuthStore> blockedAuth = makeAuthStore(
        executor, AuthConfigurationError{AuthConfigurationErrorCode::missingResource});
    // Kept as a member beside the store that fetches from it, so a test can change the answer
    // between two checks.
    std::shared_ptr<SetPolicies> policies = std::make_shared<SetPolicies>();
    // The build under test calls itself 2.4.0. The policies used in this document ask for a
    // minimum of 1.0.0 or 9.0.0: 2.4.0 is above the first and is admitted, and below the second
    // and is refused. With requiresCheck set, the window waits for an answer before it goes past
    // the version gate.
    std::shared_ptr<ClientVersionAdmissionStore> admission = ClientVersionAdmissionStore::create({
        .requiresCheck = true,
        .shortVersion = "2.4.0",
        .build = "100",
        .repository = policies,
        .executor = executor,
    });
    UnavailableUpdateService updates;
    // The listener's notice as the window has it while another program holds the port.
    InboundListenerNoticeViewModel listenerNotice;
    // The entry view models follow the stores they are built from. Keep that order when adding
    // one: members are initialised in order of declaration, and a view model placed above its
    // store would be handed a pointer that is not yet set.
    AuthViewModel authViewModel{auth};
    LaunchGateViewModel launchGate{admission, auth};
    SignInGateViewModel signInGate{auth};
    MinimumVersionGateViewModel minimumVersionGate{admission, updates};
    ConfigurationBlockedGateViewModel configurationBlocked{blockedAuth, updates};
    EntryAppearance appearance;
    // The fixture workspace, its selected channel's conversation and composer.
    FixedWorkspaceDateProvider workspaceDates{testing_workspace::kReference};
    // One workspace store is shared by the conversation, sidebar, frame, search, shell, rail and
    // both canvases. A change made through it in a fixture therefore shows in all of these at
    // once, which is how the fixtures drive a view whose view model they do not touch. It runs on
    // the executor's virtual clock, so toasts and simulated replies move when a test advances
    // time.
    std::shared_ptr<WorkspaceStore> workspace = WorkspaceStore::create({
        .stateRepository = std::make_shared<testing_workspace::FakeWorkspaceStateRepository>(),
        .executor = executor,
        .dateProvider = workspaceDates,
        .environmentPolicy = testing_workspace::qaPolicy(),
        .initialSurface = WorkspaceSurface::workspace,
        .toastDuration = WorkspaceStore::kToastDuration,
        .stubReplyDelay = WorkspaceStore::kStubReplyDelay,
        .clock = executor.clock(),
    });
    ConversationViewModel conversation{workspace};
    ChannelSidebarViewModel sidebar{workspace};
    MainFrameViewModel mainFrame{workspace};
    // Holds no store: the entry fixtures feed it snapshots by hand through apply().
    WorkspaceEntryViewModel workspaceEntry;
    SidebarAccountRowViewModel accountRow{workspace, updates};
    SearchOverlayViewModel searchOverlay{workspace};
    NewMessageCanvasViewModel newMessage{workspace};
    DesktopPromptsViewModel prompts;
    InMemoryUserDefaults shellDefaults;
    // The placement by the real screen. One test below replaces it with a scripted one by building
    // its own shell view model over the same stores.
    ScreenWindowPlacement placement;
    ShellViewModel shell{workspace, prompts, updates, placement};
    // Has no menu trigger until mountMenu() gives it one, so a fixture that shows the rail without
    // calling that gets a rail without the workspace menu.
    IconRailViewModel rail{workspace, WorkspaceOnboardingStore::over(workspace)};
    // The workspace menu over a scripted session: Acme mounted, Beta to switch to.
    testing_menu::ScriptedActions menuActions;
    // The menu reads its session from here. Setting a context mounts one, and setting nullopt
    // takes it away while the menu's views are still alive.
    testing_menu::ScriptedNavigationSource menuSource;
    WorkspaceMenuTriggerViewModel menuTrigger{{menuSource, executor}};
    // Called from the properties step of the fixtures that show the menu or the rail that carries
    // it.
    void mountMenu() {
        // The context is published before the rail receives the trigger, so the first time a
        // binding looks at the menu there is already a session behind it. The second workspace has
        // markup in its name, which a view must show as its characters.
        menuSource.set(menuActions.context({{testing_menu::workspaceID('b'), "<b>Beta</b>", 2}}));
        rail.setMenuTrigger(&menuTrigger);
    }
    // The canvas without a tenant: its context callback answers nothing, and it is given neither
    // the connectors nor the plugins view model. A page that needs one of those falls back to a
    // placeholder here, which the secondary panel's fixture checks. Views that need the real pages
    // take pagesCanvas instead.
    std::unique_ptr<WorkspaceCanvasViewModel> canvasOwner = makeWorkspaceCanvas({
        .store = workspace,
        .clock = executor.clock(),
        .executor = executor,
        .updates = updates,
        .tenantContext = [] { return std::optional<WorkspaceTenantNavigationContext>(); },
        .reduceMotion = [] { return false; },
        .openURL = [](const std::string&) {},
        .signOut = [] {},
    });
    // A plain name for the object the pointer above owns. The reference is bound once, so the
    // owner must not be reset or given another canvas.
    WorkspaceCanvasViewModel& canvas = *canvasOwner;
    // The connector and skill pages over a proxy that answers nothing it was not scripted for.
    NoopURLOpener urlOpener;
    // Replies are queued on it with enqueue(). Left without any, a load of the connectors ends in
    // a failure, a case one fixture below depends on.
    std::shared_ptr<FakeHttpTransport> connectorProxy = std::make_shared<FakeHttpTransport>();
    // The configuration and the access token are fixed answers, so a load gets as far as the
    // transport without a sign-in.
    ConnectorsSectionViewModel connectors{{
        .executor = executor,
        .clock = executor.clock(),
        .transport = connectorProxy,
        .configuration =
            [] { return std::optional(ComposioService::Config{"https://proxy.test/v1"}); },
        .accessTokens = [](std::stop_token) { return std::optional<std::string>("token"); },
        .urlOpener = urlOpener,
    }};
    PluginsSkillsPageViewModel pluginsSkills{nullptr};
    // The settings page over the fixture workspace; a refused sign-out and a reachable keyring.
    SettingsViewModel settings{{
        .store = std::make_shared<WorkspaceSettingsStoreAdapter>(workspace),
        .executor = executor,
        .launchArguments = {},
        .requestSignOut = [] { return std::optional<std::string>(); },
        .sessionStorage = [](std::stop_token) { return std::string("System keyring"); },
        .outboxFile = {},
        .timeZone = [] { return std::string("Europe/Paris"); },
    }};
    // Opens the settings page on `section` and lets its reads arrive.
    void openSettings(const std::string& section) {
        // The section is requested before the overlay is presented, so the page comes up on it and
        // does not show another section first.
        workspace->setSettingsRequestedSection(section);
        workspace->setOverlayPresented(WorkspaceOverlay::settings, true);
        // The settings view model's reads, such as the session storage it asks for, are answered
        // through the executor. Running it dry here means a pane created afterwards starts from
        // loaded values and not from a waiting state.
        executor.runUntilIdle();
    }
    // The second canvas over the same workspace store. It differs from the first in having a
    // tenant context and the connector and plugin view models, so its pages are real ones. As both
    // watch one store, opening a page affects both.
    std::unique_ptr<WorkspaceCanvasViewModel> pagesCanvasOwner = makeWorkspaceCanvas({
        .store = workspace,
        .clock = executor.clock(),
        .executor = executor,
        .updates = updates,
        // The workspace menu's context of the fixture tenant the pages mount, so the connectors
        // page's host is active and a connector picked in it is selected.
        .tenantContext =
            [] {
                // Built anew at every call from the same fixture tenant that
                // mountTenantPresentation() receives in the fixtures. The two have to agree on the
                // tenant for the page to count as belonging to the mounted workspace.
                WorkspaceTenantNavigationContext context;
                context.tenant = navigation_test::tenant();
                // Takes its identifier from the tenant assigned just above, so these two
                // statements cannot be swapped.
                context.currentWorkspace = {context.tenant.workspaceID, "Acme", 1};
                return std::optional(context);
            },
        .reduceMotion = [] { return false; },
        .openURL = [](const std::string&) {},
        .signOut = [] {},
        .connectors = &connectors,
        .pluginsSkills = &pluginsSkills,
    });
    WorkspaceCanvasViewModel& pagesCanvas = *pagesCanvasOwner;

    // The invitation overlay over a scripted repository; attached and past the gate when a row
    // uses it.
    std::shared_ptr<testing::FakeTeamAccessRepository> invitationRepository =
        std::make_shared<testing::FakeTeamAccessRepository>();
    // Starts idle. It goes through its phases when a code is submitted, an identity is applied and
    // the executor is pumped, in the order walkInvitation() follows.
    std::shared_ptr<InvitationAcceptanceStore> invitationStore = InvitationAcceptanceStore::create({
        .repository = invitationRepository,
        .executor = executor,
        .clock = executor.clock(),
    });
    InvitationAcceptanceViewModel invitation;

    // Puts the view model into the condition in which its overlay may show: a store attached, the
    // gate open and an address known. Before this call it has no store, so fixtures that do not
    // deal with invitations leave it idle. The returned pointer goes straight into a property map;
    // the object stays owned by Stores.
    InvitationAcceptanceViewModel* openInvitation() {
        invitation.attach(invitationStore);
        invitation.setGateOpen(true);
        invitation.setSignedInEmail("ada@example.com");
        return &invitation;
    }

    // The phase is a variant, and the alternative to wait for is named as the template argument,
    // as in invitationReaches<Store::Review>(). Used for phases that follow from an answer of the
    // repository; phases entered directly by a call are checked without it.
    template <typename Phase>
    void invitationReaches() {
        executor.runUntil([&] { return std::holds_alternative<Phase>(invitationStore->phase()); });
    }

    // Walks an invitation through every phase its screen shows.
    void walkInvitation(const std::function<void()>& check) {
        using Store = InvitationAcceptanceStore;
        // One pass goes through four codes: the first is accepted and fails, the second belongs to
        // another account and is declined, the third is no longer available, the fourth is
        // accepted. The repository's callbacks are swapped between codes, each time before the
        // submit that will use them.
        auto& repository = *invitationRepository;
        // The argument decides where a loaded preview leads: true ends in the review phase, false
        // in the account mismatch. The workspace name carries markup so the check can prove that
        // titles and messages are shown as plain text.
        const auto preview = [](std::optional<bool> matches) {
            InvitationPreview p;
            p.workspaceName = "<b>Acme</b>";
            p.inviterDisplayName = "Grace";
            p.role = WorkspaceRole::member;
            p.recipientEmailMasked = "a***@example.com";
            p.inviteExpiresAt = timestampFromMillis(1'767'225'600'000);
            p.accountMatches = matches;
            return p;
        };
        repository.onPreview = [preview] { return preview(true); };
        // The return type is spelled out because a body that only throws would be deduced as
        // returning void, which cannot stand in for a callable that returns a context. The same
        // holds for the other throwing callbacks in this document.
        repository.onAccept = []() -> ActiveWorkspaceContext {
            throw InviteError(InviteError::Code::offline);
        };
        repository.onDecline = [] {};
        check();  // idle
        // Submitted before an identity is known, so the store has to hold the code and wait for
        // sign-in.
        invitationStore->submit("invite-code-1");
        check();  // waiting for sign-in
        // Supplying the identity releases the held code into loading. It stays applied: the later
        // codes in this walk are submitted without repeating it and load directly.
        invitationStore->applyIdentity("user-1");
        check();  // loading
        invitationReaches<Store::Review>();
        check();
        // The accept call only starts the work. The check right after it sees the accepting phase
        // because the executor has not been pumped yet; moving the wait above that check would
        // skip the state.
        invitation.triggerPrimary();
        check();  // accepting
        invitationReaches<Store::Failed>();
        check();
        invitation.triggerSecondary();  // close
        // A preview that does not match the account, set before the next submit so that this
        // submit loads it.
        repository.onPreview = [preview] { return preview(false); };
        invitationStore->submit("invite-code-2");
        invitationReaches<Store::AccountMismatch>();
        check();
        // What the secondary button does depends on the phase. In the failed phase above it closed
        // the screen; in the mismatch phase it declines the invitation, and the check after it
        // catches that in progress.
        invitation.triggerSecondary();
        check();  // declining
        invitationReaches<Store::Declined>();
        check();
        // From here the preview itself fails, so the third code ends in the unavailable phase
        // without a review in between.
        repository.onPreview = []() -> InvitationPreview {
            throw InviteError(InviteError::Code::inviteUnavailable);
        };
        invitationStore->submit("invite-code-3");
        invitationReaches<Store::Unavailable>();
        check();
        // Both callbacks are changed back to succeeding ones. The accept callback still throws
        // from the first code, so leaving it would end this last round in the failed phase again.
        repository.onPreview = [preview] { return preview(true); };
        repository.onAccept = [] {
            return testing::activeContextJson("").get<ActiveWorkspaceContext>();
        };
        invitationStore->submit("invite-code-4");
        invitationReaches<Store::Review>();
        invitation.triggerPrimary();
        invitationReaches<Store::Accepted>();
        check();
        invitation.triggerPrimary();  // no button: stays
        // The accepted screen has no button that leaves it, so the store is cleared from outside.
        // The view is then checked once more with nothing to show, and a fixture that walks twice
        // starts its second pass from a cleared store.
        invitationStore->clear();
        check();
    }

    // Makes a policy for the Linux desktop in enforcing mode with the given minimum version. The
    // parse result is dereferenced unchecked, which is fine for a well-formed literal. The
    // revision defaults to 1; the tests that expect a later answer to overrule the one that
    // admitted the build pass 2.
    static ClientVersionPolicy policy(const char* minimum, std::uint64_t revision = 1) {
        return ClientVersionPolicy::make(revision, ClientVersionPlatform::linuxDesktop,
                                         ClientVersionPolicyMode::enforce, minimum, 1, std::nullopt,
                                         *iso8601::parse("2026-05-01T12:00:00Z"));
    }

    // Runs one version check to its end with `answer` (none: the backend is unreachable).
    void admit(std::optional<ClientVersionPolicy> answer) {
        // The order matters: the answer is in place before the recheck starts, and the loop then
        // pumps the executor until the store is no longer fetching. When admit() returns, the
        // screen for the new answer can be looked at directly.
        policies->set(std::move(answer));
        admission->recheck();
        executor.runUntil([&] { return !admission->isFetching(); });
    }

    // Walks the admission through checking, failed, update required and allowed, in the light
    // and the dark appearance.
    void walkAdmission(const std::function<void()>& check) {
        // The whole sequence runs twice so that each state's colours are evaluated in both
        // appearances.
        for (const bool dark : {false, true}) {
            appearance.setDark(dark);
            // The version gate has an appearance object of its own beside the shared one, so both
            // are switched; otherwise the gate would stay light in the dark pass.
            minimumVersionGate.appearance()->setDark(dark);
            check();  // checking
            admit(std::nullopt);
            check();  // failed
            admit(policy("9.0.0"));
            check();  // update required
            admit(policy("1.0.0"));
            check();  // allowed
            // Ends the round, so the dark pass does not begin from the admitted state the light
            // pass finished in.
            admission->cancel();
        }
    }

    // Walks the sign-in gate through its form and the store's phases.
    void walkSignInGate(const std::function<void()>& check) {
        check();  // restoring
        // A freshly made store is still restoring. The form takes input once the phase is signed
        // out, so the walk pumps the executor until then.
        executor.runUntil([&] { return auth->phase().kind == AuthPhase::Kind::signedOut; });
        // The e-mail field is answered with a text that is not the accepted word, which has to
        // bring up the error line and leave the form where it is.
        signInGate.setEmail(QStringLiteral("not the word"));
        signInGate.submitEmail();
        check();  // the error line
        signInGate.signInWithGoogle();
        check();  // redirecting
        // The transport does not answer, so the redirect ends through its timeout. Advancing
        // virtual time by exactly that timeout gets there at once and without waiting in real
        // time.
        executor.advance(AuthStore::defaultBrowserFlowTimeout);
        check();  // failed
        // This text is the accepted one: submitting it moves the form on to the name prompt, where
        // the earlier one was turned down.
        signInGate.setEmail(QStringLiteral("Velnor"));
        signInGate.submitEmail();
        check();  // the name prompt
        // The markup must show as typed when the name appears in the title or the feedback line,
        // which the fixture's check compares as plain text.
        signInGate.setFirstName(QStringLiteral("Ada <b>"));
        check();
        signInGate.submitName();
        check();  // signed in: the form starts afresh
    }

    // The people page's roster store over a scripted repository: two members (one the last
    // owner), an invitation on cooldown and one that bounced, more of both to load.
    std::shared_ptr<testing::FakeTeamAccessRepository> peopleRepository =
        std::make_shared<testing::FakeTeamAccessRepository>();
    // Null until attachPeople() is called. Fixtures that leave it so see the people pages without
    // a roster.
    std::shared_ptr<PeopleAccessStore> peopleStore;
    // Called from a fixture either before the view is made or while it is alive. When it returns,
    // both lists have finished loading, so callers may index the page rows.
    void attachPeople() {
        TeamAccessCapabilities rights;
        rights.canViewRoster = rights.canViewInvitations = rights.canInvite = true;
        rights.canResendInvitation = rights.canRevokeInvitation = rights.canChangeRoles = true;
        rights.canRemoveMembers = rights.canSuspendMembers = true;
        rights.invitableRoles = {WorkspaceRole::member, WorkspaceRole::admin};
        rights.assignableRoles = {WorkspaceRole::admin, WorkspaceRole::member};
        // The rights are captured by value, as they are a local of this function and the callback
        // runs later. The returned page repeats them, so the roster carries the same rights as the
        // invitations page.
        peopleRepository->onListMembers = [rights](const auto&, const auto&) {
            WorkspaceRosterMember ann;
            // Identifiers are drawn at every call, so loading a further page brings new people and
            // not the same two again. It also means that an identifier read earlier may not exist
            // after a reload; the fixtures look the row up just before they use it.
            ann.membershipID = TenantID<MembershipScope>(Uuid::random());
            ann.userID = TenantID<UserScope>(Uuid::random());
            ann.displayName = "Ann <b>";
            ann.email = "ann@example.com";
            ann.role = WorkspaceRole::member;
            ann.status = WorkspaceMembershipStatus::active;
            ann.capabilities = {true, true, true, false, {}};
            // Starts as a copy of the first member and then gets identifiers of its own. Without
            // them the list would hold two rows with one identity.
            auto owner = ann;
            owner.membershipID = TenantID<MembershipScope>(Uuid::random());
            owner.userID = TenantID<UserScope>(Uuid::random());
            owner.displayName = "Olu";
            // No address at all, the case of a viewer who is not shown it. The row has to manage
            // without the e-mail line's text.
            owner.email.reset();
            owner.role = WorkspaceRole::owner;
            owner.capabilities = {false, false, false, true, {}};
            // The second value marks that there is more to load, so the list ends with its
            // load-more row. The invitations page below does the same.
            return MemberPage{{ann, owner}, "more", rights, std::nullopt};
        };
        // Captures this for the executor's clock. The repository that stores the callback is
        // itself a member of this struct.
        peopleRepository->onListInvitations = [this, rights](const auto&, const auto&) {
            WorkspaceInvitation cooling;
            cooling.id = TenantID<InvitationScope>(Uuid::random());
            cooling.recipientEmail = "bob@example.com";
            cooling.recipientEmailMasked = "b***@example.com";
            cooling.role = WorkspaceRole::guest;
            cooling.status = InvitationStatus::pending;
            cooling.deliveryStatus = DeliveryStatus::delivered;
            cooling.inviter.displayName = "Grace";
            cooling.lastSentAt = executor.clock().now();
            cooling.expiresAt = executor.clock().now() + std::chrono::hours(24 * 7);
            // Ninety seconds ahead of the virtual clock, so this invitation stays on cooldown for
            // as long as a fixture does not advance time that far.
            cooling.resendAvailableAt = executor.clock().now() + std::chrono::seconds(90);
            // The second invitation is a copy that bounced. Clearing resendAvailableAt is what
            // takes it off the cooldown, and clearing the address leaves the masked one as what
            // can be shown.
            auto bounced = cooling;
            bounced.id = TenantID<InvitationScope>(Uuid::random());
            bounced.recipientEmail.reset();
            bounced.deliveryStatus = DeliveryStatus::bounced;
            bounced.resendAvailableAt.reset();
            return InvitationPage{{cooling, bounced}, "more", rights, std::nullopt};
        };
        peopleStore =
            PeopleAccessStore::create({.workspaceID = TenantID<WorkspaceScope>(Uuid::random()),
                                       .repository = peopleRepository,
                                       .executor = executor,
                                       .clock = executor.clock()});
        // The repository and the workspace identifier are set before the store is handed over. The
        // last of the three calls is the one that makes the page available: the people page's
        // fixture sees available() turn from false to true across this function.
        workspace->setTeamAccessRepository(peopleRepository);
        workspace->setTeamAccessWorkspaceID(TenantID<WorkspaceScope>(Uuid::random()));
        workspace->setPeopleAccess(peopleStore);
        // The refresh only starts the two loads. Both flags are waited for, since members and
        // invitations finish separately and callers use rows of either kind.
        peopleStore->refresh();
        executor.runUntil([&] {
            return !peopleStore->isLoadingMembers() && !peopleStore->isLoadingInvitations();
        });
    }
    // The required properties of `file` from the first page row of `kind` (or the first chip).
    QVariantMap listRowProperties(const QString& file, const QAbstractItemModel& model, int row,
                                  QVariantMap properties) {
        // A row's delegate file is handed what a list would hand it: model roles whose names the
        // file declares as required. Roles it does not ask for are left out, because creating a
        // component with an initial property it does not have makes the engine complain, and a
        // complaint fails the load test.
        const QStringList required = requiredProperties(file);
        // Kept in a local because the loop calls begin() and end() on it; two separate calls to
        // roleNames() could return two different hashes.
        const auto roles = model.roleNames();
        // The hash maps a role number to its name. The name picks the property and the number
        // fetches the value. An entry already in the passed map under the same name is replaced by
        // the model's value.
        for (auto it = roles.begin(); it != roles.end(); ++it) {
            const QString name = QString::fromUtf8(it.value());
            if (required.contains(name))
                properties.insert(name, model.data(model.index(row, 0), it.key()));
        }
        return properties;
    }
    // Gives the index of the first row of that kind, or -1 when there is none. Callers cast the
    // result to an index or pass it on as a row without testing it, so it may be used only after
    // attachPeople() has loaded rows of both kinds.
    int pageRowOf(PeopleAccessViewModel::RowKind kind) {
        // The rows are read from the first canvas, whose people page the fixtures use. They store
        // their kind as a plain integer for QML, hence the cast in the comparison.
        const auto& rows = canvas.people()->pageRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].kind == int(kind))
                return int(i);
        return -1;
    }

    // Walks sign-in through its phases, calling `check` in each, so every binding of a view is
    // evaluated in every state it can show.
    void walkAuth(const std::function<void()>& check) {
        // The first check runs before the executor has been touched, which is the one moment the
        // restoring phase can be seen.
        check();  // restoring
        executor.runUntil([&] { return auth->phase().kind == AuthPhase::Kind::signedOut; });
        check();
        authViewModel.signIn();
        check();
        // Sign-in waits on a browser that does not come back. Moving virtual time past the flow's
        // timeout turns the waiting phase into the failed one.
        executor.advance(AuthStore::defaultBrowserFlowTimeout);
        check();  // failed
        // Entering the demo with markup in the name shows whether the message line escapes or
        // prints it; expectMessageShown() asks for plain text.
        authViewModel.setDemoName(QStringLiteral("Ada <b>Lovelace</b>"));
        authViewModel.enterLocalDemo();
        check();
        authViewModel.signOut();
        // The demo is entered a second time with an empty name, after a sign-out, so that the
        // message without a given name is evaluated as well.
        authViewModel.setDemoName({});
        authViewModel.enterLocalDemo();
        check();
    }
};

// The named text shows `expected`, as plain text.
void expectText(QObject& view, const char* name, const QString& expected) {
    // Looks along QObject ownership, so it finds objects declared in the view, at any depth. Items
    // that a Repeater or a list creates need findItem() instead.
    auto* text = view.findChild<QObject*>(QString::fromUtf8(name));
    // An ASSERT in a helper returns from the helper alone. The calling fixture goes on after a
    // missing text, with the failure recorded.
    ASSERT_NE(text, nullptr) << name;
    // The format is compared as well as the text. With markup such as "Ada <b>" in the data, a
    // label in rich or automatic format would hold the same string and yet show something else;
    // PlainText is what proves the characters are shown as they are.
    EXPECT_EQ(text->property("text").toString(), expected) << name;
    EXPECT_EQ(text->property("textFormat").toInt(), Qt::PlainText) << name;
}

// The item named `name` among the visual children of `item`, also those a Repeater made.
QObject* findItem(QObject& item, const QString& name) {
    // The item itself is tried first, then its visual children depth first, and the first match
    // wins. The walk follows childItems() because delegates hang in the visual tree while not
    // being QObject children of the view. A root that is no QQuickItem, such as a window, can only
    // match by its own name.
    if (item.objectName() == name)
        return &item;
    if (auto* quick = qobject_cast<QQuickItem*>(&item))
        for (auto* child : quick->childItems())
            if (auto* found = findItem(*child, name))
                return found;
    return nullptr;
}

// The message line shows the view model's text, as plain text.
void expectMessageShown(QObject& view, const AuthViewModel& model) {
    // Run at each step of walkAuth(), so the label is compared with the view model after every
    // phase change and not just at the end.
    auto* label = view.findChild<QObject*>(QStringLiteral("message"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->property("text").toString(), model.message());
    EXPECT_EQ(label->property("textFormat").toInt(), Qt::PlainText);
}

// The two halves of a table row. The first runs before the view exists and returns its initial
// properties, and may prepare the stores for it. The second runs with the live view and the same
// Stores. Some tests call the first half alone to build a window, so it must not count on the
// second having run.
struct ViewFixture {
    std::function<QVariantMap(Stores&)> properties;
    std::function<void(Stores&, QObject& view)> exercise;
};

// The required properties a QML file of the project declares, its own and those of the project
// component it builds on.
QStringList requiredProperties(const QString& file) {
    // The QML source is read as text out of the resources. A file that cannot be opened counts as
    // requiring nothing, so a misspelt name shows up later as missing required properties when the
    // component is created.
    QFile source(kModuleRoot + file);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(source.readAll());
    QStringList names;
    // `required property T name`, or `required name` for a property a base type declares.
    static const QRegularExpression required(QStringLiteral(R"(required (?:property \S+ )?(\w+))"));
    // The middle part of the pattern is optional: "required property int index" and "required
    // index" both yield "index". The scan goes over the full text, so each such declaration in the
    // file is collected.
    for (auto it = required.globalMatch(text); it.hasNext();)
        names << it.next().captured(1);
    static const QRegularExpression root(QStringLiteral(R"(^([A-Z]\w*)\s*\{)"),
                                         QRegularExpression::MultilineOption);
    // The root type is the first capitalised word that starts a line at column zero and is
    // followed by a brace. Import lines do not qualify for want of the brace, and nested types do
    // not because they are indented. No match gives an empty name and ends the search for a base.
    const QString base = root.match(text).captured(1);
    // The folder with its slash: for "qml/people/MemberRow.qml" this is "qml/people/". A file
    // without a folder gives -1 + 1 = 0 characters, an empty string.
    const QString folder = file.left(file.lastIndexOf('/') + 1);
    // A base is followed only if a file of that name lies in the same folder. The recursion stops
    // at types that do not, for example Item. Required properties inherited from a component in
    // another folder are not reported.
    if (!base.isEmpty() && QFile::exists(kModuleRoot + folder + base + QStringLiteral(".qml")))
        names << requiredProperties(folder + base + QStringLiteral(".qml"));
    // Own names come first, those of the base after them, and a name may occur twice. The callers
    // only ask whether a name is contained.
    return names;
}

// A conversation row file as the list hands it a row of `kind`: exactly the roles it requires,
// read from the conversation's own list model, then driven through the states a row goes
// through (waiting, using a tool, a failed delivery, reactions).
ViewFixture conversationRow(QString file, ConversationRow::Kind kind) {
    // File and kind are captured by value, since the returned functions are stored in a static
    // table and run long after this call.
    return {[file, kind](Stores& s) {
                ConversationRow row;
                // The identifier is kept as text in the row and parsed back below to give the list
                // model the same identity.
                row.id = Uuid::random().uuidString();
                row.kind = kind;
                row.authorName = QStringLiteral("Soline <b>");
                row.authorRole = QStringLiteral("Coordinator");
                row.authorIsAgent = true;
                // Heading, bullet, bold run and an HTML tag in one text, so a row that formats
                // Markdown goes through several kinds of block and one that shows plain text has
                // characters it might mistake for markup.
                row.text = QStringLiteral("# Plan\n- **Ship** <i>it</i>");
                row.timeText = QStringLiteral("3:07 PM");
                row.runState = ConversationRow::RunState::waiting;
                row.toolName = QStringLiteral("search");
                row.workedDuration = QStringLiteral("Worked for 2m");
                row.delivery = MessageDeliveryState::failed;
                row.deliveryText = QStringLiteral("Failed to send");
                row.eventActor = QStringLiteral("Ada");
                row.eventVerb = QStringLiteral("added");
                row.eventAgents = {QStringLiteral("Soline")};
                row.eventDestination = QStringLiteral("to #launch");
                row.authorizationProvider = QStringLiteral("Google Drive");
                row.authorizationAgent = QStringLiteral("Soline");
                row.authorizationStatus = QStringLiteral("Authorized");
                row.authorizationAuthorized = true;
                row.authorizationIsDrive = true;
                row.authorizationFolderText = QStringLiteral("~/Drive/Launch");
                row.authorizationActionReason = QStringLiteral("Sign in to authorize.");
                ConversationMessageListModel model(
                    [row](const Uuid&, int) { return std::optional<ConversationRow>(row); });
                // The model is local and asks its callback for the row when data is read; the
                // callback returns this one row for whatever identifier it is given. Syncing a
                // single identifier makes row 0 exist. The values are copied into the property map
                // before the model goes out of scope.
                model.sync({*Uuid::parse(row.id)});
                QVariantMap properties{{"conversation", QVariant::fromValue(&s.conversation)},
                                       {"columnWidth", 700},
                                       {"width", 900}};
                const auto roles = model.roleNames();
                // The file's declarations decide which roles are passed, so a new required
                // property whose name is a role needs no change here.
                const QStringList required = requiredProperties(file);
                for (auto it = roles.begin(); it != roles.end(); ++it) {
                    const QString name = QString::fromUtf8(it.value());
                    if (required.contains(name))
                        properties.insert(name, model.data(model.index(0), it.key()));
                }
                // A list gives its delegates their row's index besides its roles.
                if (required.contains(QStringLiteral("index")))
                    properties.insert(QStringLiteral("index"), 0);
                // The conversation and the widths are in the map regardless of what the file
                // requires, so a file used with this helper has to have those three properties.
                return properties;
            },
            [](Stores&, QObject& view) {
                using VM = ConversationViewModel;
                // Role changes as a live list would push them to the row: a tool in use, then a
                // finished run, a delivery that succeeded after failing, a reaction, an
                // authorization withdrawn. Enum values travel as integers, the form in which the
                // row holds them.
                const std::vector<std::pair<const char*, QVariant>> states = {
                    {"runState", int(VM::RunState::UsingTool)},
                    {"runState", int(VM::RunState::NotRunning)},
                    {"delivery", int(VM::Delivery::Sent)},
                    {"reactions", QVariantList{QVariantMap{{"emoji", QStringLiteral("👍")},
                                                           {"names", QStringLiteral("Ada")}}}},
                    {"authorizationAuthorized", false},
                    {"authorizationActionAvailable", true},
                    {"hasMentions", true},
                };
                // The row files differ in which of these they have. The validity test is needed
                // because QObject::setProperty() on an unknown name does not fail; it quietly adds
                // a dynamic property and the step would test nothing.
                for (const auto& [name, value] : states)
                    if (view.property(name).isValid())
                        view.setProperty(name, value);
                // A row that ends up with no height would load without a warning and still be
                // invisible in the list.
                EXPECT_GT(view.property("height").toReal(), 0);
            }};
}

// A section of the agent passport over the passport of a presented agent, given the page's inks
// it asks for, then walked through every tab.
ViewFixture passportSection(QString file) {
    return {[file](Stores& s) {
                // The agent is presented before the view is made, so the passport has someone to
                // show when the section's bindings are first evaluated.
                WorkspaceMember rook;
                rook.id = Uuid::random();
                rook.name = "Rook <i>";
                rook.isAgent = true;
                s.workspace->setPresentedPassportAgent(rook);
                QVariantMap properties{{"viewModel", QVariant::fromValue(s.canvas.passport())},
                                       {"width", 676}};
                // The sections take different inks. The ones a file does not declare are left out,
                // for the same reason as the unneeded roles in the row helpers.
                const QStringList required = requiredProperties(file);
                const std::pair<const char*, QColor> inks[] = {
                    {"ink", AgentPassportViewModel::surfaceText()},
                    {"inkSecondary", AgentPassportViewModel::surfaceSecondaryText()},
                    {"inkTertiary", AgentPassportViewModel::surfaceTertiaryText()},
                };
                for (const auto& [name, ink] : inks)
                    if (required.contains(QString::fromUtf8(name)))
                        properties.insert(QString::fromUtf8(name), ink);
                return properties;
            },
            [](Stores& s, QObject& view) {
                // Selecting tabs on the view model changes what several sections show, even though
                // one section is on screen here. It also checks that a section copes while a tab
                // other than its own is chosen.
                for (const auto& tab : s.canvas.passport()->tabs())
                    s.canvas.passport()->selectTab(tab);
                EXPECT_GT(view.property("height").toReal(), 0);
            }};
}

// A settings pane over the page's view model, opened on its section and walked through the
// feature states: every feature closed, then open, then denied.
ViewFixture settingsPaneRow(std::string section,
                            std::function<QVariant(Stores&)> paneViewModel = {},
                            std::function<void(Stores&)> drive = {}) {
    // Without a callback for the view model the pane gets the page's settings view model; panes
    // that have their own pass one. An empty std::function tests as false, which is how the two
    // cases are told apart.
    return {[section, paneViewModel](Stores& s) {
                // Opening the section comes before the view model is asked for, so that the
                // section's reads are done when the pane is created.
                s.openSettings(section);
                return QVariantMap{{"viewModel", paneViewModel ? paneViewModel(s)
                                                               : QVariant::fromValue(&s.settings)},
                                   {"width", 760}};
            },
            [drive](Stores& s, QObject& view) {
                // The pane's own steps run first, under the capabilities the workspace starts
                // with. The feature states come after, so a step in drive() does not meet a
                // feature that was switched off a moment ago.
                if (drive)
                    drive(s);
                // The three states cover the two ways of being closed, not launched and denied
                // with a reason, with open in between. Passing through open means each notice is
                // made to appear and to go away.
                for (const auto& availability :
                     {FeatureAvailability::unavailable(AvailabilityReason::notLaunched),
                      FeatureAvailability::available(),
                      FeatureAvailability::denied({DenialReason::Code::membershipRevoked, {}})}) {
                    // A fresh snapshot lists no feature by name, so the default set on the next
                    // line answers for all of them at once.
                    CapabilitySnapshot snapshot;
                    snapshot.defaultAvailability = availability;
                    s.workspace->setCapabilities(snapshot);
                }
                // Runs once, after the last state, so that work started by any of the changes has
                // been delivered before the height is read and the stores are torn down.
                s.executor.runUntilIdle();
                EXPECT_GT(view.property("height").toReal(), 0);
            }};
}

// A design component: its inputs, then every property flipped once more so each binding is
// evaluated again.
ViewFixture designRow(QVariantMap properties) {
    // Meant for components that need no store: the argument is ignored and the literal properties
    // are returned. An empty map checks that the component loads on its defaults alone.
    return {[properties](Stores&) { return properties; },
            [](Stores&, QObject& view) {
                // Three flags are known here, and a component is asked for each before it is
                // turned over. For a component with none of them the fixture amounts to creating
                // it with the given inputs without a warning.
                for (const char* flag : {"active", "running", "isAgent"})
                    if (view.property(flag).isValid())
                        view.setProperty(flag, !view.property(flag).toBool());
            }};
}

// An entry screen of the session: the entry view model, walked through every session state and a
// failed create, in the light and the dark appearance.
ViewFixture entryRow(QString screen = {}) {
    // The default argument suits the single screens; "*" is passed for the container alone and
    // switches on the check of which screen is loaded.
    return {[](Stores& s) {
                return QVariantMap{{"viewModel", QVariant::fromValue(&s.workspaceEntry)}};
            },
            [screen](Stores& s, QObject& view) {
                // The full set of snapshots is applied twice, so that a colour binding which
                // exists in one state only is still evaluated in both appearances.
                for (const bool dark : {false, true}) {
                    s.workspaceEntry.appearance()->setDark(dark);
                    for (const auto& [name, snapshot] : testing_entry::everyScreen()) {
                        // The view stays the same throughout and gets the next session state
                        // pushed into it. That exercises the change from one state to the other,
                        // which making a new view for each snapshot would not.
                        s.workspaceEntry.apply(snapshot);
                        if (s.workspaceEntry.screenName() == "picker" ||
                            s.workspaceEntry.screenName() == "noWorkspace")
                            s.workspaceEntry.openCreate();
                        // The container shows the screen the view model chose.
                        if (screen == "*") {
                            // The container is asked for the object named by the view model's
                            // current identifier. As the create screen may just have been opened
                            // above, the identifier is read after that step.
                            EXPECT_NE(view.findChild<QObject*>(s.workspaceEntry.screenIdentifier()),
                                      nullptr)
                                << name;
                        }
                    }
                }
                // The form is driven by hand from submit to failure, since no session runs behind
                // it: the pending flag and the error are set as a session would set them.
                auto* form = s.workspaceEntry.createForm();
                form->setName(QStringLiteral("<b>Team</b>"));
                form->submit();
                form->setPending(true);
                // The failure arrives while the form is still pending, and pending is cleared
                // after it. The view thus passes through pending with a failure and failure alone.
                form->setFailure(WorkspaceAccessError(WorkspaceAccessError::Code::offline, 503,
                                                      "req_0123456789abcdef0123456789abcdef"));
                form->setPending(false);
            }};
}

// A scripted row of the template gallery, with markup and long texts, as its delegate file is
// handed it: exactly the roles the file requires.
OnboardingChatRowItem onboardingItem(OnboardingKind::Row kind) {
    // One item fills the fields of every kind, and only the kind differs between calls. A delegate
    // file picks the ones it requires. The texts carry markup, a link and characters such as % and
    // $ that a careless replacement would treat specially, and the second table row has fewer
    // cells than the first.
    return {
        .id = QStringLiteral("row"),
        .kind = kind,
        .hasAuthor = true,
        .authorName = QStringLiteral("Maya <b>"),
        .authorDetail = QStringLiteral("Founder"),
        .avatarStyle = QStringLiteral("pink"),
        .workedFor = QStringLiteral("Worked for 4m"),
        .agentChip = QStringLiteral("Digest Agent"),
        .text = QStringLiteral("**Plan** [link](https://x.test) 5% $3"),
        .eventSeed = QStringLiteral("Digest Agent"),
        .chipState = QStringLiteral("Needs access"),
        .chipTitle = QStringLiteral("Email Agent \u00B7 Gmail"),
        .lead = QStringLiteral("Lead"),
        .lines = {QStringLiteral("- one"), QStringLiteral("two")},
        .linkLabels = {QStringLiteral("Owner")},
        .linkValues = {QStringLiteral("Digest Agent")},
        .footnote = QStringLiteral("Footnote"),
        .tableHeading = QStringLiteral("Heading"),
        .tableRows = {QStringList{QStringLiteral("A"), QStringLiteral("B")},
                      QStringList{QStringLiteral("1")}},
        .kicker = QStringLiteral("Inbound email"),
        .kickerSymbol = QStringLiteral("envelope"),
        .timestamp = QStringLiteral("9:41"),
        .title = QStringLiteral("Title"),
        .provenance = QStringLiteral("From ops@x.test"),
        .headerLabels = {QStringLiteral("To")},
        .headerValues = {QStringLiteral("team")},
        .body = QStringLiteral("Body <i>"),
        .metaLabels = {QStringLiteral("DUE")},
        .metaValues = {QStringLiteral("Friday")},
        .tag = QStringLiteral("Tag"),
    };
}

ViewFixture onboardingRow(QString file, OnboardingKind::Row kind) {
    return {[file, kind](Stores& s) {
                // Presented before the view model is fetched, as in the fixtures of the complete
                // gallery below.
                s.workspace->setOnboardingPresented(true);
                const auto item = onboardingItem(kind);
                QVariantMap properties{{"viewModel", QVariant::fromValue(s.canvas.onboarding())},
                                       {"width", 700}};
                const QStringList required = requiredProperties(file);
                // The role table is shared with the real list, so names and values are read
                // through it without building a list model. A role renamed there is renamed here
                // too.
                const auto roles = kOnboardingChatRowRoles.roleNames();
                for (auto it = roles.begin(); it != roles.end(); ++it) {
                    const QString name = QString::fromUtf8(it.value());
                    if (required.contains(name))
                        properties.insert(name, kOnboardingChatRowRoles.value(item, it.key()));
                }
                // Some of the delegate files take the view model and some do not. It is put into
                // the map first and taken out again when the file does not declare it, because an
                // unknown initial property would be reported as an error.
                if (!required.contains(QStringLiteral("viewModel")))
                    properties.remove(QStringLiteral("viewModel"));
                return properties;
            },
            [](Stores&, QObject& view) { EXPECT_GT(view.property("height").toReal(), 0); }};
}

// One row per QML file: the view models it is given and how it is driven.
const std::map<QString, ViewFixture>& fixtures() {
    // Built once, on first use, and shared by the tests. The rows hold functions and literal
    // values but no Stores, so a row can be run against a new set of stores without traces of an
    // earlier run. The keys are the relative names projectQmlFiles() returns, and the load test
    // compares the two sets in both directions.
    static const std::map<QString, ViewFixture> table = {
        // The settings page and its panes, opened on each section and walked through the
        // feature states its notices show.
        {QStringLiteral("qml/settings/SettingsView.qml"),
         {[](Stores& s) {
              // The size is that of the full window, because the page lays its panes out in the
              // space it is given.
              s.openSettings("Account");
              return QVariantMap{{"viewModel", QVariant::fromValue(&s.settings)},
                                 {"width", 1518},
                                 {"height", 1036}};
          },
          [](Stores& s, QObject& view) {
              EXPECT_NE(findItem(view, QStringLiteral("settings-row-Account")), nullptr);
              // Sections are chosen by their title, taken from the navigation itself, so a section
              // added there is visited without a change here.
              for (const auto& group : settings::navigationGroups())
                  for (const auto& row : group.rows)
                      s.settings.selectSection(toQString(row.title));
              // Sections that are asked for by name rather than taken from the navigation, and one
              // name that does not exist. The page must take an unknown name without a warning.
              for (const char* hidden : {"Invites", "Memory", "Subscriptions", "Local coding",
                                         "Coding tasks", "no such section"})
                  s.settings.selectSection(QString::fromUtf8(hidden));
              // Each selection may start reads. They are delivered before the page is closed, so
              // they arrive in a page that still shows something.
              s.executor.runUntilIdle();
              s.settings.back();
          }}},
        {QStringLiteral("qml/settings/AccountPane.qml"), settingsPaneRow("Account")},
        {QStringLiteral("qml/settings/LanguagePane.qml"), designRow({{"width", 760}})},
        {QStringLiteral("qml/settings/PersonalizationPane.qml"),
         settingsPaneRow("Personalization")},
        {QStringLiteral("qml/settings/SecurityPane.qml"), settingsPaneRow("Security")},
        {QStringLiteral("qml/settings/DevicesPane.qml"), settingsPaneRow("Devices")},
        {QStringLiteral("qml/settings/InvitesPane.qml"), settingsPaneRow("Invites")},
        {QStringLiteral("qml/settings/TokensPane.qml"), settingsPaneRow("Tokens")},
        {QStringLiteral("qml/settings/VaultPane.qml"), settingsPaneRow("Vault")},
        {QStringLiteral("qml/settings/ConnectorsPane.qml"), settingsPaneRow("Connectors")},
        {QStringLiteral("qml/settings/GeneralPane.qml"), settingsPaneRow("General")},
        {QStringLiteral("qml/settings/MemoryPane.qml"), settingsPaneRow("Memory")},
        {QStringLiteral("qml/settings/SubscriptionsPane.qml"), settingsPaneRow("Billing")},
        {QStringLiteral("qml/settings/AdvancedPane.qml"), settingsPaneRow("Advanced")},
        {QStringLiteral("qml/settings/MembersPane.qml"),
         settingsPaneRow("Members",
                         [](Stores& s) { return QVariant::fromValue(s.settings.membersPane()); })},
        {QStringLiteral("qml/settings/ChannelsPane.qml"),
         settingsPaneRow("Channels",
                         [](Stores& s) { return QVariant::fromValue(s.settings.channelsPane()); })},
        {QStringLiteral("qml/settings/ArchivedChannelsPane.qml"),
         settingsPaneRow(
             "Archived Channels",
             [](Stores& s) { return QVariant::fromValue(s.settings.channelsPane()); },
             [](Stores& s) {
                 // The identifier is copied before the channel is archived: the channel at the
                 // front of the list may be a different one afterwards. The restore then goes by
                 // the lowercase text form, as the pane would send it.
                 const auto id = s.workspace->channels().front().id;
                 s.workspace->archiveChannel(id);
                 s.settings.channelsPane()->restore(QString::fromStdString(id.lowercaseString()));
             })},
        {QStringLiteral("qml/settings/LocalCodingPane.qml"),
         settingsPaneRow(
             "Local coding",
             [](Stores& s) { return QVariant::fromValue(s.settings.localCoding()); },
             [](Stores& s) {
                 // Enabled first, so that revoking the device has something to act on.
                 s.settings.localCoding()->setEnabled(true);
                 s.settings.localCoding()->revokeDevice();
             })},
        {QStringLiteral("qml/settings/CodingTasksPane.qml"),
         settingsPaneRow(
             "Coding tasks",
             [](Stores& s) { return QVariant::fromValue(s.settings.codingTasks()); },
             [](Stores& s) {
                 // One task in progress and one that is finished, so the row's two forms are both
                 // created; the empty list after it makes the pane let go of them again.
                 s.settings.codingTasks()->setItems(
                     {{"task-1", "running", "Codex", "velnor", "editing", {}, true, false},
                      {"task-2", "finished", "Codex", "velnor", "done", {}, false, true}});
                 s.settings.codingTasks()->setItems({});
             })},
        {QStringLiteral("qml/settings/SettingsList.qml"), designRow({{"width", 500}})},
        {QStringLiteral("qml/settings/UsagePane.qml"), settingsPaneRow("Usage")},
        {QStringLiteral("qml/settings/UsageStat.qml"),
         designRow({{"value", "1234"}, {"label", "Messages"}})},
        {QStringLiteral("qml/settings/MemoryToggle.qml"), settingsPaneRow("Memory")},
        {QStringLiteral("qml/settings/DriveConnectorRow.qml"), settingsPaneRow("Vault")},
        {QStringLiteral("qml/settings/AccountTextField.qml"),
         designRow({{"title", "Username"},
                    {"caption", "5-64 characters"},
                    {"isError", true},
                    {"text", "ada"},
                    {"width", 400}})},
        {QStringLiteral("qml/settings/FieldBlock.qml"), designRow({{"title", "Custom instructions"},
                                                                   {"caption", "Tone"},
                                                                   {"placeholder", "..."},
                                                                   {"text", "Be brief"},
                                                                   {"minimumHeight", 92},
                                                                   {"width", 400}})},
        {QStringLiteral("qml/settings/SettingsTextField.qml"),
         designRow({{"text", "ada"}, {"placeholder", "Username"}, {"width", 300}})},
        {QStringLiteral("qml/settings/CapsuleButton.qml"), designRow({{"text", "Sign out"}})},
        {QStringLiteral("qml/settings/CardHeadline.qml"),
         designRow({{"title", "Invite teammates"},
                    {"caption", "Velnor emails each invitation."},
                    {"width", 500}})},
        {QStringLiteral("qml/settings/CardSwitch.qml"), designRow({{"checked", true}})},
        {QStringLiteral("qml/settings/DeviceRow.qml"), designRow({{"name", "This computer"},
                                                                  {"detail", "Linux"},
                                                                  {"symbol", "laptopcomputer"},
                                                                  {"current", true},
                                                                  {"width", 500}})},
        {QStringLiteral("qml/settings/LabeledRow.qml"),
         designRow({{"title", "Time zone"}, {"value", "Europe/Paris"}, {"width", 500}})},
        {QStringLiteral("qml/settings/PillTag.qml"),
         designRow({{"text", "Connected"}, {"symbol", "checkmark"}})},
        {QStringLiteral("qml/settings/SettingsCard.qml"), designRow({{"width", 500}})},
        {QStringLiteral("qml/settings/SettingsDivider.qml"), designRow({{"width", 500}})},
        {QStringLiteral("qml/settings/SettingsNotice.qml"),
         designRow({{"notice", QVariantMap{{"kind", "empty"},
                                           {"word", "Empty"},
                                           {"symbol", "tray"},
                                           {"tint", int(TruthStateTint::Value::Secondary)},
                                           {"title", "No tokens"},
                                           {"message", "None yet."},
                                           {"accessibleText", "Empty. No tokens. None yet."}}},
                    {"width", 500}})},
        {QStringLiteral("qml/settings/SettingsRow.qml"),
         designRow({{"title", "Usage"}, {"symbol", "clock"}, {"selected", true}, {"width", 280}})},
        {QStringLiteral("qml/settings/SettingsSectionHeader.qml"),
         designRow({{"text", "ACCOUNT"}})},
        {QStringLiteral("qml/settings/TwoLineLabel.qml"),
         designRow({{"title", "Google Drive"}, {"detail", "Not connected"}})},
        {QStringLiteral("qml/design/CapabilityGated.qml"),
         designRow({{"gate", QVariantMap{{"enabled", false},
                                         {"opacity", 0.45},
                                         {"toolTip", "Memory: Not available yet."},
                                         {"accessibleHint", "Not available yet."},
                                         {"announcedAsButton", false}}}})},
        {QStringLiteral("qml/shell/MainWindow.qml"),
         {[](Stores& s) {
              // The complete set of view models a window takes. Several tests below start from
              // this map and replace or add single entries, such as the launch gate, the shell or
              // the settings. The settings are not in it, so a test that opens that page has to
              // insert them. Opening the invitation here also attaches its store.
              return QVariantMap{
                  {"auth", QVariant::fromValue(&s.authViewModel)},
                  {"launchGate", QVariant::fromValue(&s.launchGate)},
                  {"signInGate", QVariant::fromValue(&s.signInGate)},
                  {"minimumVersionGate", QVariant::fromValue(&s.minimumVersionGate)},
                  {"configurationBlocked", QVariant::fromValue(&s.configurationBlocked)},
                  {"mainFrame", QVariant::fromValue(&s.mainFrame)},
                  {"sidebar", QVariant::fromValue(&s.sidebar)},
                  {"conversation", QVariant::fromValue(&s.conversation)},
                  {"workspaceEntry", QVariant::fromValue(&s.workspaceEntry)},
                  {"accountRow", QVariant::fromValue(&s.accountRow)},
                  {"searchOverlay", QVariant::fromValue(&s.searchOverlay)},
                  {"newMessage", QVariant::fromValue(&s.newMessage)},
                  {"shell", QVariant::fromValue(&s.shell)},
                  {"rail", QVariant::fromValue(&s.rail)},
                  {"canvas", QVariant::fromValue(&s.canvas)},
                  {"invitation", QVariant::fromValue(s.openInvitation())},
                  {"listenerNotice", QVariant::fromValue(&s.listenerNotice)}};
          },
          [](Stores& s, QObject& view) {
              // The listener's notice card is made only while there is a notice: the window has
              // the notice's view model whenever texting the agent is on, and an empty card would
              // lie over every screen.
              const auto noticeCard = [&] {
                  // A Loader lets go of its item with deleteLater(). Without a running event loop
                  // that deletion would stay queued and findChild() would still find the card, so
                  // the queue is flushed before looking.
                  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                  return view.findChild<QObject*>("inbound-listener-notice");
              };
              EXPECT_EQ(noticeCard(), nullptr);
              // The notice of a port held by another program, here port 8788 with a retry after
              // ten seconds. Setting it must create the card at once.
              s.listenerNotice.setNotice(
                  InboundListenerKeeper::portTakenNotice(8788, std::chrono::seconds(10)));
              // Stops the fixture here if the card is missing, since the next line goes through
              // the pointer.
              ASSERT_NE(noticeCard(), nullptr);
              EXPECT_TRUE(noticeCard()->property("visible").toBool());
              s.listenerNotice.setNotice(std::nullopt);
              EXPECT_EQ(noticeCard(), nullptr);
              // The invitation overlay is held back while the version is checked.
              EXPECT_EQ(view.findChild<QObject*>("invitation-acceptance"), nullptr);
              // The window is still waiting for its version check at this point, so a submitted
              // code must not bring up the overlay. It is cleared again to keep it from appearing
              // later on its own.
              s.invitationStore->submit("invite-code-0");
              EXPECT_EQ(view.findChild<QObject*>("invitation-acceptance"), nullptr);
              s.invitationStore->clear();
              // The loaded screen is always the one the launch gate chose. (The window also
              // checks the version again whenever the application becomes active, which the
              // test does not control, so it follows the choice rather than expecting one.)
              const auto expectChosenScreenShown = [&] {
                  // Ties the name the launch gate gives its choice to the object name of the view
                  // that shows it. at() throws for an unknown name, so a new screen has to be
                  // entered here before the fixture can pass through it.
                  static const std::map<QString, QString> shownBy = {
                      {"minimumVersion", "minimum-version-gate"},
                      {"bootstrap", "workspace-bootstrap-progress"},
                      {"configurationBlocked", "configuration-blocked"},
                      {"signIn", "sign-in-gate"},
                      {"workspace", "workspace-canvas"}};
                  const QString name = shownBy.at(s.launchGate.screenName());
                  EXPECT_NE(view.findChild<QObject*>(name), nullptr) << name.toStdString();
              };
              // Shown: the window checks the version and waits on the gate.
              EXPECT_TRUE(s.admission->isFetching());
              // Checked before the answer comes, after it, after sign-in and after a refusal. The
              // name is read anew at every call, because a check started by the window itself may
              // have changed the choice.
              expectChosenScreenShown();
              s.admit(Stores::policy("1.0.0"));
              // The admission alone does not bring up sign-in: the store has to finish restoring
              // first.
              s.executor.runUntil(
                  [&] { return s.auth->phase().kind == AuthPhase::Kind::signedOut; });
              expectChosenScreenShown();
              // The overlay is made only while an invitation is presented, over the gate's
              // screen, once the build is admitted (the window may be checking the version
              // again, as above), and it is let go once it has faded out.
              const auto expectInvitationFollowsTheGate = [&](const char* code) {
                  // A check under way would make the expected value below depend on timing, so it
                  // is waited out before the screen's name is read.
                  s.executor.runUntil([&] { return !s.admission->isFetching(); });
                  const QString screen = s.launchGate.screenName();
                  // Two screens mean the build is not through yet, the version gate and the
                  // progress page. On the others the overlay is expected.
                  const bool admitted = screen != QStringLiteral("minimumVersion") &&
                                        screen != QStringLiteral("bootstrap");
                  s.invitationStore->submit(code);
                  // Compares presence with the expectation in one statement, so the test fails
                  // both if the overlay is missing on an admitted build and if it shows over a
                  // gate.
                  EXPECT_EQ(view.findChild<QObject*>("invitation-acceptance") != nullptr, admitted)
                      << screen.toStdString();
                  s.invitationStore->clear();
                  // The overlay fades before it is released, which takes real time; qWaitFor()
                  // keeps the event loop turning so the animation can run. The flush is inside the
                  // condition, because the deletion is queued only when the fade is over.
                  EXPECT_TRUE(QTest::qWaitFor([&] {
                      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                      return view.findChild<QObject*>("invitation-acceptance") == nullptr;
                  }));
              };
              expectInvitationFollowsTheGate("invite-code-1");
              s.auth->enterDemoWorkspace("Ada", "");
              expectChosenScreenShown();
              expectInvitationFollowsTheGate("invite-code-2");
              // The same window is refused after having shown the workspace, so the way back to
              // the version gate is covered too.
              s.admit(Stores::policy("9.0.0"));
              expectChosenScreenShown();
              // The prompts layer is made at the first question, and shows that question.
              EXPECT_EQ(view.findChild<QObject*>("tool-approval"), nullptr);
              bool answered = false;
              // The callback records that an answer arrived. It captures a local by reference,
              // which holds because the question is withdrawn before the fixture returns.
              const auto ticket = s.prompts.ask(
                  {.kind = DesktopPromptsViewModel::Kind::approval,
                   .message = QStringLiteral("Run the tests?"),
                   .answer = [&](bool, std::vector<std::string>) { answered = true; }});
              auto* approval = view.findChild<QObject*>("tool-approval");
              ASSERT_NE(approval, nullptr);
              EXPECT_TRUE(approval->property("visible").toBool());
              // Taking a question back counts as answering it: the callback must run, so that
              // whoever asked is not left waiting. The layer stays in existence and hides, which
              // is why the same pointer can be read afterwards.
              s.prompts.withdraw(ticket);
              EXPECT_TRUE(answered);
              EXPECT_FALSE(approval->property("visible").toBool());
          }}},
        {QStringLiteral("qml/shell/WorkspaceScene.qml"),
         {[](Stores& s) {
              // The scene is given the minimum and not the settings, account or search view
              // models, so it also has to load with those absent.
              return QVariantMap{{"mainFrame", QVariant::fromValue(&s.mainFrame)},
                                 {"sidebar", QVariant::fromValue(&s.sidebar)},
                                 {"conversation", QVariant::fromValue(&s.conversation)},
                                 {"rail", QVariant::fromValue(&s.rail)},
                                 {"shell", QVariant::fromValue(&s.shell)},
                                 {"canvas", QVariant::fromValue(&s.canvas)},
                                 {"width", 1518},
                                 {"height", 1036}};
          },
          [](Stores& s, QObject& view) {
              EXPECT_NE(view.findChild<QObject*>("workspace-canvas"), nullptr);
              EXPECT_NE(view.findChild<QObject*>("icon-rail"), nullptr);
              EXPECT_NE(view.findChild<QObject*>("secondary-panel"), nullptr);
              EXPECT_NE(view.findChild<QObject*>("conversation-list"), nullptr);
              s.rail.activate(0);  // search
              s.rail.activate(1);  // channels
          }}},
        // The pieces of the scene, each as the scene places it.
        {QStringLiteral("qml/shell/ChannelSwitchPicture.qml"),
         {[](Stores& s) {
              // A null pointer with its type. The template argument matters: a bare nullptr would
              // make a variant that does not carry an item pointer for the property to accept.
              return QVariantMap{{"frame", QVariant::fromValue<QQuickItem*>(nullptr)},
                                 {"mainFrame", QVariant::fromValue(&s.mainFrame)},
                                 {"allowed", false}};
          },
          [](Stores& s, QObject& view) {
              EXPECT_EQ(view.objectName(), QStringLiteral("channel-switch-picture"));
              EXPECT_FALSE(view.property("visible").toBool());
              // Switching a channel with the picture allowed but no frame to take it from. There
              // is nothing to fade from, so the fading flag has to stay false.
              view.setProperty("allowed", true);
              s.workspace->openChannel(s.workspace->channels().back().id);
              EXPECT_FALSE(view.property("fading").toBool());
          }}},
        {QStringLiteral("qml/shell/SearchLayer.qml"),
         {[](Stores& s) {
              // No window renders here, so the first frame would not come. The flag is set by
              // hand, and the layer then loads its content at once, as the status check right
              // after shows.
              return QVariantMap{{"searchOverlay", QVariant::fromValue(&s.searchOverlay)},
                                 {"firstFrameShown", true},
                                 {"width", 1518},
                                 {"height", 1036}};
          },
          [](Stores& s, QObject& view) {
              EXPECT_EQ(view.property("status").toInt(), 1);  // Loader.Ready
              // Loaded but not yet presented: the layer keeps its content ready and transparent
              // until the overlay is asked for.
              EXPECT_EQ(view.property("opacity").toDouble(), 0);
              s.searchOverlay.present();
              EXPECT_TRUE(view.property("presented").toBool());
              EXPECT_NE(view.findChild<QObject*>("search-field"), nullptr);
              s.searchOverlay.dismiss();
          }}},
        {QStringLiteral("qml/shell/OnboardingLayer.qml"),
         {[](Stores& s) {
              // Motion is switched off so that presence changes take effect in the same step and
              // can be read without waiting for an animation.
              return QVariantMap{{"canvas", QVariant::fromValue(&s.canvas)},
                                 {"firstFrameShown", true},
                                 {"motionAllowed", false},
                                 {"width", 1518},
                                 {"height", 1036}};
          },
          [](Stores& s, QObject& view) {
              // Whether onboarding opens is the view model's decision. The layer is compared with
              // that decision and not with a fixed value, so the fixture holds in either case.
              s.canvas.onboarding()->workspaceShown();
              EXPECT_EQ(view.property("presented").toBool(), s.canvas.onboarding()->presented());
              EXPECT_EQ(view.property("visible").toBool(), s.canvas.onboarding()->presented());
          }}},
        {QStringLiteral("qml/shell/ToastLayer.qml"),
         {[](Stores& s) {
              // With the crossfade off, the toast is visible as soon as the store shows it, which
              // is what lets the next lines check it synchronously.
              return QVariantMap{{"shell", QVariant::fromValue(&s.shell)},
                                 {"mainFrame", QVariant::fromValue(&s.mainFrame)},
                                 {"crossfadeAllowed", false}};
          },
          [](Stores& s, QObject& view) {
              EXPECT_FALSE(view.property("visible").toBool());
              s.workspace->showToast("Saved <b>it</b>");
              EXPECT_TRUE(view.property("visible").toBool());
              // Looked up after showing, since the layer may make the toast for the first message
              // only. The message is compared with its markup intact.
              auto* toast = view.findChild<QObject*>(QStringLiteral("toast"));
              ASSERT_NE(toast, nullptr);
              EXPECT_EQ(toast->property("message").toString(), QStringLiteral("Saved <b>it</b>"));
          }}},
        {QStringLiteral("qml/shell/PassportLayer.qml"),
         {[](Stores& s) {
              return QVariantMap{{"canvas", QVariant::fromValue(&s.canvas)},
                                 {"mainFrame", QVariant::fromValue(&s.mainFrame)},
                                 {"motionAllowed", false},
                                 {"width", 1518},
                                 {"height", 1036}};
          },
          [](Stores& s, QObject& view) {
              EXPECT_FALSE(view.property("visible").toBool());
              // The layer is hidden while no agent is presented. Presenting one through the store
              // must show it, and closing through the view model must hide it again; both happen
              // at once because motion is off.
              WorkspaceMember rook;
              rook.id = Uuid::random();
              rook.name = "Rook <i>";
              rook.isAgent = true;
              s.workspace->setPresentedPassportAgent(rook);
              EXPECT_TRUE(view.property("visible").toBool());
              expectText(view, "agent-passport-name", QStringLiteral("Rook <i>"));
              s.canvas.passport()->close();
              EXPECT_FALSE(view.property("visible").toBool());
          }}},
        // The scene with its content area: the panel around the detail column, the update card
        // and the profile overlay.
        {QStringLiteral("qml/shell/SecondaryPanelView.qml"),
         {[](Stores& s) {
              return QVariantMap{
                  {"canvas", QVariant::fromValue(&s.canvas)}, {"width", 1200}, {"height", 900}};
          },
          [](Stores& s, QObject& view) {
              EXPECT_NE(findItem(view, QStringLiteral("workspace-detail-column")), nullptr);
              // The tenant is mounted before the page is opened from the rail. The canvas used
              // here was given no plugins view model, so the panel has to show its placeholder
              // with the page's title instead of failing on a null.
              s.workspace->mountTenantPresentation(navigation_test::tenant());
              s.workspace->openExtensionsFromRail(ExtensionsTab::plugins);
              auto* waiting = findItem(view, QStringLiteral("secondary-page-placeholder"));
              ASSERT_NE(waiting, nullptr);
              EXPECT_EQ(waiting->property("text").toString(), QStringLiteral("Plugins & Skills"));
              // Leaving the page must bring the detail column back into the same panel.
              s.canvas.exitPanelPage();
              EXPECT_NE(findItem(view, QStringLiteral("workspace-detail-column")), nullptr);
          }}},
        // The connector and skill pages, walked through their states.
        {QStringLiteral("qml/connectors/ConnectorsSubpage.qml"),
         {[](Stores& s) {
              // The pane opens the page on a mounted tenant; the canvas hands it to the section.
              s.workspace->mountTenantPresentation(navigation_test::tenant());
              s.workspace->openConnectorsFromRail();
              // The second canvas is used because it carries the connectors view model and a
              // tenant context; the first would show a placeholder.
              return QVariantMap{{"canvas", QVariant::fromValue(&s.pagesCanvas)},
                                 {"width", 1200},
                                 {"height", 900}};
          },
          [](Stores& s, QObject& view) {
              EXPECT_NE(findItem(view, QStringLiteral("connectors-heading")), nullptr);
              EXPECT_NE(findItem(view, QStringLiteral("connector-search")), nullptr);
              // The proxy has no reply queued, so loading ends without a list. The wait is for the
              // end of loading and not for success.
              s.executor.runUntil([&] { return !s.connectors.isLoading(); });
              s.connectors.select(QStringLiteral("gmail"));
              EXPECT_NE(findItem(view, QStringLiteral("inspector-close")), nullptr);
              // A query that matches nothing. The no-match notice would claim that the search
              // covered a known list, so it is withheld after a failed load; the section's fixture
              // below shows the opposite case.
              s.connectors.setQuery(QStringLiteral("zzz"));
              EXPECT_EQ(findItem(view, QStringLiteral("no-match")), nullptr)
                  << "a failed answer is no verified list: no no-match notice";
          }}},
        {QStringLiteral("qml/connectors/ConnectorsSection.qml"),
         {[](Stores& s) {
              // Two replies are queued in the order they are used: the list of toolkits, with
              // gmail and one unknown name, and then the connections, with gmail active. They have
              // to be in the queue before the section learns its workspace below, as that is when
              // it can load.
              s.connectorProxy->enqueue(FakeHttpReply::json(200, {{"toolkits", {"gmail", "x1"}}}));
              s.connectorProxy->enqueue(FakeHttpReply::json(
                  200, {{"items", {{{"id", "c"}, {"toolkit", "gmail"}, {"status", "ACTIVE"}}}}}));
              // Activating the tenant and naming the workspace are both needed before a load; the
              // fixture waits for the result once the view exists.
              s.connectors.setTenantActive(true);
              s.connectors.setWorkspace(navigation_test::tenant().workspaceID);
              return QVariantMap{{"section", QVariant::fromValue(&s.connectors)}, {"width", 700}};
          },
          [](Stores& s, QObject& view) {
              s.executor.runUntil([&] { return s.connectors.hasLoaded(); });
              // One connection is active in the scripted reply, gmail, so the strip has exactly
              // one entry although two toolkits are known.
              EXPECT_EQ(s.connectors.strip()->rowCount(), 1);
              s.connectors.select(QStringLiteral("x1"));
              s.connectors.selectFilter(QStringLiteral("state:connected"));
              // The filter leaves the connected entry and the query excludes it as well. As this
              // list was really loaded, the notice must appear.
              s.connectors.setQuery(QStringLiteral("nothing"));
              EXPECT_NE(findItem(view, QStringLiteral("no-match")), nullptr);
              s.connectors.closeDetail();
          }}},
        {QStringLiteral("qml/connectors/ConnectorCompactRow.qml"),
         {[](Stores& s) {
              // The row is given literal values for an unavailable connector, so it needs no
              // loaded section. The exercise then moves it through connectable and connected, the
              // other two forms of its trailing part.
              return QVariantMap{{"section", QVariant::fromValue(&s.connectors)},
                                 {"connectorId", "slack"},
                                 {"title", "Slack"},
                                 {"subtitle", "Not currently supported by Velnor."},
                                 {"standing", int(ConnectorStanding::Kind::Unavailable)},
                                 {"stateWord", "Unavailable"},
                                 {"selectable", true},
                                 {"selected", false},
                                 {"accessibilityLabel", "Slack, Unavailable"},
                                 {"accessibilityHint", "Not available yet."},
                                 {"help", "Not currently supported by Velnor."},
                                 {"connectHelp", "Open the Slack authorization in your browser"},
                                 {"symbol", "number"},
                                 {"brandLabel", "Slack, connector mark unavailable"},
                                 {"brandFallbackLabel", "Slack, connector mark unavailable"},
                                 {"width", 480}};
          },
          [](Stores&, QObject& view) {
              view.setProperty("standing", int(ConnectorStanding::Kind::Connectable));
              view.setProperty("standing", int(ConnectorStanding::Kind::Connected));
              view.setProperty("selectable", false);
          }}},
        {QStringLiteral("qml/connectors/ConnectorDetailInspector.qml"),
         {[](Stores& s) {
              // Nothing is selected in the section, so the inspector is loaded in its empty form.
              // The page's fixture opens it with a selection.
              return QVariantMap{{"section", QVariant::fromValue(&s.connectors)}, {"width", 340}};
          },
          [](Stores&, QObject&) {}}},
        {QStringLiteral("qml/connectors/ConnectorFilterBar.qml"),
         {[](Stores& s) {
              return QVariantMap{{"section", QVariant::fromValue(&s.connectors)}, {"width", 500}};
          },
          [](Stores& s, QObject& view) {
              // The chips are named after their filter key. They are made by a Repeater, so they
              // are looked for among the visual children.
              EXPECT_NE(findItem(view, QStringLiteral("chip:state:all")), nullptr);
              s.connectors.selectFilter(QStringLiteral("category:files"));
          }}},
        {QStringLiteral("qml/connectors/ConnectedConnectorStrip.qml"),
         {[](Stores& s) {
              return QVariantMap{{"section", QVariant::fromValue(&s.connectors)}, {"width", 500}};
          },
          [](Stores&, QObject&) {}}},
        {QStringLiteral("qml/connectors/CapabilityBrandMark.qml"),
         {[](Stores&) {
              return QVariantMap{{"symbol", "envelope.fill"}, {"size", 38}};
          },
          [](Stores&, QObject& view) { view.setProperty("focused", true); }}},
        {QStringLiteral("qml/connectors/PluginsSkillsPage.qml"),
         {[](Stores& s) {
              return QVariantMap{{"page", QVariant::fromValue(&s.pluginsSkills)},
                                 {"width", 1100},
                                 {"height", 900}};
          },
          [](Stores& s, QObject& view) {
              // An unmatched query is set first, and the tabs are pressed with it still in place,
              // so both lists are built under a query.
              EXPECT_NE(findItem(view, QStringLiteral("skills-search")), nullptr);
              s.pluginsSkills.setQuery(QStringLiteral("zzzz-nothing"));
              s.pluginsSkills.pressTab(QStringLiteral("plugins"));
              s.pluginsSkills.pressTab(QStringLiteral("skills"));
          }}},
        {QStringLiteral("qml/shell/WorkspaceDetailView.qml"),
         {[](Stores& s) {
              return QVariantMap{
                  {"canvas", QVariant::fromValue(&s.canvas)}, {"width", 1200}, {"height", 900}};
          },
          [](Stores& s, QObject& view) {
              EXPECT_NE(findItem(view, QStringLiteral("workspace-refresh-button")), nullptr);
              // Without a conversation view given, even the built page shows its name; the
              // calendar has its own view.
              for (const auto tab : kAllWorkspaceTabs) {
                  // The tab is changed in the store and the view follows, as it would after a
                  // click. What must then be found depends on the page, so each branch checks its
                  // own object and goes on to the next tab.
                  s.workspace->selectTab(tab);
                  if (tab == WorkspaceTab::calendar) {
                      EXPECT_NE(findItem(view, QStringLiteral("calendar-tab")), nullptr);
                      continue;
                  }
                  // Signals and the issue board are recognised by the canvas's page name and not
                  // by the tab, because that name is what the view chooses by.
                  if (s.canvas.detailPage() == QStringLiteral("signals")) {
                      EXPECT_NE(findItem(view, QStringLiteral("signals-tab")), nullptr);
                      continue;
                  }
                  if (tab == WorkspaceTab::files) {
                      EXPECT_NE(findItem(view, QStringLiteral("files-tab")), nullptr);
                      continue;
                  }
                  if (s.canvas.detailPage() == QStringLiteral("issueBoard")) {
                      EXPECT_NE(findItem(view, QStringLiteral("issue-board")), nullptr);
                      continue;
                  }
                  // Whatever has no view of its own falls through to here and must show the
                  // placeholder with its title. A page that later gets a view needs a branch
                  // above, otherwise this lookup fails.
                  auto* page = findItem(view, QStringLiteral("workspace-page-placeholder"));
                  ASSERT_NE(page, nullptr);
                  EXPECT_EQ(page->property("text").toString(), s.canvas.pageTitle());
              }
              // Opened and closed again, so that the people page is created over the last tab and
              // removed.
              s.workspace->setOverlayPresented(WorkspaceOverlay::people, true);
              s.workspace->setOverlayPresented(WorkspaceOverlay::people, false);
              // Composing a new message replaces the header, so it has to be gone from the visual
              // tree.
              s.workspace->showNewMessage();
              EXPECT_EQ(findItem(view, QStringLiteral("workspace-detail-header")), nullptr);
              s.canvas.refreshButton()->refresh();
          }}},
        {QStringLiteral("qml/shell/WorkspaceRefreshButton.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.refreshButton())}};
          },
          [](Stores& s, QObject& view) {
              EXPECT_EQ(view.property("width").toDouble(), 34);
              // With motion off a refresh must do without its turning animation. The tick after it
              // stands in for the timer, which does not fire in this fixture.
              s.workspace->setMotionEffectsEnabled(false);
              s.canvas.refreshButton()->refresh();
              s.canvas.refreshButton()->tick();
          }}},
        {QStringLiteral("qml/people/PeopleAccessView.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.people())},
                                 {"width", 1100},
                                 {"height", 900}};
          },
          [](Stores& s, QObject& view) {
              // The page is created without a roster and gets one while it is shown, then loses it
              // at the end. Both changes happen under live bindings, where a missing null check
              // would produce a warning.
              EXPECT_FALSE(s.canvas.people()->available());
              s.attachPeople();
              auto* page = s.canvas.people();
              EXPECT_TRUE(page->available());
              // The search text matches the first member's name. The role filter is changed while
              // it is in force, and the executor is drained after each change so that a delayed
              // search result cannot mix with the next filter.
              page->setSearchText(QStringLiteral("an"));
              page->chooseRoleFilter(2);
              s.executor.runUntilIdle();
              page->chooseRoleFilter(0);
              s.executor.runUntilIdle();
              const auto members = page->memberRows();
              // The lookups that follow use the row's index without testing for -1, so an empty
              // list has to stop the fixture here.
              ASSERT_FALSE(members.empty());
              // The row is addressed by its identifier, read from the rows at this moment. Asking
              // opens the confirmation; cancelling must close it without a call to the repository.
              page->askRemove(
                  page->pageRows()[std::size_t(s.pageRowOf(PeopleAccessViewModel::RowKind::Member))]
                      .id);
              EXPECT_TRUE(page->confirming());
              page->cancelConfirmation();
              // Set before the action is confirmed, so the attempt fails as offline and the page
              // has to show its notice.
              s.peopleRepository->onMemberAction = [](const auto&) -> MemberMutationResult {
                  throw InviteError(InviteError::Code::offline);
              };
              page->askSuspend(
                  page->pageRows()[std::size_t(s.pageRowOf(PeopleAccessViewModel::RowKind::Member))]
                      .id);
              page->confirm();
              // The failure comes back through the executor. Waiting for the text and not for a
              // flag also proves that the notice has something to say.
              s.executor.runUntil([&] { return !page->notice().isEmpty(); });
              page->dismissNotice();
              // Takes the roster away with the page still open; the list object is then expected
              // to exist all the same.
              s.workspace->setPeopleAccess(nullptr);
              EXPECT_NE(view.findChild<QObject*>(QStringLiteral("people-list")), nullptr);
          }}},
        {QStringLiteral("qml/people/RosterSearchField.qml"),
         {[](Stores& s) {
              s.attachPeople();
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.people())}};
          },
          [](Stores& s, QObject& view) {
              // The field is filled through the view model and emptied with escapeSearch(), the
              // step the Escape key leads to.
              s.canvas.people()->setSearchText(QStringLiteral("ann"));
              EXPECT_NE(view.findChild<QObject*>(QStringLiteral("people-search-field")), nullptr);
              s.canvas.people()->escapeSearch();
          }}},
        {QStringLiteral("qml/people/RoleFilterMenu.qml"),
         {[](Stores& s) {
              s.attachPeople();
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.people())}};
          },
          [](Stores& s, QObject&) { s.canvas.people()->chooseRoleFilter(3); }}},
        {QStringLiteral("qml/people/MemberRow.qml"),
         {[](Stores& s) {
              s.attachPeople();
              auto* page = s.canvas.people();
              // The file's own name is passed so that the helper can read which roles it requires.
              // The row's values come from the live page model, which attachPeople() has just
              // filled.
              return s.listRowProperties(
                  QStringLiteral("qml/people/MemberRow.qml"), *page->rows(),
                  s.pageRowOf(PeopleAccessViewModel::RowKind::Member),
                  {{"viewModel", QVariant::fromValue(page)}, {"width", 900}});
          },
          [](Stores&, QObject& view) {
              // The opposite of the initial state: no role menu, no actions, a reason for the
              // lock, not the last row and a replaced address line. The row must keep a height in
              // this reduced form as well.
              for (const auto& [name, value] : std::vector<std::pair<const char*, QVariant>>{
                       {"roleMenu", false},
                       {"hasMenu", false},
                       {"lockReason", "Locked."},
                       {"memberLast", false},
                       {"emailLine", "Email hidden for your role"}})
                  view.setProperty(name, value);
              EXPECT_GT(view.property("height").toReal(), 0);
          }}},
        {QStringLiteral("qml/people/InvitationRow.qml"),
         {[](Stores& s) {
              s.attachPeople();
              auto* page = s.canvas.people();
              return s.listRowProperties(
                  QStringLiteral("qml/people/InvitationRow.qml"), *page->rows(),
                  s.pageRowOf(PeopleAccessViewModel::RowKind::Invitation),
                  {{"viewModel", QVariant::fromValue(page)}, {"width", 900}});
          },
          [](Stores&, QObject& view) {
              // The end of a cooldown: the waiting text empties and resending becomes possible,
              // together with the failure tone of the badge.
              view.setProperty("cooldown", QString());
              view.setProperty("badgeTone", int(PeopleAccessViewModel::BadgeTone::Failure));
              view.setProperty("canResend", true);
              EXPECT_GT(view.property("height").toReal(), 0);
          }}},
        {QStringLiteral("qml/people/PeopleEmptyRow.qml"),
         designRow({{"sectionText", "Loading people…"}, {"sectionLoading", true}, {"width", 800}})},
        {QStringLiteral("qml/people/PeopleLoadMoreRow.qml"),
         designRow({{"sectionText", "Load more people"}, {"width", 800}})},
        {QStringLiteral("qml/people/PeopleSectionHeader.qml"),
         designRow({{"width", 800},
                    {"title", "Pending invitations"},
                    {"subtitle", "Invitations expire after seven days."},
                    {"count", 0}})},
        {QStringLiteral("qml/people/RolePill.qml"),
         designRow({{"title", "Owner"}, {"symbol", "crown"}, {"showsChevron", true}})},
        {QStringLiteral("qml/people/DeliveryStatusBadge.qml"),
         designRow({{"label", "Delivered"},
                    {"symbol", "checkmark.circle"},
                    {"tone", int(PeopleAccessViewModel::BadgeTone::Success)}})},
        {QStringLiteral("qml/people/InvitationActionButton.qml"),
         designRow({{"text", "Resend"}, {"enabled", false}})},
        {QStringLiteral("qml/people/ConfirmationDialog.qml"),
         designRow({{"title", "Revoke this invitation?"},
                    {"message", "The link stops working immediately."},
                    {"actionTitle", "Revoke"},
                    {"destructive", true}})},
        {QStringLiteral("qml/people/InviteDimLayer.qml"),
         {[](Stores& s) {
              // The roster is attached first. Its rights include inviting, and without them the
              // window would show the permission notice that the card's fixture looks for.
              s.attachPeople();
              s.workspace->setOverlayPresented(WorkspaceOverlay::invite, true);
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.invite())},
                                 {"width", 1200},
                                 {"height", 900}};
          },
          [](Stores& s, QObject& view) {
              auto* invite = s.canvas.invite();
              EXPECT_NE(view.findChild<QObject*>(QStringLiteral("invite-composer-input")), nullptr);
              // Three separators in one paste: a comma, a space and a line end. The second of the
              // resulting chips is removed further down, before the invitation is sent again.
              invite->setDraft(QStringLiteral("a@x.io, bob b@x.io\n"));
              // The index goes into the invitable roles set by attachPeople(), member first and
              // admin second. Index 1 is admin, so sending asks for a confirmation first; index 0
              // further down is member and sends directly.
              invite->chooseRole(1);
              invite->send();
              EXPECT_TRUE(invite->confirmingAdmin());
              invite->cancelAdmin();
              // The answer of the repository is set before the second send, which then fails and
              // has to leave an error text in the open window.
              s.peopleRepository->onCreate = [](const auto&) -> std::vector<InvitationReceipt> {
                  throw InviteError(InviteError::Code::offline);
              };
              invite->removeChip(invite->chipRows()[1].id);
              invite->chooseRole(0);
              invite->send();
              s.executor.runUntil([&] { return !invite->errorText().isEmpty(); });
              invite->close();
          }}},
        {QStringLiteral("qml/people/InviteModalCard.qml"),
         {[](Stores& s) {
              s.workspace->setOverlayPresented(WorkspaceOverlay::invite, true);
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.invite())}};
          },
          [](Stores& s, QObject&) {
              // Without a roster store: the permission notice, and nothing can be sent.
              EXPECT_TRUE(s.canvas.invite()->forbidden());
              s.canvas.invite()->setDraft(QStringLiteral("x y@z.io "));
              s.canvas.invite()->dismiss();
          }}},
        {QStringLiteral("qml/people/EmailChipField.qml"),
         {[](Stores& s) {
              s.workspace->setOverlayPresented(WorkspaceOverlay::invite, true);
              // The trailing space ends the last entry, so both texts are already chips when the
              // field is created: one valid address and one word that is none.
              s.canvas.invite()->setDraft(QStringLiteral("ann@example.com, nope "));
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.invite())},
                                 {"width", 370}};
          },
          [](Stores& s, QObject& view) {
              EXPECT_NE(view.findChild<QObject*>(QStringLiteral("invite-composer-input")), nullptr);
              s.canvas.invite()->removeChip(s.canvas.invite()->chipRows()[0].id);
          }}},
        {QStringLiteral("qml/people/EmailChip.qml"),
         {[](Stores& s) {
              s.workspace->setOverlayPresented(WorkspaceOverlay::invite, true);
              // An entry that is no address, so row 0 of the chip model carries a problem and a
              // tool tip. The exercise clears both, as if it had been corrected.
              s.canvas.invite()->setDraft(QStringLiteral("nope "));
              return s.listRowProperties(QStringLiteral("qml/people/EmailChip.qml"),
                                         *s.canvas.invite()->chips(), 0, {});
          },
          [](Stores&, QObject& view) {
              view.setProperty("problem", false);
              view.setProperty("toolTip", QString());
              EXPECT_GT(view.property("width").toReal(), 0);
          }}},
        {QStringLiteral("qml/directory/AgentMarketplaceView.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.marketplace())},
                                 {"width", 1100},
                                 {"height", 900}};
          },
          [](Stores& s, QObject& view) {
              EXPECT_NE(view.findChild<QObject*>(QStringLiteral("marketplace-search")), nullptr);
              // Ends on the category that stands for the unfiltered list, after three that narrow
              // it.
              for (const char* category : {"Research", "Creative", "Engineering", "All"})
                  s.canvas.marketplace()->selectCategory(QString::fromUtf8(category));
          }}},
        {QStringLiteral("qml/directory/AgentDirectoryView.qml"),
         {[](Stores& s) {
              // The directory is opened in the store before its view is made, the order in which
              // the canvas would do it.
              s.workspace->showAgentDirectory();
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.directory())},
                                 {"width", 1100},
                                 {"height", 900}};
          },
          [](Stores& s, QObject& view) {
              EXPECT_NE(view.findChild<QObject*>(QStringLiteral("directory-install")), nullptr);
              s.canvas.directory()->shuffle();
              s.canvas.directory()->installAllAgents();
          }}},
        {QStringLiteral("qml/directory/AvatarGalleryView.qml"),
         {[](Stores& s) {
              s.workspace->showAvatarGallery();
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.gallery())},
                                 {"width", 1100},
                                 {"height", 900}};
          },
          [](Stores& s, QObject& view) {
              EXPECT_NE(view.findChild<QObject*>(QStringLiteral("gallery-grid")), nullptr);
              auto* gallery = s.canvas.gallery();
              // A family is chosen, shuffled and then left again with -1. The first cell is read
              // only after that, from the rows as they are by then, and opening it brings up the
              // panel.
              gallery->selectFamily(2);
              gallery->shuffle();
              gallery->selectFamily(-1);
              gallery->select(gallery->cellRows().front().id);
              gallery->closePanel();
          }}},
        {QStringLiteral("qml/directory/AvatarPassportPanel.qml"),
         {[](Stores& s) {
              // The panel shows the selected avatar, so one is selected before the view exists.
              // Closing it while the view lives makes the bindings run without a selection.
              auto* gallery = s.canvas.gallery();
              gallery->select(gallery->cellRows().front().id);
              return QVariantMap{
                  {"viewModel", QVariant::fromValue(gallery)}, {"width", 404}, {"height", 800}};
          },
          [](Stores& s, QObject& view) {
              EXPECT_NE(view.findChild<QObject*>(QStringLiteral("avatar-passport-close")), nullptr);
              s.canvas.gallery()->closePanel();
          }}},
        {QStringLiteral("qml/onboarding/OnboardingView.qml"),
         {[](Stores& s) {
              s.workspace->setOnboardingPresented(true);
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.onboarding())},
                                 {"width", 1400},
                                 {"height", 900}};
          },
          [](Stores& s, QObject& view) {
              auto* gallery = s.canvas.onboarding();
              EXPECT_NE(view.findChild<QObject*>(QStringLiteral("onboarding-skip")), nullptr);
              // Every room once in front, widened and back.
              for (int i = 0; i < s.canvas.onboarding()->pills()->rowCount(); ++i) {
                  gallery->selectTemplate(i);
                  gallery->endDrag(-60, 0);
                  gallery->endDrag(60, 0);
              }
              // One template's channels are opened one after the other, so that its room builds
              // the rows of all its conversations. Starting the space comes last, as it leaves the
              // gallery.
              gallery->selectTemplate(2);
              for (const auto& row : gallery->treeRows())
                  gallery->pickChannel(row.id);
              gallery->startSpace();
          }}},
        {QStringLiteral("qml/onboarding/TemplateWorkspaceCard.qml"),
         {[](Stores& s) {
              s.workspace->setOnboardingPresented(true);
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.onboarding())},
                                 {"roomIndex", 0},
                                 {"interactive", true},
                                 {"tintBase", QColor(Qt::yellow)},
                                 {"tintSecondary", QColor(Qt::cyan)},
                                 {"width", 900},
                                 {"height", 800}};
          },
          [](Stores& s, QObject& view) {
              // A channel of the first template, which is the room this card was given. The card
              // is then made inert, the state of a room that is not in front.
              s.canvas.onboarding()->pickChannel(QStringLiteral("startup-all-hands"));
              view.setProperty("interactive", false);
          }}},
        {QStringLiteral("qml/onboarding/TemplateIntroPanel.qml"),
         {[](Stores& s) {
              s.workspace->setOnboardingPresented(true);
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.onboarding())},
                                 {"width", 300},
                                 {"height", 800}};
          },
          [](Stores& s, QObject&) { s.canvas.onboarding()->selectTemplate(3); }}},
        {QStringLiteral("qml/onboarding/OnboardingSidebarRow.qml"),
         {[](Stores&) {
              return QVariantMap{{"nodeID", "n"},
                                 {"name", "Operations <b>"},
                                 {"kind", int(OnboardingKind::Node::Group)},
                                 {"depth", 2},
                                 {"hasChildren", true},
                                 {"selected", false},
                                 {"width", 244}};
          },
          [](Stores&, QObject& view) {
              // The row starts as a group with children. The other kinds are set on the same
              // object, so the parts that belong to a group have to disappear without leaving a
              // failing binding.
              for (const auto kind : {OnboardingKind::Node::Channel, OnboardingKind::Node::Surface})
                  view.setProperty("kind", int(kind));
              view.setProperty("selected", true);
          }}},
        {QStringLiteral("qml/onboarding/CountPill.qml"), designRow({})},
        {QStringLiteral("qml/onboarding/SpacedLinesText.qml"),
         designRow({{"width", 300}, {"text", "Two lines\nof text"}, {"lineSpacing", 3.5}})},
        // The text that needs least is settled first; the other gets what is left.
        {QStringLiteral("qml/onboarding/RowShares.qml"),
         {[](Stores&) {
              // Two texts that would like 100 and 10 have to share 60. An even split is 30 each;
              // the second needs less than that and is settled at its 10, which leaves 60 - 10 =
              // 50 for the first. The expected widths are therefore 50 and 10.
              return QVariantMap{{"ideals", QVariantList{100, 10}}, {"room", 60}};
          },
          [](Stores&, QObject& view) {
              const QVariantList widths = view.property("widths").toList();
              ASSERT_EQ(widths.size(), 2);
              EXPECT_EQ(widths[0].toReal(), 50);
              EXPECT_EQ(widths[1].toReal(), 10);
          }}},
        {QStringLiteral("qml/onboarding/TryWorkspacePillButton.qml"),
         designRow({{"text", "Start this space"},
                    {"pillFill", QColor(33, 31, 33)},
                    {"pillText", QColor(Qt::white)}})},
        {QStringLiteral("qml/onboarding/OnboardingMessageRow.qml"),
         {onboardingRow(QStringLiteral("qml/onboarding/OnboardingMessageRow.qml"),
                        OnboardingKind::Row::Text)
              .properties,
          [](Stores&, QObject& view) {
              // The initial properties are borrowed from the general row helper, and the kind is
              // changed while the row is alive. Going back to text at the end checks that the
              // table's and the structured body's parts can be dropped again.
              for (const auto kind : {OnboardingKind::Row::Structured, OnboardingKind::Row::Table,
                                      OnboardingKind::Row::Text})
                  view.setProperty("kind", int(kind));
              view.setProperty("hasAuthor", false);
              EXPECT_GT(view.property("height").toReal(), 0);
          }}},
        {QStringLiteral("qml/onboarding/EventLineView.qml"),
         onboardingRow(QStringLiteral("qml/onboarding/EventLineView.qml"),
                       OnboardingKind::Row::Event)},
        {QStringLiteral("qml/onboarding/TaskChipLineView.qml"),
         onboardingRow(QStringLiteral("qml/onboarding/TaskChipLineView.qml"),
                       OnboardingKind::Row::TaskChip)},
        {QStringLiteral("qml/onboarding/SourceCardView.qml"),
         onboardingRow(QStringLiteral("qml/onboarding/SourceCardView.qml"),
                       OnboardingKind::Row::SourceCard)},
        {QStringLiteral("qml/onboarding/StructuredBodyView.qml"),
         onboardingRow(QStringLiteral("qml/onboarding/StructuredBodyView.qml"),
                       OnboardingKind::Row::Structured)},
        {QStringLiteral("qml/onboarding/TableBlockView.qml"),
         {[](Stores&) {
              // The heading remains when the rows are taken away, so the block still has a height.
              return QVariantMap{{"heading", "Heading"},
                                 {"rows", QVariantList{QStringList{"A", "B", "C"}}},
                                 {"availableWidth", 400}};
          },
          [](Stores&, QObject& view) {
              view.setProperty("rows", QVariantList{});
              EXPECT_GT(view.property("height").toReal(), 0);
          }}},
        {QStringLiteral("qml/passport/AgentProfileOverlay.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.profileOverlay())},
                                 {"width", 1200},
                                 {"height", 900}};
          },
          [](Stores& s, QObject& view) {
              // Hidden until a profile is presented. Opening the passport from the profile has to
              // close the profile, so that the two do not lie on top of each other.
              EXPECT_FALSE(view.property("visible").toBool());
              WorkspaceMember scout;
              scout.id = Uuid::random();
              scout.name = "Scout <b>";
              scout.role = "Finds things";
              scout.isAgent = true;
              s.workspace->setPresentedAgentProfile(scout);
              EXPECT_TRUE(view.property("visible").toBool());
              expectText(view, "agent-profile-name", QStringLiteral("Scout <b>"));
              s.canvas.profileOverlay()->openPassport();
              EXPECT_FALSE(view.property("visible").toBool());
          }}},
        {QStringLiteral("qml/passport/AgentPassportView.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.passport())},
                                 {"width", 720},
                                 {"height", 900}};
          },
          [](Stores& s, QObject& view) {
              // The view is created before an agent is presented, the reverse of the section
              // fixtures, so here the bindings change from no agent to one.
              WorkspaceMember rook;
              rook.id = Uuid::random();
              rook.name = "Rook <i>";
              rook.isAgent = true;
              s.workspace->setPresentedPassportAgent(rook);
              expectText(view, "agent-passport-name", QStringLiteral("Rook <i>"));
              for (const auto& tab : s.canvas.passport()->tabs())
                  s.canvas.passport()->selectTab(tab);
              s.canvas.passport()->activateMessage();  // no seam: nothing happens
              s.canvas.passport()->close();
          }}},
        // The passport's sections, each as the page places it.
        {QStringLiteral("qml/passport/PassportHeader.qml"),
         passportSection(QStringLiteral("qml/passport/PassportHeader.qml"))},
        {QStringLiteral("qml/passport/PassportStats.qml"),
         passportSection(QStringLiteral("qml/passport/PassportStats.qml"))},
        {QStringLiteral("qml/passport/ActivityHeatmap.qml"),
         {[](Stores&) {
              // The columns differ in length on purpose, three days against one, and the values
              // include both ends of the range from 0 to 1.
              const QVariantList week{0.0, 0.5, 1.0};
              return QVariantMap{{"grid", QVariantList{week, QVariantList{0.25}}},
                                 {"tint", QColor(Qt::red)},
                                 {"label", QStringLiteral("Rook <i>, activity heatmap")}};
          },
          [](Stores&, QObject& view) { EXPECT_GT(view.property("height").toReal(), 0); }}},
        {QStringLiteral("qml/passport/PassportTabBar.qml"),
         passportSection(QStringLiteral("qml/passport/PassportTabBar.qml"))},
        {QStringLiteral("qml/passport/RecentActivityList.qml"),
         passportSection(QStringLiteral("qml/passport/RecentActivityList.qml"))},
        {QStringLiteral("qml/passport/PassportSkillsList.qml"),
         passportSection(QStringLiteral("qml/passport/PassportSkillsList.qml"))},
        {QStringLiteral("qml/passport/PassportAuthorizationsTab.qml"),
         passportSection(QStringLiteral("qml/passport/PassportAuthorizationsTab.qml"))},
        {QStringLiteral("qml/passport/PassportMemoryList.qml"),
         passportSection(QStringLiteral("qml/passport/PassportMemoryList.qml"))},
        {QStringLiteral("qml/passport/RunStatusPill.qml"),
         {[](Stores&) {
              // The label and the status are separate: the label is shown as given while the
              // status picks the look. Changing the status afterwards goes through the failed and
              // the running look with the label unchanged.
              return QVariantMap{{"status", "completed"},
                                 {"label", "Completed <b>"},
                                 {"neutralInk", QColor(0x73, 0x73, 0x73)}};
          },
          [](Stores&, QObject& view) {
              expectText(view, "agent-passport-run-status", QStringLiteral("Completed <b>"));
              for (const char* status : {"failed", "running"})
                  view.setProperty("status", status);
          }}},
        {QStringLiteral("qml/shell/UpdateReadyCard.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.updateCard())}};
          },
          [](Stores&, QObject& view) {
              EXPECT_EQ(view.property("width").toDouble(), 236);
              expectText(view, "update-ready-title", QStringLiteral("Update ready"));
          }}},
        {QStringLiteral("qml/shell/InboundListenerNoticeCard.qml"),
         {[](Stores& s) {
              // The notice is set before the card is made. In the window the card does not exist
              // without one, so it is not loaded here without one either.
              s.listenerNotice.setNotice(
                  InboundListenerKeeper::portTakenNotice(8788, std::chrono::seconds(10)));
              return QVariantMap{{"viewModel", QVariant::fromValue(&s.listenerNotice)}};
          },
          [](Stores&, QObject& view) {
              EXPECT_EQ(view.property("width").toDouble(), 440);
              expectText(view, "notice-title",
                         QStringLiteral("Texts from the iMessage bridge are not received"));
          }}},
        {QStringLiteral("qml/workspace_menu/WorkspaceMenuTrigger.qml"),
         {[](Stores& s) {
              s.mountMenu();
              return QVariantMap{{"viewModel", QVariant::fromValue(&s.menuTrigger)}};
          },
          [](Stores& s, QObject& view) {
              EXPECT_EQ(view.property("objectName").toString(), "workspace-menu-trigger");
              // Hover, focus and an open popover, one after the other, with the create form inside
              // it. The dismissal is given time through the executor before the session is
              // withdrawn, so that the trigger ends with no workspace to show.
              s.menuTrigger.setHovering(true);
              s.menuTrigger.setTriggerFocused(true);
              s.menuTrigger.toggle();
              s.menuTrigger.switcher()->openCreate();
              s.menuTrigger.dismiss(true);
              s.executor.runUntilIdle();
              s.menuSource.set(std::nullopt);
          }}},
        {QStringLiteral("qml/workspace_menu/WorkspaceMonogramMark.qml"),
         {[](Stores& s) {
              s.mountMenu();
              return QVariantMap{{"viewModel", QVariant::fromValue(&s.menuTrigger)}};
          },
          [](Stores& s, QObject& view) {
              s.menuTrigger.setPressed(true);
              s.menuTrigger.setIncreasedContrast(true);
              s.menuTrigger.setTriggerFocused(true);
              // The focus ring depends on all three flags set above being compatible: it must be
              // visible although the mark is also pressed and in increased contrast.
              EXPECT_TRUE(findItem(view, QStringLiteral("workspace-monogram-focus-ring"))
                              ->property("visible")
                              .toBool());
          }}},
        {QStringLiteral("qml/workspace_menu/SecureWorkspaceSwitcherPopover.qml"),
         {[](Stores& s) {
              s.mountMenu();
              // The menu is toggled open first, and its switcher is then taken as the popover's
              // view model.
              s.menuTrigger.toggle();
              return QVariantMap{{"viewModel", QVariant::fromValue(s.menuTrigger.switcher())}};
          },
          [](Stores& s, QObject& view) {
              auto& switcher = *s.menuTrigger.switcher();
              // The answer to the switch is scripted before the switch is performed. The rejection
              // keeps the popover open, so that the error can be found in it.
              s.menuActions.switchAnswer =
                  WorkspaceMountCommandResult::rejected(WorkspaceMountCommandRejection::offline);
              switcher.performSwitch(1);
              EXPECT_NE(findItem(view, QStringLiteral("secure-workspace-switch-error")), nullptr);
              EXPECT_NE(findItem(view, QStringLiteral("secure-workspace-create")), nullptr);
              switcher.openCreate();
              EXPECT_NE(findItem(view, QStringLiteral("create-workspace-name")), nullptr);
              // Leaves the create form and returns to the list, which the checks below need to
              // see.
              switcher.handleExit();
              // A context built without further workspaces, carrying a failed change. The popover
              // then has to say that this is the only workspace. Withdrawing the context
              // altogether afterwards must give the unavailable text instead.
              auto failed = s.menuActions.context();
              failed.mutationState.failure = WorkspaceAccessError(
                  WorkspaceAccessError::Code::backendUnavailable, 503, "req_0123456789abcdef");
              s.menuSource.set(failed);
              EXPECT_NE(findItem(view, QStringLiteral("secure-workspace-only")), nullptr);
              s.menuSource.set(std::nullopt);
              EXPECT_NE(findItem(view, QStringLiteral("secure-workspace-unavailable")), nullptr);
          }}},
        {QStringLiteral("qml/workspace_menu/WorkspaceHeaderView.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.header())},
                                 {"refreshButton", QVariant::fromValue(s.canvas.refreshButton())},
                                 {"width", 1100}};
          },
          [](Stores& s, QObject& view) {
              expectText(view, "workspace-header-title", s.canvas.header()->title());
              EXPECT_NE(findItem(view, QStringLiteral("workspace-tab-calendar")), nullptr);
              s.canvas.header()->selectTab(2);
              s.canvas.header()->selectTab(0);
              // Inviting opens an overlay, and the header's controls hide beneath it. They are
              // read while the overlay is still open.
              s.canvas.header()->invite();
              EXPECT_FALSE(findItem(view, QStringLiteral("workspace-header-controls"))
                               ->property("visible")
                               .toBool());
              // Closes what the steps above may have opened, people as well as invite.
              s.workspace->setOverlayPresented(WorkspaceOverlay::people, false);
              s.workspace->setOverlayPresented(WorkspaceOverlay::invite, false);
          }}},
        {QStringLiteral("qml/workspace_menu/MembersPopover.qml"),
         {[](Stores& s) {
              return QVariantMap{
                  {"viewModel", QVariant::fromValue(s.canvas.header()->membersPopover())}};
          },
          [](Stores& s, QObject& view) {
              EXPECT_EQ(view.property("width").toDouble(), 300);
              EXPECT_GT(s.canvas.header()->membersPopover()->memberList().rowCount(), 0);
          }}},
        {QStringLiteral("qml/workspace_menu/ThemeSegmentedControl.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.accountMenu())}};
          },
          [](Stores&, QObject& view) {
              EXPECT_EQ(view.property("width").toDouble(), 82);
              EXPECT_EQ(view.property("height").toDouble(), 24);
          }}},
        {QStringLiteral("qml/workspace_menu/AccountPreferenceRow.qml"),
         {[](Stores&) {
              return QVariantMap{{"title", "<b>Theme</b>"}, {"width", 252}};
          },
          [](Stores&, QObject&) {}}},
        {QStringLiteral("qml/workspace_menu/AccountMenuValueChip.qml"),
         {[](Stores&) {
              // The reason for being unavailable is what dims the chip: giving it one must bring
              // the opacity down to 0.52.
              return QVariantMap{{"value", "<i>English</i>"}, {"unavailable", "Fixed."}};
          },
          [](Stores&, QObject& view) {
              EXPECT_DOUBLE_EQ(view.property("opacity").toDouble(), 0.52);
          }}},
        {QStringLiteral("qml/workspace_menu/AccountMenuCard.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.accountMenu())}};
          },
          [](Stores& s, QObject& view) {
              EXPECT_EQ(view.property("width").toDouble(), 252);
              expectText(view, "account-menu-name", s.canvas.accountMenu()->name());
              EXPECT_NE(findItem(view, QStringLiteral("account-menu-feedback")), nullptr);
              EXPECT_NE(findItem(view, QStringLiteral("account-menu-update")), nullptr);
              s.appearance.setDark(true);
          }}},
        {QStringLiteral("qml/entry/InvitationAcceptanceView.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(s.openInvitation())},
                                 {"width", 1200},
                                 {"height", 900}};
          },
          [](Stores& s, QObject& view) {
              // The walk is run once in each appearance with the same store, which is possible
              // because it ends by clearing the store.
              for (const bool dark : {false, true}) {
                  s.invitation.appearance()->setDark(dark);
                  s.walkInvitation([&] {
                      // The screen of the phase the view model chose, its texts as plain text.
                      if (!s.invitation.identifier().isEmpty()) {
                          EXPECT_NE(findItem(view, s.invitation.identifier()), nullptr)
                              << s.invitation.identifier().toStdString();
                      }
                      // Compared in every phase, the idle one included. Title and message are read
                      // from the view model at the moment of the check, so a view that lags behind
                      // a phase change fails.
                      expectText(view, "invitation-title", s.invitation.title());
                      expectText(view, "invitation-message", s.invitation.message());
                  });
              }
          }}},
        {QStringLiteral("qml/shell/IconRailView.qml"),
         {[](Stores& s) {
              // Gives the rail its trigger, without which the workspace menu's button would not be
              // in the visual tree.
              s.mountMenu();
              return QVariantMap{
                  {"viewModel", QVariant::fromValue(&s.rail)}, {"width", 60}, {"height", 1036}};
          },
          [](Stores& s, QObject& view) {
              EXPECT_NE(view.findChild<QObject*>("sidebar-toggle"), nullptr);
              EXPECT_NE(findItem(view, QStringLiteral("workspace-menu-trigger")), nullptr);
              s.rail.toggleSidebar();
              // Switches the workspace to composing a new message. The rail must not grow a
              // separate back button for it.
              s.workspace->showNewMessage();
              EXPECT_EQ(view.findChild<QObject*>("new-message-back"), nullptr);
              s.rail.activateNewMessageButton(1);
          }}},
        {QStringLiteral("qml/shell/RailButton.qml"),
         {[](Stores&) {
              return QVariantMap{{"symbol", "tray"},
                                 {"label", "Channels"},
                                 {"presence", int(IconRailViewModel::Presence::Open)}};
          },
          [](Stores&, QObject& view) {
              view.setProperty("presence", int(IconRailViewModel::Presence::Selected));
              view.setProperty("presence", int(IconRailViewModel::Presence::Resting));
          }}},
        {QStringLiteral("qml/shell/ToastView.qml"),
         {[](Stores&) {
              return QVariantMap{{"message", "Message sent"}};
          },
          [](Stores&, QObject&) {}}},
        {QStringLiteral("qml/calendar/CalendarTabView.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.calendar())},
                                 {"width", 1100},
                                 {"height", 800}};
          },
          [](Stores& s, QObject& view) {
              auto* tab = s.canvas.calendar();
              expectText(view, "calendar-period-title", tab->periodTitle());
              // Steps through the calendar by its view model: the next period, a chosen cell, the
              // week layout and a drag in one of its columns. The selection is cleared before the
              // month layout returns.
              tab->next();
              tab->selectCell(10);
              tab->setWeekMode(true);
              tab->dragColumn(2, 100, 300, 0, 200, 460);
              // The sheet opens in a window only; the calendar's view tests open it.
              tab->endDrag(-1);
              tab->clearSelection();
              tab->setWeekMode(false);
          }}},
        {QStringLiteral("qml/board/IssueBoardView.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.board())},
                                 {"width", 1200},
                                 {"height", 800}};
          },
          [](Stores& s, QObject& view) {
              EXPECT_NE(findItem(view, QStringLiteral("issue-board-title")), nullptr);
              auto* board = s.canvas.board();
              // Switches to the other layout and back, so that each is removed once while the view
              // is alive.
              board->setBoardMode(false);
              board->setBoardMode(true);
              // A drop of an unknown task. The board must ignore it, and without a column there is
              // no target to try it on, hence the condition.
              if (!board->columnRows().empty())
                  board->drop(QStringLiteral("no such task"), board->columnRows().front().id, -1);
          }}},
        {QStringLiteral("qml/board/IssueTaskCard.qml"),
         {[](Stores&) {
              return QVariantMap{{"title", "Ship <b>it</b>"},      {"priority", "High"},
                                 {"priorityTint", "priorityHigh"}, {"dueLabel", "Jul 18"},
                                 {"ownerAvatar", "teku"},          {"width", 248}};
          },
          [](Stores&, QObject& view) { view.setProperty("priorityTint", "priorityLow"); }}},
        {QStringLiteral("qml/files/FilesTabView.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.files())},
                                 {"width", 1200},
                                 {"height", 800}};
          },
          [](Stores& s, QObject& view) {
              auto* tab = s.canvas.files();
              EXPECT_NE(findItem(view, QStringLiteral("files-title")), nullptr);
              // First a query without results, so the empty state is created, then an empty query
              // that brings the rows back.
              tab->setQuery(QStringLiteral("zzzz-nothing"));
              tab->setQuery(QString());
              tab->closeDetail();
          }}},
        {QStringLiteral("qml/files/FileDetailPanel.qml"),
         {[](Stores& s) {
              // appear() is the call the files tab makes when it is shown; it has to come first
              // for the panel to have a file to describe. The exercise balances it with
              // disappear().
              s.canvas.files()->appear();
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.files())},
                                 {"width", 300}};
          },
          [](Stores& s, QObject& view) {
              expectText(view, "file-detail-name", s.canvas.files()->detailName());
              s.canvas.files()->closeDetail();
              s.canvas.files()->disappear();
          }}},
        {QStringLiteral("qml/files/FileListRow.qml"),
         {[](Stores&) {
              return QVariantMap{{"name", "notes <b>.txt"},
                                 {"kindLabel", "Attachment"},
                                 {"ownerName", "You"},
                                 {"ownerAvatar", "currentUser"},
                                 {"dateLabel", "2 days ago"},
                                 {"symbol", "doc.text"},
                                 {"isSelected", true},
                                 {"showsDivider", true},
                                 {"width", 700}};
          },
          [](Stores&, QObject& view) { view.setProperty("isSelected", false); }}},
        {QStringLiteral("qml/files/FilesAttachPicker.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.files())}};
          },
          [](Stores&, QObject& view) {
              EXPECT_EQ(view.property("fileMode").toInt(), 1);  // FileDialog.OpenFiles
          }}},
        {QStringLiteral("qml/signals/SignalsTabView.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.signalsTab())},
                                 {"width", 1000},
                                 {"height", 800}};
          },
          [](Stores& s, QObject& view) {
              auto* tab = s.canvas.signalsTab();
              expectText(view, "signals-subtitle", tab->subtitle());
              tab->tick();
          }}},
        {QStringLiteral("qml/calendar/CalendarMonthGrid.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.calendar())},
                                 {"width", 800}};
          },
          [](Stores& s, QObject&) {
              // Starts creating an event from a cell and reports the sheet as closed straight
              // away. There is no window to show the sheet in, and without the report the view
              // model would go on waiting for it.
              s.canvas.calendar()->createOnCell(3);
              s.canvas.calendar()->sheetClosed();
          }}},
        {QStringLiteral("qml/calendar/CalendarWeekView.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.calendar())},
                                 {"width", 800}};
          },
          [](Stores& s, QObject&) {
              // A drag that spans part of the day and is finished in a column, which leads to a
              // new event; the sheet is then reported closed as for the month grid.
              s.canvas.calendar()->dragColumn(1, 80, 400, 0, 320, 460);
              s.canvas.calendar()->endDrag(1);
              s.canvas.calendar()->sheetClosed();
          }}},
        {QStringLiteral("qml/calendar/CalendarSidePanel.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.calendar())},
                                 {"width", 248}};
          },
          [](Stores& s, QObject&) {
              s.canvas.calendar()->pickUpcoming(0);
              s.canvas.calendar()->clearSelection();
          }}},
        {QStringLiteral("qml/calendar/MonthWeekSwitch.qml"), designRow({{"weekMode", true}})},
        {QStringLiteral("qml/calendar/EventChip.qml"), designRow({{"width", 140},
                                                                  {"title", "Standup <b>"},
                                                                  {"time", "9:00 AM"},
                                                                  {"fill", "#e0edfa"},
                                                                  {"dot", "#669ee6"}})},
        // A sheet opens in a window; the calendar's view tests drive it.
        {QStringLiteral("qml/calendar/NewEventSheet.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(s.canvas.calendar())}};
          },
          [](Stores&, QObject&) {}}},
        {QStringLiteral("qml/sidebar/NewChannelSheet.qml"),
         {[](Stores& s) {
              return QVariantMap{{"shell", QVariant::fromValue(&s.shell)}};
          },
          // A sheet opens in a window; the shell tests drive it.
          [](Stores&, QObject&) {}}},
        {QStringLiteral("qml/design/AvatarGridSheet.qml"),
         {[](Stores&) {
              return QVariantMap{
                  {"rows", QVariantList{
                               QVariantMap{{"paletteName", "Rose Milk"},
                                           {"seeds", QStringList{"a", "b", "c", "d", "e", "f"}}}}}};
          },
          [](Stores&, QObject&) {}}},
        {QStringLiteral("qml/shell/DesktopPromptsLayer.qml"),
         {[](Stores& s) {
              return QVariantMap{{"prompts", QVariant::fromValue(&s.prompts)}};
          },
          // Its dialogs need the main window; the shell tests drive the questions.
          [](Stores&, QObject&) {}}},
        {QStringLiteral("qml/shell/WorkspaceCommands.qml"),
         {[](Stores& s) {
              return QVariantMap{{"shell", QVariant::fromValue(&s.shell)}};
          },
          [](Stores& s, QObject&) {
              // Toggled twice, so the command's title is evaluated in both states and the sidebar
              // is back where it was.
              s.shell.toggleSidebar();
              s.shell.toggleSidebar();
          }}},
        {QStringLiteral("qml/shell/MainFrame.qml"),
         {[](Stores& s) {
              // Half of the design size in each direction: 759 is 1518 / 2 and 518 is 1036 / 2.
              // The frame is therefore expected to keep its width of 1518 and to scale by 0.5.
              return QVariantMap{{"viewModel", QVariant::fromValue(&s.mainFrame)},
                                 {"width", 759},
                                 {"height", 518}};
          },
          [](Stores& s, QObject& view) {
              // Laid out at the design size and scaled into the window it is given.
              auto* canvas = view.findChild<QObject*>(QStringLiteral("workspace-canvas"));
              ASSERT_NE(canvas, nullptr);
              EXPECT_DOUBLE_EQ(canvas->property("width").toDouble(), 1518);
              EXPECT_DOUBLE_EQ(canvas->property("scale").toDouble(), 0.5);
              expectText(view, "canvas-placeholder", QStringLiteral("Product Delivery Pod"));
              for (const char* slot :
                   {"rail-slot", "sidebar-slot", "tabs-slot", "canvas-slot", "detail-slot"})
                  EXPECT_NE(view.findChild<QObject*>(QString::fromUtf8(slot)), nullptr) << slot;
              // Now the height equals the design height, so the scale is 1036 / 1036 = 1, and the
              // spare width goes to the layout: 3036 at scale 1 gives a canvas 3036 wide. Width
              // alone does not enlarge the contents.
              view.setProperty("width", 3036);
              view.setProperty("height", 1036);
              EXPECT_DOUBLE_EQ(canvas->property("width").toDouble(), 3036);
              s.appearance.setDark(true);
          }}},
        {QStringLiteral("qml/entry/SignedInView.qml"),
         {[](Stores& s) {
              return QVariantMap{{"auth", QVariant::fromValue(&s.authViewModel)}};
          },
          [](Stores& s, QObject& view) {
              // The check is run in each phase of walkAuth(), so the label is compared with the
              // model in every one of them.
              s.walkAuth([&] { expectMessageShown(view, s.authViewModel); });
          }}},
        {QStringLiteral("qml/entry/SignInGateView.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(&s.signInGate)}};
          },
          [](Stores& s, QObject& view) {
              // Title and feedback are read from the view model at every step of the form,
              // including the steps where the feedback is an error.
              s.walkSignInGate([&] {
                  expectText(view, "title", s.signInGate.title());
                  expectText(view, "feedback", s.signInGate.feedbackText());
              });
          }}},
        {QStringLiteral("qml/entry/MinimumVersionGateView.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(&s.minimumVersionGate)}};
          },
          [](Stores& s, QObject& view) {
              // Runs in eight states: checking, failed, update required and allowed, once light
              // and once dark.
              s.walkAdmission([&] {
                  expectText(view, "title", s.minimumVersionGate.title());
                  expectText(view, "minimum-version-support-code",
                             s.minimumVersionGate.supportCodeLine());
              });
          }}},
        {QStringLiteral("qml/entry/ConfigurationBlockedView.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(&s.configurationBlocked)}};
          },
          [](Stores& s, QObject& view) {
              expectText(view, "configuration-blocked-support-code",
                         QStringLiteral("Support code: AUTH-CONFIG-001"));
              view.setProperty("dark", true);
              expectText(view, "configuration-blocked-title", s.configurationBlocked.title());
          }}},
        {QStringLiteral("qml/sidebar/ChannelSidebarView.qml"),
         {[](Stores& s) {
              return QVariantMap{{"sidebar", QVariant::fromValue(&s.sidebar)},
                                 {"accountRow", QVariant::fromValue(&s.accountRow)},
                                 {"width", 280},
                                 {"height", 640}};
          },
          [](Stores& s, QObject& view) {
              // The list's own count is asked instead of the model's, which shows that the view is
              // connected to it.
              auto* list = view.findChild<QObject*>(QStringLiteral("channelList"));
              ASSERT_NE(list, nullptr);
              EXPECT_GT(list->property("count").toInt(), 0);
              // Every filter, the search field, an empty list, room actions and the sheet.
              for (const char* key : {"unread", "recent", "all"})
                  s.sidebar.selectFilter(QString::fromLatin1(key));
              // Nothing is archived in the fixture workspace, so this is the way to the empty list
              // and its title. The search further down leads to the same label with a different
              // text.
              s.sidebar.showArchived();
              expectText(view, "emptyTitle", QStringLiteral("Nothing archived"));
              s.sidebar.selectFilter(QStringLiteral("all"));
              s.sidebar.openSearchField();
              s.sidebar.setSearchText(QStringLiteral("<b>nothing</b>"));
              expectText(view, "emptyTitle", QStringLiteral("No channels match"));
              s.sidebar.clearSearch();
              // Acts on rows by their position in the list as it is at that moment. Pinning and
              // archiving may move rows, so the numbers are merely different places to act on and
              // no particular channels.
              s.sidebar.togglePin(1);
              s.sidebar.toggleArchive(2);
              s.sidebar.openChannel(3);
              // Begins a subchannel under the selected row and gives up, which opens and removes
              // the sheet's state without creating a channel.
              s.sidebar.beginSubchannel(s.sidebar.selectedRow());
              s.sidebar.cancelSubchannel();
              s.sidebar.closeSearchField();
              s.appearance.setDark(true);
              // The name labels are those reachable as QObject children. Each has to be plain
              // text, since channel names are typed by people.
              for (auto* name : view.findChildren<QObject*>(QStringLiteral("channelName")))
                  EXPECT_EQ(name->property("textFormat").toInt(), Qt::PlainText);
          }}},
        {QStringLiteral("qml/sidebar/ChannelIdentityMark.qml"),
         {[](Stores&) {
              return QVariantMap{{"kind", int(ChannelMark::Kind::Member)}, {"memberName", "Teku"}};
          },
          [](Stores&, QObject& view) {
              for (const char* symbol : {"lock.fill", "sparkles", "person.fill"}) {
                  // The kind is set before the symbol that goes with it, so on the first pass the
                  // mark is briefly a symbol without a name and has to bear that quietly. The
                  // emoji below is set in the same order.
                  view.setProperty("kind", int(ChannelMark::Kind::Symbol));
                  view.setProperty("symbol", symbol);
              }
              view.setProperty("kind", int(ChannelMark::Kind::Hash));
              view.setProperty("kind", int(ChannelMark::Kind::Emoji));
              view.setProperty("glyph", QStringLiteral("\U0001F680"));
          }}},
        // A channel row as the list hands it: its roles from the sidebar's own model.
        {QStringLiteral("qml/sidebar/SidebarChannelRow.qml"),
         {[](Stores& s) {
              QVariantMap properties{{"sidebar", QVariant::fromValue(&s.sidebar)}, {"width", 280}};
              auto* model = s.sidebar.channels();
              const auto roles = model->roleNames();
              const QStringList required =
                  requiredProperties(QStringLiteral("qml/sidebar/SidebarChannelRow.qml"));
              for (auto it = roles.begin(); it != roles.end(); ++it)
                  if (required.contains(QString::fromUtf8(it.value())))
                      properties.insert(QString::fromUtf8(it.value()),
                                        model->data(model->index(0, 0), it.key()));
              // The row's index comes from the list and is not a role of the model, so it is added
              // by hand.
              properties.insert("index", 0);
              return properties;
          },
          [](Stores& s, QObject& view) {
              // The row names itself as the model says, not by the kit's default (its text).
              auto* model = s.sidebar.channels();
              // roleNames() maps numbers to names; key() looks a number up by its name. A role
              // that does not exist would give 0 and a different text, which the comparison below
              // would then expose.
              const QString name =
                  model->data(model->index(0, 0), model->roleNames().key("accessibleName"))
                      .toString();
              EXPECT_FALSE(name.isEmpty());
              EXPECT_EQ(view.property("accessibleName").toString(), name);
              view.setProperty("keyboardFocused", true);
              view.setProperty("isSelected", false);
              view.setProperty("isPinned", true);
          }}},
        {QStringLiteral("qml/entry/WorkspaceEntryView.qml"), entryRow(QStringLiteral("*"))},
        // The window's workspace screen: the entry screens, and the scene once mounted.
        {QStringLiteral("qml/shell/WorkspaceScreen.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(&s.workspaceEntry)},
                                 {"mainFrame", QVariant::fromValue(&s.mainFrame)},
                                 {"sidebar", QVariant::fromValue(&s.sidebar)},
                                 {"conversation", QVariant::fromValue(&s.conversation)},
                                 {"accountRow", QVariant::fromValue(&s.accountRow)},
                                 {"searchOverlay", QVariant::fromValue(&s.searchOverlay)},
                                 {"newMessage", QVariant::fromValue(&s.newMessage)},
                                 {"rail", QVariant::fromValue(&s.rail)},
                                 {"shell", QVariant::fromValue(&s.shell)}};
          },
          [](Stores& s, QObject& view) {
              // The session states are pushed into one living screen. For each of them the object
              // with the view model's current identifier has to exist, and for the canvas also the
              // scene inside it.
              for (const auto& [name, snapshot] : testing_entry::everyScreen()) {
                  s.workspaceEntry.apply(snapshot);
                  EXPECT_NE(view.findChild<QObject*>(s.workspaceEntry.screenIdentifier()), nullptr)
                      << name;
                  if (s.workspaceEntry.screenName() == "canvas") {
                      EXPECT_NE(view.findChild<QObject*>("workspace-canvas"), nullptr) << name;
                      // The overlay itself is made once a window shows the scene's first frame.
                      EXPECT_NE(view.findChild<QObject*>("search-layer"), nullptr) << name;
                  }
              }
          }}},
        {QStringLiteral("qml/entry/WorkspaceBootstrapProgressView.qml"), entryRow()},
        {QStringLiteral("qml/entry/NoWorkspaceView.qml"), entryRow()},
        {QStringLiteral("qml/entry/WorkspacePickerView.qml"), entryRow()},
        {QStringLiteral("qml/entry/WorkspaceAccessUnavailableView.qml"), entryRow()},
        {QStringLiteral("qml/entry/WorkspaceRetryableFailureView.qml"), entryRow()},
        {QStringLiteral("qml/entry/WorkspaceConfigurationBlockedView.qml"), entryRow()},
        {QStringLiteral("qml/entry/CreateWorkspaceView.qml"), entryRow()},
        {QStringLiteral("qml/entry/OfflineWorkspaceBanner.qml"), entryRow()},
        {QStringLiteral("qml/workspace_menu/WorkspaceCreateForm.qml"),
         {[](Stores& s) {
              return QVariantMap{{"form", QVariant::fromValue(s.workspaceEntry.createForm())},
                                 {"appearance", QVariant::fromValue(s.workspaceEntry.appearance())},
                                 {"width", 460}};
          },
          [](Stores& s, QObject& view) {
              auto* form = s.workspaceEntry.createForm();
              // Follows a failed attempt to create: a name, the submit, pending, the error and the
              // end of pending. The title of the error is compared only after pending has ended.
              form->setName(QStringLiteral("<i>Team</i>"));
              form->submit();
              form->setPending(true);
              form->setFailure(WorkspaceAccessError(WorkspaceAccessError::Code::offline));
              form->setPending(false);
              expectText(view, "create-workspace-error-title", form->failureTitle());
              s.workspaceEntry.appearance()->setDark(true);
          }}},
        {QStringLiteral("qml/sidebar/SidebarAccountRow.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(&s.accountRow)}, {"width", 280}};
          },
          [](Stores& s, QObject& view) {
              expectText(view, "sidebar-account-name", s.accountRow.displayName());
              s.accountRow.openMenu();
              s.accountRow.dismissMenu();
              // The signed-in member is replaced in the store while the row is shown. The row has
              // to follow, and the markup in the new name has to appear as typed.
              s.workspace->setSignedInMember(WorkspaceMember{.name = "Ada <b>L</b>"}, std::nullopt);
              expectText(view, "sidebar-account-name", QStringLiteral("Ada <b>L</b>"));
          }}},
        {QStringLiteral("qml/search/KeyCap.qml"),
         designRow({{"label", "Esc"}, {"ink", QColor(Qt::gray)}})},
        {QStringLiteral("qml/search/KeyHint.qml"),
         designRow({{"caps", QVariantList{QStringLiteral("\u2191"), QStringLiteral("\u2193")}},
                    {"label", "Navigate"},
                    {"ink", QColor(Qt::gray)}})},
        {QStringLiteral("qml/search/SearchOverlayView.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(&s.searchOverlay)},
                                 {"width", 1200},
                                 {"height", 900}};
          },
          [](Stores& s, QObject& view) {
              // Every scope and row kind, the view-all row, an empty result, escaped markup.
              auto* content = view.findChild<QObject*>(QStringLiteral("search-overlay"));
              ASSERT_NE(content, nullptr);
              EXPECT_FALSE(content->property("visible").toBool());
              s.searchOverlay.present();
              EXPECT_TRUE(content->property("visible").toBool());
              // Four queries for four situations: nothing typed, a letter that matches widely, a
              // text with markup that must be escaped in the highlighted titles, and one without a
              // match. Each is tried in every scope, because the scopes lay out different kinds of
              // row.
              for (const auto& query : {"", "e", "<b>a</b>", "zzzzqqq"}) {
                  s.searchOverlay.setQuery(QString::fromUtf8(query));
                  for (const char* scope : {"All", "Messages", "Files", "Channels", "People"})
                      s.searchOverlay.selectScope(QString::fromLatin1(scope));
                  // Back in the widest scope before the selection is moved, so the move crosses
                  // the boundaries between sections; for the query without a match it moves in an
                  // empty list.
                  s.searchOverlay.selectScope(QStringLiteral("All"));
                  s.searchOverlay.moveSelection(2);
              }
              s.searchOverlay.setQuery(QStringLiteral("e"));
              // The query is set anew first, since the last one of the loop found nothing and the
              // index of the view-all row comes from the current layout.
              s.searchOverlay.activate(s.searchOverlay.layout().viewAllIndex);
              s.appearance.setDark(true);
              s.searchOverlay.dismiss();
              EXPECT_FALSE(content->property("visible").toBool());
          }}},
        {QStringLiteral("qml/search/SearchResultRow.qml"),
         {[](Stores& s) {
              return QVariantMap{{"overlayModel", QVariant::fromValue(&s.searchOverlay)},
                                 {"rowId", "member-1"},
                                 {"kind", int(SearchOverlayViewModel::ResultKind::Member)},
                                 {"flatIndex", 0},
                                 {"rowHeight", 52},
                                 {"title", "Ada"},
                                 {"titleMarkup", "<span>Ada</span>"},
                                 {"detail", ""},
                                 {"detailMarkup", ""},
                                 {"trailing", "Lead"},
                                 {"contextMarkup", ""},
                                 {"accessibleName", "Ada"},
                                 {"symbol", "doc.fill"},
                                 {"glyph", ""},
                                 {"markLabel", ""},
                                 {"markKind", int(ChannelMark::Kind::Symbol)},
                                 {"tint", QColor(Qt::gray)},
                                 {"memberName", "Ada"},
                                 {"memberIsAgent", false},
                                 {"memberAvatarStyle", "neutral"},
                                 {"memberAvatarURL", ""},
                                 {"showsAgentPill", true},
                                 {"width", 700}};
          },
          [](Stores&, QObject& view) {
              for (const char* kind : {"header", "channel", "file", "message", "viewAll"})
                  view.setProperty("kind", kind);
          }}},
        {QStringLiteral("qml/conversation/NewMessageCanvasView.qml"),
         {[](Stores& s) {
              return QVariantMap{{"viewModel", QVariant::fromValue(&s.newMessage)},
                                 {"width", 900},
                                 {"height", 700}};
          },
          [](Stores& s, QObject& view) {
              auto* send = view.findChild<QObject*>(QStringLiteral("new-message-send"));
              ASSERT_NE(send, nullptr);
              // Without a draft there is nothing to send, so the button is off. It has to come on
              // with the text and not with focus or a second step.
              EXPECT_FALSE(send->property("enabled").toBool());
              s.newMessage.setDraft(QStringLiteral("<b>Plan</b>"));
              EXPECT_TRUE(send->property("enabled").toBool());
              EXPECT_TRUE(s.newMessage.send());
              for (const char* name :
                   {"new-message-add-files", "new-message-add-from-device", "new-message-voice"}) {
                  // These tools exist without working yet. Being disabled is not enough: each must
                  // also give a reason, which is what the button shows and reads out.
                  auto* tool = view.findChild<QObject*>(QString::fromLatin1(name));
                  ASSERT_NE(tool, nullptr) << name;
                  EXPECT_FALSE(tool->property("enabled").toBool()) << name;
                  EXPECT_FALSE(tool->property("unavailableReason").toString().isEmpty()) << name;
              }
              s.appearance.setDark(true);
          }}},
        {QStringLiteral("qml/design/WorkspaceSearchField.qml"),
         {[](Stores&) {
              return QVariantMap{{"prompt", "Search connectors"},
                                 {"accessibleName", "Search connectors"}};
          },
          [](Stores& s, QObject& view) {
              // The clear button shows for any text, a single space included; the size is fixed.
              auto* clear = view.findChild<QObject*>(QStringLiteral("workspace-search-clear"));
              ASSERT_NE(clear, nullptr);
              EXPECT_FALSE(clear->property("visible").toBool());
              // One space counts as text: the clear button must not depend on a trimmed query.
              view.setProperty("query", " ");
              EXPECT_TRUE(clear->property("visible").toBool());
              // Four hundred characters would be far wider than the field. The width of 320 and
              // the height of 44 are fixed, so the text has to scroll inside.
              view.setProperty("query", QString(400, QChar(u'x')));
              EXPECT_DOUBLE_EQ(view.property("width").toDouble(), 320);
              EXPECT_DOUBLE_EQ(view.property("height").toDouble(), 44);
              s.appearance.setDark(true);
          }}},
        {QStringLiteral("qml/entry/EntryLogoRow.qml"), designRow({{"width", 400}})},
        {QStringLiteral("qml/entry/EntrySurface.qml"),
         {[](Stores& s) {
              return QVariantMap{{"appearance", QVariant::fromValue(&s.appearance)}};
          },
          [](Stores& s, QObject&) { s.appearance.setDark(true); }}},
        {QStringLiteral("qml/entry/GoogleGlyphShape.qml"),
         designRow({{"width", 22}, {"height", 44}})},
        {QStringLiteral("qml/entry/ConfigurationBlockedScreen.qml"),
         {[](Stores& s) {
              // The screen by itself takes its texts as properties and no view model, so the
              // support code is expected exactly as passed in.
              return QVariantMap{{"appearance", QVariant::fromValue(&s.appearance)},
                                 {"title", "Velnor can't start securely"},
                                 {"message", "Missing configuration."},
                                 {"supportCodeLine", "Support code: AUTH-CONFIG-001"},
                                 {"retryTitle", "Retry"},
                                 {"checkForUpdatesTitle", "Check for Updates"}};
          },
          [](Stores& s, QObject& view) {
              s.appearance.setDark(true);
              expectText(view, "configuration-blocked-support-code",
                         QStringLiteral("Support code: AUTH-CONFIG-001"));
          }}},
        {QStringLiteral("qml/entry/EntryPrimaryButton.qml"),
         {[](Stores& s) {
              return QVariantMap{{"appearance", QVariant::fromValue(&s.appearance)},
                                 {"title", QStringLiteral("Continue")}};
          },
          [](Stores& s, QObject& view) {
              auto* spinner = view.findChild<QObject*>(QStringLiteral("spinner"));
              ASSERT_NE(spinner, nullptr);
              EXPECT_FALSE(spinner->property("visible").toBool());
              // The busy state shows the spinner but leaves the button enabled, so focus and the
              // accessible state are not lost while work is in progress.
              view.setProperty("busy", true);
              EXPECT_TRUE(spinner->property("visible").toBool());
              EXPECT_TRUE(view.property("enabled").toBool()) << "busy stays enabled";
              s.appearance.setDark(true);
          }}},
        {QStringLiteral("qml/entry/EntrySecondaryButton.qml"),
         {[](Stores& s) {
              return QVariantMap{{"appearance", QVariant::fromValue(&s.appearance)},
                                 {"title", QStringLiteral("Try again")}};
          },
          [](Stores& s, QObject&) { s.appearance.setDark(true); }}},
        {QStringLiteral("qml/conversation/ChannelConversationView.qml"),
         {[](Stores& s) {
              return QVariantMap{{"conversation", QVariant::fromValue(&s.conversation)},
                                 {"width", 1000},
                                 {"height", 760}};
          },
          [](Stores& s, QObject& view) {
              auto* list = view.findChild<QObject*>(QStringLiteral("conversation-list"));
              ASSERT_NE(list, nullptr);
              // A message, its simulated answer, a reader scrolled away, a narrow width.
              s.conversation.composer()->setDraft(QStringLiteral("Hello <b>team</b>"));
              ASSERT_TRUE(s.conversation.composer()->send());
              // The simulated reply is driven by the executor's clock. Two virtual seconds let it
              // progress without a real wait, so the list receives rows while it is on screen.
              s.executor.advance(std::chrono::seconds(2));
              // Tells the view model that the reader has scrolled up, the state in which new rows
              // must not pull the list down. The narrower width then lays out the same rows again.
              s.conversation.setAtBottom(false);
              view.setProperty("width", 700);
          }}},
        // The pieces of the conversation view, each as the view places it.
        {QStringLiteral("qml/conversation/ConversationList.qml"),
         {[](Stores& s) {
              // The list normally gets its column from the view around it. Width and shift are
              // given here as that view would compute them, with a shift to the left of the
              // centre.
              return QVariantMap{{"conversation", QVariant::fromValue(&s.conversation)},
                                 {"columnWidth", 878},
                                 {"columnShift", -46},
                                 {"compact", false},
                                 {"width", 1000},
                                 {"height", 600}};
          },
          [](Stores& s, QObject& view) {
              EXPECT_EQ(view.objectName(), QStringLiteral("conversation-list"));
              s.conversation.composer()->setDraft(QStringLiteral("Hello <b>team</b>"));
              ASSERT_TRUE(s.conversation.composer()->send());
              s.executor.advance(std::chrono::seconds(2));
              EXPECT_GT(view.property("count").toInt(), 0);
              s.conversation.setAtBottom(false);
              view.setProperty("compact", true);
          }}},
        {QStringLiteral("qml/conversation/StoppedRunLine.qml"),
         designRow({{"columnWidth", 878}, {"columnShift", -46}, {"width", 1000}})},
        {QStringLiteral("qml/conversation/ChannelStartStateReasonNotice.qml"),
         {[](Stores& s) {
              return QVariantMap{{"conversation", QVariant::fromValue(&s.conversation)},
                                 {"columnWidth", 878},
                                 {"columnShift", -46},
                                 {"width", 1000},
                                 {"height", 600}};
          },
          [](Stores& s, QObject& view) {
              // The notice's visibility is the view model's decision. Comparing the two keeps the
              // fixture independent of whether the selected channel has messages.
              EXPECT_EQ(view.property("visible").toBool(), s.conversation.showsStartNotice());
          }}},
        {QStringLiteral("qml/conversation/EmptyChannelStartView.qml"),
         {[](Stores& s) {
              return QVariantMap{{"conversation", QVariant::fromValue(&s.conversation)},
                                 {"compact", false},
                                 {"columnWidth", 878},
                                 {"columnShift", -46},
                                 {"width", 1000},
                                 {"height", 600}};
          },
          [](Stores& s, QObject& view) {
              EXPECT_EQ(view.property("visible").toBool(), s.conversation.showsStartView());
              view.setProperty("compact", true);
              // Opened and cancelled, so that the editor is created over the start view and
              // removed without adding a task.
              s.conversation.taskEditor()->open();
              s.conversation.taskEditor()->cancel();
          }}},
        {QStringLiteral("qml/conversation/StartActionCard.qml"),
         {[](Stores& s) {
              return QVariantMap{{"conversation", QVariant::fromValue(&s.conversation)},
                                 {"entry", QVariantMap{{"id", "start-card-create-task"},
                                                       {"symbol", "checklist"},
                                                       {"title", "Create a <b>task</b>"},
                                                       {"detail", "Add it to the board"},
                                                       {"statusText", ""},
                                                       {"available", true},
                                                       {"pending", false},
                                                       {"accessibleName", "Create a task"},
                                                       {"accessibleHint", ""},
                                                       {"accessibleDescription", ""}}},
                                 {"announcedAsButton", true},
                                 {"width", 420}};
          },
          [](Stores&, QObject& view) {
              // The card takes its object name from the entry's id, which is how the other tests
              // tell one card from another.
              EXPECT_EQ(view.objectName(), QStringLiteral("start-card-create-task"));
              // The property returns a copy of the map. Changing that copy does nothing for the
              // card until the whole map is set again, and that single assignment makes its
              // bindings run.
              QVariantMap entry = view.property("entry").toMap();
              entry.insert("pending", true);
              entry.insert("statusText", "Adding <i>it</i>");
              view.setProperty("entry", entry);
              expectText(view, "start-card-status", QStringLiteral("Adding <i>it</i>"));
              view.setProperty("announcedAsButton", false);
          }}},
        {QStringLiteral("qml/conversation/ReactionChip.qml"),
         {[](Stores&) {
              return QVariantMap{{"emoji", QStringLiteral("\U0001F44D")},
                                 {"names", QStringLiteral("Ada <b>and</b> Lin")}};
          },
          [](Stores&, QObject& view) {
              expectText(view, "reaction-names", QStringLiteral("Ada <b>and</b> Lin"));
              view.setProperty("names", QString());
          }}},
        {QStringLiteral("qml/conversation/ScrollToBottomButton.qml"),
         {[](Stores&) {
              return QVariantMap{{"shown", true}};
          },
          [](Stores&, QObject& view) {
              auto* button = view.findChild<QObject*>(QStringLiteral("jump-to-latest"));
              ASSERT_NE(button, nullptr);
              EXPECT_TRUE(button->property("enabled").toBool());
              view.setProperty("shown", false);
              // Once hidden the button must also be disabled, otherwise it could still take a
              // click or the focus while it fades or after it has gone.
              EXPECT_FALSE(button->property("enabled").toBool());
          }}},
        // One file per kind of conversation row.
        {QStringLiteral("qml/conversation/MessageRowFrame.qml"),
         conversationRow(QStringLiteral("qml/conversation/MessageRowFrame.qml"),
                         ConversationRow::Kind::systemEvent)},
        {QStringLiteral("qml/conversation/UserMessageRow.qml"),
         conversationRow(QStringLiteral("qml/conversation/UserMessageRow.qml"),
                         ConversationRow::Kind::userMessage)},
        {QStringLiteral("qml/conversation/PublicUserBubbleRow.qml"),
         conversationRow(QStringLiteral("qml/conversation/PublicUserBubbleRow.qml"),
                         ConversationRow::Kind::publicUserBubble)},
        {QStringLiteral("qml/conversation/PromptRow.qml"),
         conversationRow(QStringLiteral("qml/conversation/PromptRow.qml"),
                         ConversationRow::Kind::prompt)},
        {QStringLiteral("qml/conversation/AgentMessageRow.qml"),
         conversationRow(QStringLiteral("qml/conversation/AgentMessageRow.qml"),
                         ConversationRow::Kind::agentMessage)},
        {QStringLiteral("qml/conversation/StructuredAgentMessageRow.qml"),
         conversationRow(QStringLiteral("qml/conversation/StructuredAgentMessageRow.qml"),
                         ConversationRow::Kind::structuredAgentMessage)},
        {QStringLiteral("qml/conversation/RenameEventRow.qml"),
         conversationRow(QStringLiteral("qml/conversation/RenameEventRow.qml"),
                         ConversationRow::Kind::renameEvent)},
        {QStringLiteral("qml/conversation/MembershipEventRow.qml"),
         conversationRow(QStringLiteral("qml/conversation/MembershipEventRow.qml"),
                         ConversationRow::Kind::membershipEvent)},
        {QStringLiteral("qml/conversation/SystemEventRow.qml"),
         conversationRow(QStringLiteral("qml/conversation/SystemEventRow.qml"),
                         ConversationRow::Kind::systemEvent)},
        {QStringLiteral("qml/conversation/AuthorizationCardRow.qml"),
         conversationRow(QStringLiteral("qml/conversation/AuthorizationCardRow.qml"),
                         ConversationRow::Kind::authorization)},
        {QStringLiteral("qml/shell/OutsideLinkDialog.qml"),
         {[](Stores& s) {
              return QVariantMap{{"shell", QVariant::fromValue(&s.shell)}};
          },
          [](Stores&, QObject& view) { EXPECT_FALSE(view.property("visible").toBool()); }}},
        {QStringLiteral("qml/composer/ComposerView.qml"),
         {[](Stores& s) {
              return QVariantMap{{"composer", QVariant::fromValue(s.conversation.composer())},
                                 {"width", 640}};
          },
          [](Stores& s, QObject& view) {
              expectText(view, "composer-placeholder", s.conversation.composer()->placeholder());
              s.conversation.composer()->setDraft(QStringLiteral("Draft <i>text</i>"));
              auto* editor = view.findChild<QObject*>(QStringLiteral("composer-editor"));
              ASSERT_NE(editor, nullptr);
              // The editor holds the draft with its tags as characters, so nothing was interpreted
              // on the way from the model. After sending, it must be empty again.
              EXPECT_EQ(editor->property("text").toString(), QStringLiteral("Draft <i>text</i>"));
              EXPECT_TRUE(s.conversation.composer()->send());
              EXPECT_EQ(editor->property("text").toString(), QString());
              // The suggestions show for an "@" at the caret and go with its commit.
              auto* popover = view.findChild<QObject*>(QStringLiteral("composer-suggestions"));
              ASSERT_NE(popover, nullptr);
              s.conversation.composer()->setDraft(QStringLiteral("@ve"));
              // The caret is placed behind the three characters typed so far. Suggestions depend
              // on where the caret is and not on the text alone, so without this step the popover
              // would not have to show.
              s.conversation.composer()->setCaretPosition(3);
              EXPECT_TRUE(popover->property("visible").toBool());
              // Takes the first suggestion. The typed part is replaced by the full mention
              // followed by a space, ready for the next word; the popover fades, hence the wait.
              s.conversation.composer()->commitSuggestion(0);
              EXPECT_TRUE(QTest::qWaitFor([&] { return !popover->property("visible").toBool(); }))
                  << "faded out";
              EXPECT_EQ(editor->property("text").toString(), QStringLiteral("@Velnor "));
              // The commands for a "/", a skill chip, the approval chip in every mode.
              ToolApprovalModeController approval;
              auto* composer = s.conversation.composer();
              // The controller is a local of this fixture while the composer belongs to the stores
              // and lives longer. It is therefore detached again before the fixture ends; without
              // that the composer would keep a pointer to an object that is gone.
              composer->setApprovalMode(&approval);
              composer->insertTrigger(QStringLiteral("/"));
              EXPECT_TRUE(popover->property("visible").toBool());
              composer->setDraft(QStringLiteral("@Velnor /recap"));
              // The end of the draft: a mention of 7 characters, a space and a command of 6 make
              // 14. With the caret there the command is the one being completed, and committing it
              // turns it into the skill chip.
              composer->setCaretPosition(14);
              composer->commitSuggestion(0);
              EXPECT_TRUE(composer->showsSkillChip());
              // The modes are taken from the controller, so a mode added there is shown here
              // without a change.
              for (const auto& mode : approval.modes())
                  composer->chooseApprovalMode(mode);
              composer->removeSkill();
              composer->setApprovalMode(nullptr);
          }}},
        // The pieces of the composer, each as the composer places it.
        {QStringLiteral("qml/composer/ComposerSuggestionPopover.qml"),
         {[](Stores& s) {
              return QVariantMap{{"composer", QVariant::fromValue(s.conversation.composer())}};
          },
          [](Stores& s, QObject& view) {
              EXPECT_FALSE(view.property("visible").toBool());
              s.conversation.composer()->setDraft(QStringLiteral("@ve"));
              s.conversation.composer()->setCaretPosition(3);
              // Visible as soon as the draft and the caret agree on a trigger; no event loop has
              // to run for it to appear. The slash inserted afterwards exchanges people for
              // commands in the open popover.
              EXPECT_TRUE(view.property("visible").toBool());
              EXPECT_GT(view.property("height").toReal(), 0);
              s.conversation.composer()->insertTrigger(QStringLiteral("/"));
          }}},
        {QStringLiteral("qml/composer/ComposerSuggestionRow.qml"),
         {[](Stores& s) {
              auto* composer = s.conversation.composer();
              // Typing the trigger fills the suggestion model, from which the row's data is then
              // read. It belongs in the first half, because the row cannot be made without data.
              composer->insertTrigger(QStringLiteral("/"));
              QAbstractItemModel* suggestions = composer->suggestions();
              EXPECT_GT(suggestions->rowCount(), 0);
              // This row takes one object called model instead of separate properties, as a
              // delegate sees it in a list. The map therefore holds every role, with no filter by
              // required names.
              QVariantMap model;
              const auto roles = suggestions->roleNames();
              for (auto it = roles.begin(); it != roles.end(); ++it)
                  model.insert(QString::fromUtf8(it.value()),
                               suggestions->data(suggestions->index(0, 0), it.key()));
              return QVariantMap{{"composer", QVariant::fromValue(composer)},
                                 {"model", model},
                                 {"index", 0},
                                 {"width", 274}};
          },
          [](Stores&, QObject& view) {
              // The map is read as a copy, changed to a person with markup in the name and set
              // again as a whole. The row's height is the same 44 for people as for commands.
              QVariantMap model = view.property("model").toMap();
              model.insert("kind", int(ComposerViewModel::SuggestionKind::Member));
              model.insert("title", "Velnor <b>");
              view.setProperty("model", model);
              EXPECT_EQ(view.property("height").toReal(), 44);
          }}},
        {QStringLiteral("qml/composer/PendingAttachmentChip.qml"),
         {[](Stores& s) {
              return QVariantMap{{"composer", QVariant::fromValue(s.conversation.composer())},
                                 {"model", QVariantMap{{"id", "a1"},
                                                       {"name", "report <b>.pdf"},
                                                       {"symbol", "doc"},
                                                       {"isImage", false},
                                                       {"previewSource", QUrl()},
                                                       {"removeLabel", "Remove report <b>.pdf"}}},
                                 {"nameWidthLimit", 200}};
          },
          [](Stores&, QObject& view) {
              EXPECT_EQ(view.property("height").toReal(), 32);
              // No room for the name at all. The chip has to lay itself out with a zero limit and
              // not divide by it or go negative.
              view.setProperty("nameWidthLimit", 0);
          }}},
        {QStringLiteral("qml/composer/ComposerSkillChip.qml"),
         {[](Stores& s) {
              return QVariantMap{{"composer", QVariant::fromValue(s.conversation.composer())}};
          },
          [](Stores& s, QObject& view) {
              auto* composer = s.conversation.composer();
              EXPECT_FALSE(view.property("visible").toBool());
              composer->setDraft(QStringLiteral("@Velnor /recap"));
              composer->setCaretPosition(14);
              composer->commitSuggestion(0);
              // Compared with the view model, since it decides whether the committed suggestion is
              // a skill.
              EXPECT_EQ(view.property("visible").toBool(), composer->showsSkillChip());
              composer->removeSkill();
          }}},
        {QStringLiteral("qml/composer/ApprovalModeMenu.qml"),
         {[](Stores& s) {
              return QVariantMap{{"composer", QVariant::fromValue(s.conversation.composer())}};
          },
          [](Stores& s, QObject& view) {
              auto* composer = s.conversation.composer();
              EXPECT_FALSE(view.property("visible").toBool());
              ToolApprovalModeController approval;
              // The menu shows only while a controller is attached. It is a local here as well, so
              // the detach at the end is required and also takes the menu away again.
              composer->setApprovalMode(&approval);
              EXPECT_TRUE(view.property("visible").toBool());
              for (const auto& mode : approval.modes())
                  composer->chooseApprovalMode(mode);
              composer->setApprovalMode(nullptr);
          }}},
        {QStringLiteral("qml/conversation/AttachmentList.qml"),
         {[](Stores&) {
              WorkspaceAttachment image, file;
              image.url = "https://example.test/remote.png";  // never read: no preview
              image.name = "remote.png";
              file.url = "file:///tmp/report.pdf";
              file.name = "report <b>.pdf";
              // Two attachments without previews: an image at a remote address and a local file.
              // The second argument carries the known previews and is empty, so the image has no
              // local picture.
              return QVariantMap{{"attachments", attachmentMaps({image, file}, {})},
                                 {"width", 400}};
          },
          [](Stores&, QObject& view) {
              // An image without a preview must have an empty source. A remote address here would
              // make the view load something from the network because a message mentions it.
              EXPECT_EQ(
                  findItem(view, QStringLiteral("attachment-preview"))->property("source").toUrl(),
                  QUrl());
              // The image without a preview shows its file chip and is still told as an image;
              // a file is told by its name.
              std::vector<QString> heard;
              auto* list = qobject_cast<QQuickItem*>(&view);
              ASSERT_NE(list, nullptr);
              // Collects what a screen reader would be told, in the order of the entries. Items
              // that are no entries are skipped, and an entry without an accessible interface
              // would be missing from the list and fail the comparison.
              for (auto* entry : list->childItems())
                  if (entry->objectName() == QStringLiteral("attachment-entry"))
                      if (auto* accessible = QAccessible::queryAccessibleInterface(entry))
                          heard.push_back(accessible->text(QAccessible::Name));
              EXPECT_EQ(heard, (std::vector<QString>{QStringLiteral("Image attachment remote.png"),
                                                     QStringLiteral("report <b>.pdf")}));
              view.setProperty("attachments", QVariantList());
          }}},
        {QStringLiteral("qml/conversation/ShipItModalView.qml"),
         {[](Stores& s) {
              return QVariantMap{{"shipIt", QVariant::fromValue(s.conversation.shipIt())},
                                 {"width", 900},
                                 {"height", 700}};
          },
          [](Stores& s, QObject& view) {
              s.workspace->presentShipIt();
              EXPECT_TRUE(s.conversation.shipIt()->presented());
              expectText(view, "ship-it-title", QStringLiteral("Ship it?"));
              expectText(view, "ship-it-subtitle", s.conversation.shipIt()->subtitle());
              auto* confirm = view.findChild<QObject*>(QStringLiteral("ship-it-confirm"));
              ASSERT_NE(confirm, nullptr);
              // Presented without anything confirmed yet, the dialog keeps its main button
              // disabled. Dismissing it must clear the presented state in the view model.
              EXPECT_FALSE(confirm->property("enabled").toBool());
              s.conversation.shipIt()->dismiss();
              EXPECT_FALSE(s.conversation.shipIt()->presented());
          }}},
        {QStringLiteral("qml/conversation/StartTaskEditor.qml"),
         {[](Stores& s) {
              return QVariantMap{{"editor", QVariant::fromValue(s.conversation.taskEditor())},
                                 {"width", 600}};
          },
          [](Stores& s, QObject& view) {
              auto* editor = s.conversation.taskEditor();
              editor->open();
              editor->setTitle(QStringLiteral("Draft the <b>launch</b> note"));
              expectText(view, "task-counter", editor->counterText());
              // After the submit the editor is opened a second time, so it has to start again
              // cleanly. The title with a tab character covers a control character in a field of
              // one line.
              editor->submit();
              editor->open();
              editor->setTitle(QStringLiteral("tab\there"));
              editor->cancel();
          }}},
        {QStringLiteral("qml/composer/ComposerPalette.qml"), designRow({})},
        {QStringLiteral("qml/composer/SlashSquareIcon.qml"),
         designRow({{"width", 16}, {"height", 16}, {"color", "#737373"}})},
        {QStringLiteral("qml/composer/ComposerToolbarButton.qml"),
         {[](Stores&) {
              return QVariantMap{{"symbol", "at"}, {"label", "Mention someone"}};
          },
          [](Stores&, QObject& view) {
              view.setProperty("slashSquare", true);
              view.setProperty("enabled", false);
              view.setProperty("unavailableHelp", "Voice input: Not available yet.");
          }}},
        {QStringLiteral("qml/conversation/TruthStateBadge.qml"),
         designRow({{"word", "Out of date"}, {"tint", "#b88526"}})},
        {QStringLiteral("qml/conversation/TruthStateLoadingRow.qml"),
         designRow({{"row", truthStateLoadingMap("Agents")}})},
        {QStringLiteral("qml/conversation/TruthStateNotice.qml"),
         {[](Stores&) {
              // A failure notice with a retry, the form with the most parts: title, message, code
              // and button. The title is built from the subject that is passed in, and the message
              // keeps its markup as characters.
              return QVariantMap{
                  {"notice", truthStateNoticeMap(TruthStateNotice::failed(
                                 "The agent run", {"x", "It <b>failed</b>.", "F00D", true}, true))},
                  {"width", 480}};
          },
          [](Stores&, QObject& view) {
              expectText(view, "notice-title", QStringLiteral("The agent run couldn't load"));
              expectText(view, "notice-message", QStringLiteral("It <b>failed</b>."));
              auto* action = view.findChild<QObject*>(QStringLiteral("notice-action"));
              ASSERT_NE(action, nullptr);
              // Every kind, and no notice at all.
              for (const auto kind :
                   {TruthStateKind::unavailable, TruthStateKind::degraded, TruthStateKind::offline})
                  view.setProperty(
                      "notice", truthStateNoticeMap(TruthStateNotice{kind, "t", "m", std::nullopt,
                                                                     std::nullopt, false}));
              // An empty map stands for no notice. The bindings then read fields that are not
              // there, which must not give a warning.
              view.setProperty("notice", QVariantMap());
          }}},
        {QStringLiteral("qml/conversation/StructuredMarkdownBody.qml"),
         {[](Stores&) {
              return QVariantMap{
                  {"text", "# Plan\n## Risks\n- **Budget** <i>tight</i>\n1. Ship\nPlain"},
                  {"width", 520}};
          },
          [](Stores&, QObject& view) {
              // The blocks are made by a Repeater and so are looked for among the visual children.
              // The bullet line "**Budget** <i>tight</i>" must become a styled span for the bold
              // run and escaped text for the rest: the label shows rich text, and unescaped tags
              // from a message would be obeyed.
              auto* bullet = findItem(view, QStringLiteral("block-bullet"));
              ASSERT_NE(bullet, nullptr);
              // Markup a message carries shows as its characters; only the strong run is styled.
              EXPECT_EQ(bullet->property("text").toString(),
                        QStringLiteral("<span style=\"font-weight:600\">Budget</span> "
                                       "&lt;i&gt;tight&lt;/i&gt;"));
              // The text is emptied last, so the blocks are removed while the body is alive.
              view.setProperty("text", QString());
          }}},
        // The design system's components, each with the inputs that reach its branches.
        {QStringLiteral("qml/design/AmbientBackground.qml"), designRow({{"themeIndex", 1}})},
        {QStringLiteral("qml/design/ConnectPill.qml"), designRow({{"text", "Connect"}})},
        // The control kit, each in the state that reaches its branches.
        {QStringLiteral("qml/design/ButtonBase.qml"),
         designRow({{"text", "Open"}, {"unavailableReason", "Not yet"}})},
        {QStringLiteral("qml/design/PrimaryButton.qml"),
         designRow({{"text", "Create"}, {"symbol", "plus"}, {"busy", true}})},
        {QStringLiteral("qml/design/SecondaryButton.qml"),
         designRow({{"text", "Cancel"}, {"symbol", "xmark"}, {"enabled", false}})},
        {QStringLiteral("qml/design/IconButton.qml"),
         designRow({{"symbol", "arrow.down"}, {"accessibleName", "Jump"}, {"raised", true}})},
        {QStringLiteral("qml/design/PillButton.qml"),
         designRow({{"symbol", "link"},
                    {"text", "~/Drive"},
                    {"status", "Authorized"},
                    {"statusPositive", true},
                    {"trailingSymbol", "arrow.up.right"}})},
        {QStringLiteral("qml/design/HoverScaleButton.qml"),
         designRow({{"accessibleName", "Open"}})},
        {QStringLiteral("qml/design/ToggleSwitch.qml"),
         designRow({{"text", "Dark"}, {"checked", true}})},
        {QStringLiteral("qml/design/Checkbox.qml"),
         designRow({{"text", "Notify"}, {"checked", true}})},
        {QStringLiteral("qml/design/SegmentedControl.qml"),
         designRow({{"model", QStringList{"Light", "Dark", "System"}}, {"currentIndex", 1}})},
        {QStringLiteral("qml/design/InputField.qml"),
         designRow({{"text", "Team"}, {"prompt", "Name"}, {"symbol", "person"}})},
        {QStringLiteral("qml/design/SearchField.qml"),
         designRow({{"text", "plan"}, {"prompt", "Search"}})},
        {QStringLiteral("qml/design/MenuCard.qml"), designRow({{"accessibleName", "Account"}})},
        {QStringLiteral("qml/design/MenuRow.qml"),
         designRow({{"text", "Language"}, {"symbol", "globe"}, {"trailingValue", "English"}})},
        {QStringLiteral("qml/design/Badge.qml"),
         designRow({{"text", "Beta"}, {"accessibleName", "Beta"}})},
        {QStringLiteral("qml/design/Chip.qml"), designRow({{"text", "Recap"},
                                                           {"symbol", "sparkles"},
                                                           {"removable", true},
                                                           {"interactive", true}})},
        {QStringLiteral("qml/design/Card.qml"), designRow({{"width", 300}, {"height", 200}})},
        {QStringLiteral("qml/design/Panel.qml"), designRow({{"width", 300}, {"height", 200}})},
        {QStringLiteral("qml/design/DimmingLayer.qml"), designRow({{"shown", false}})},
        {QStringLiteral("qml/design/FileThumbnailTile.qml"),
         designRow(
             {{"symbol", "folder.fill"}, {"size", 38}, {"cornerRadius", 11}, {"glyphSize", 16}})},
        {QStringLiteral("qml/design/FocusRing.qml"), designRow({{"shown", true}})},
        {QStringLiteral("qml/design/CapsuleHitShape.qml"), designRow({})},
        {QStringLiteral("qml/design/RoundedRectHitShape.qml"), designRow({{"radius", 18}})},
        {QStringLiteral("qml/design/DesignGallery.qml"), designRow({})},
        {QStringLiteral("qml/design/FloatingPanel.qml"),
         designRow({{"width", 200}, {"height", 120}})},
        {QStringLiteral("qml/design/BlurredCopy.qml"),
         designRow({{"width", 200}, {"height", 120}, {"radius", 9}})},
        {QStringLiteral("qml/design/GlowAura.qml"), designRow({{"size", 40}})},
        {QStringLiteral("qml/design/Icon.qml"), designRow({{"name", "gearshape"}})},
        {QStringLiteral("qml/design/InitialsAvatar.qml"), designRow({{"name", "Design Team"}})},
        {QStringLiteral("qml/design/MemberAvatar.qml"),
         designRow({{"name", "Captain Tangent"}, {"isAgent", true}})},
        {QStringLiteral("qml/design/AgentOrb.qml"), designRow({{"style", "risk"}, {"size", 28}})},
        {QStringLiteral("qml/design/TekuAvatar.qml"), designRow({{"size", 28}})},
        {QStringLiteral("qml/design/GoogleDriveMark.qml"), designRow({{"size", 20}})},
        {QStringLiteral("qml/design/AgentProfileTarget.qml"),
         designRow({{"name", "Scout"}, {"isAgent", true}})},
        {QStringLiteral("qml/design/PixelSprite.qml"), designRow({{"seed", "abc"}})},
        {QStringLiteral("qml/design/PlainButton.qml"),
         designRow({{"symbol", "xmark"}, {"accessibleName", "Close"}})},
        {QStringLiteral("qml/design/RowButton.qml"),
         designRow({{"text", "Gmail"}, {"selected", true}, {"enabled", false}})},
        // Nothing is made until the popup opens; then the calls reach it with their arguments.
        {QStringLiteral("qml/design/PopupLoader.qml"),
         {[](Stores&) { return QVariantMap{}; },
          [](Stores&, QObject& view) {
              // The component for the popup is written here in a few lines of QML. It records what
              // is called on it, so the loader can be tested without a real popup, which would
              // need a window. Its parent is the view, which therefore deletes it.
              auto* popup = new QQmlComponent(qmlEngine(&view), &view);
              popup->setData(R"(import QtQml
                  QtObject {
                      property bool opened: false
                      property var at: []
                      function open() { opened = true }
                      function close() { opened = false }
                      function popup(x, y) { at = [x, y]; opened = true }
                  })",
                             QUrl());
              view.setProperty("popupComponent", QVariant::fromValue(popup));
              EXPECT_EQ(view.property("popupItem").value<QObject*>(), nullptr);
              // Closing before anything was opened must not create the popup just to close it; the
              // check after it looks for exactly that.
              QMetaObject::invokeMethod(&view, "close");
              EXPECT_EQ(view.property("popupItem").value<QObject*>(), nullptr);
              // Evaluated as an expression in the view's own context, so the call goes through the
              // loader's QML function with two arguments in the way a view would write it. The
              // popup has to receive them as 4 and 7.
              QQmlExpression(qmlContext(&view), &view, QStringLiteral("popup(4, 7)")).evaluate();
              auto* made = view.property("popupItem").value<QObject*>();
              ASSERT_NE(made, nullptr);
              EXPECT_TRUE(view.property("opened").toBool());
              EXPECT_EQ(made->property("at").toList(), (QVariantList{4, 7}));
              QMetaObject::invokeMethod(&view, "close");
              EXPECT_FALSE(view.property("opened").toBool());
              QMetaObject::invokeMethod(&view, "open");
              // Opening again must use the popup made the first time. A second object would lose
              // whatever state the popup keeps.
              EXPECT_EQ(view.property("popupItem").value<QObject*>(), made);
              EXPECT_TRUE(view.property("opened").toBool());
          }}},
        {QStringLiteral("qml/design/RemoteAvatar.qml"),
         designRow({{"address", "portrait:ada"}, {"size", 32}})},
        {QStringLiteral("qml/design/ShimmerLabel.qml"),
         designRow({{"text", "Working"}, {"seed", "Scout"}, {"active", true}})},
        {QStringLiteral("qml/design/SoftGlassCard.qml"),
         designRow({{"width", 120}, {"height", 60}})},
        {QStringLiteral("qml/design/SoftShadow.qml"),
         designRow({{"width", 120}, {"height", 40}, {"radius", 20}, {"blur", 14}})},
        {QStringLiteral("qml/design/Spinner.qml"), designRow({{"running", true}})},
        {QStringLiteral("qml/design/RoundedPreview.qml"),
         designRow({{"width", 40}, {"height", 40}, {"radius", 11}})},
        {QStringLiteral("qml/design/MonogramTile.qml"), designRow({})},
        {QStringLiteral("qml/design/VelnorLogoMark.qml"), designRow({})},
        {QStringLiteral("qml/design/RoundedBox.qml"),
         designRow({{"width", 38}, {"height", 38}, {"radius", 11}, {"color", "white"},
                    {"borderWidth", 1}, {"borderColor", "#17000000"}})},
        {QStringLiteral("qml/design/WindowDragHandler.qml"), designRow({})},
        {QStringLiteral("qml/design/WorkingRing.qml"), designRow({{"size", 30}})},
        {QStringLiteral("qml/design/ZaviAvatar.qml"), designRow({{"seed", "abc"}, {"size", 40}})},
    };
    // Returned by reference to the static table, so a row found in it stays valid for the rest of
    // the run.
    return table;
}

// Every view of the project loads with its view models, and is driven through their states,
// without a single QML warning or error, so a broken view can never land. A view without a row
// in the table fails: it would otherwise load with no inputs and prove nothing.
TEST(QmlLoad, EveryProjectQmlFileLoadsWithItsViewModelsWithoutWarnings) {
    // The files come from the resources and not from the table, so a new view is noticed without
    // being registered anywhere.
    const QStringList files = projectQmlFiles();
    // If the module were not linked in, the loop below would run over nothing and the test would
    // pass; this stops that.
    ASSERT_FALSE(files.isEmpty());
    // The other direction: a row left behind for a file that was renamed or removed is reported by
    // name.
    for (const auto& [file, fixture] : fixtures())
        EXPECT_TRUE(files.contains(file)) << "a fixture for a missing file: " << file.toStdString();

    for (const QString& file : files) {
        const auto row = fixtures().find(file);
        if (row == fixtures().end()) {
            // Adds a failure and continues, so one run names every view without a fixture and
            // still loads the rest.
            ADD_FAILURE() << file.toStdString() << " has no fixture in the QML load test's table";
            continue;
        }
        // Cleared for each file; otherwise one view's warnings would be counted against all that
        // follow it.
        gMessages.clear();
        auto previous = qInstallMessageHandler(captureMessages);
        {
            // The inner scope ends before the handler is put back, so warnings given while the
            // view, the engine and the stores are taken down count as well. The stores are
            // declared first and so outlive the engine and the view that point into them. Each
            // file starts with new ones.
            Stores stores;
            QQmlEngine engine;
            // Errors in bindings are announced through this signal. The same text may also reach
            // the message handler and then appear twice; only whether the list is empty matters.
            QObject::connect(&engine, &QQmlEngine::warnings, [](const QList<QQmlError>& errors) {
                for (const auto& e : errors)
                    gMessages << e.toString();
            });
            QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/") + file));
            // Loading from a qrc address completes at once, so the error state can be read right
            // after construction. Each error is added separately, which keeps file and position in
            // the report.
            if (component.isError()) {
                for (const auto& e : component.errors())
                    gMessages << e.toString();
            } else {
                // The properties are computed here, before the view exists, and required
                // properties must be part of this call: setting them later would be too late. The
                // pointer's scope ends before the component and the engine go.
                std::unique_ptr<QObject> view(
                    component.createWithInitialProperties(row->second.properties(stores)));
                // Creation can fail although compiling did not, for example for a missing required
                // property. An entry is added by hand so that such a view cannot pass with an
                // empty list.
                if (!view)
                    gMessages << QStringLiteral("could not instantiate");
                else
                    row->second.exercise(stores, *view);
            }
        }
        // Put back before the result is reported, so that the report and later tests write through
        // the usual handler.
        qInstallMessageHandler(previous);
        EXPECT_TRUE(gMessages.isEmpty()) << file.toStdString() << ":\n"
                                         << gMessages.join('\n').toStdString();
    }
}

// Admitted before the sign-in store is made, the window shows the progress page and its label;
// refused again, it is back on the version gate.
TEST(QmlLoad, AnAdmittedBuildWaitingForItsSignInStoreShowsTheProgressPage) {
    Stores stores;
    // A launch gate whose sign-in store does not exist yet. Admitted, it has no sign-in or
    // workspace to choose and must settle on the progress page.
    LaunchGateViewModel gate{stores.admission, nullptr};
    QQmlEngine engine;
    const QString file = QStringLiteral("qml/shell/MainWindow.qml");
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/") + file));
    ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
    QVariantMap properties = fixtures().at(file).properties(stores);
    // Replaces the gate of the shared map, so that the window follows this test's own gate. The
    // rest of the window's view models stay as they are in the table.
    properties.insert(QStringLiteral("launchGate"), QVariant::fromValue(&gate));
    // The window checks the version as it appears; the answer admits this build.
    stores.policies->set(Stores::policy("1.0.0"));
    // Creating the window starts the version check, so the answer has to be set before. The
    // check's being in progress right after shows that the window asked by itself.
    std::unique_ptr<QObject> window(component.createWithInitialProperties(properties));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(stores.admission->isFetching());
    EXPECT_NE(window->findChild<QObject*>("minimum-version-gate"), nullptr);

    stores.executor.runUntil([&] { return !stores.admission->isFetching(); });
    // The version gate's view has been replaced but is only marked for deletion. Without the flush
    // the check for its absence would still find it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(gate.screenName(), QStringLiteral("bootstrap"));
    EXPECT_EQ(window->findChild<QObject*>("minimum-version-gate"), nullptr);
    expectText(*window, "workspace-bootstrap-label",
               QStringLiteral("Checking this version of Velnor\u2026"));

    // A second answer with a higher revision, so that it takes the place of the one that admitted
    // the build. The progress label has to go with its page.
    stores.admit(Stores::policy("9.0.0", 2));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(window->findChild<QObject*>("minimum-version-gate"), nullptr);
    EXPECT_EQ(window->findChild<QObject*>("workspace-bootstrap-label"), nullptr);
}

// A drag on bare background moves the window on every screen it shows: the version gate, the
// sign-in gate, the invitation laid over it, the workspace and the settings page.
TEST(QmlLoad, DraggingTheBackgroundMovesTheWindowOnEveryScreen) {
    Stores stores;
    QQmlEngine engine;
    const QString file = QStringLiteral("qml/shell/MainWindow.qml");
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/") + file));
    ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
    QVariantMap properties = fixtures().at(file).properties(stores);
    // The shared map has no settings view model, and this test opens the settings page at the end.
    properties.insert(QStringLiteral("settings"), QVariant::fromValue(&stores.settings));
    // The version gate shows while the window checks; the answer admits this build.
    stores.policies->set(Stores::policy("1.0.0"));
    std::unique_ptr<QObject> root(component.createWithInitialProperties(properties));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_NE(window, nullptr);
    // Mouse events need a window that is really on screen; before it is exposed they could be lost
    // and each drag would look like a failure.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const auto settle = [&] {
        // Screens are replaced by loaders, so old ones are deleted first and pending events
        // handled after, which leaves one set of drag handlers to look at.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };
    // Whether a press at `from` dragged past the threshold starts moving the window.
    const auto dragMovesWindow = [&](QPoint from) {
        // Press, move and release are sent as separate events because the handler starts only
        // after the pointer has gone a certain distance. The result is read from the handler's
        // active flag and not from the window's position, as moving the window is the window
        // system's part.
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        bool moving = false;
        QPoint at = from;
        // Up to eight steps of 6 by 4 pixels, 48 by 32 in total, which is meant to exceed the drag
        // threshold. The loop ends as soon as a handler is active.
        for (int step = 0; step < 8 && !moving; ++step) {
            at += QPoint(6, 4);
            QTest::mouseMove(window, at);
            // Several screens may each have a background handler at the same time. One active
            // handler is enough.
            for (auto* handler : window->findChildren<QObject*>("window-background-drag"))
                moving = moving || handler->property("active").toBool();
        }
        // Released in any case, also after a drag that did not start, so that the next screen's
        // drag begins with no button held.
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        return moving;
    };
    // One point near the top left corner serves for all five screens, so it has to stay free of
    // controls on each of them.
    const QPoint bare(12, 12);
    const auto onScreen = [&](const char* name) {
        settle();
        return window->findChild<QObject*>(name) != nullptr;
    };

    ASSERT_TRUE(stores.admission->isFetching());
    ASSERT_TRUE(onScreen("minimum-version-gate"));
    EXPECT_TRUE(dragMovesWindow(bare)) << "version gate";
    // Pumping until signed out carries the window past two things at once: the answer to the
    // version check and the restoring of the session.
    stores.executor.runUntil(
        [&] { return stores.auth->phase().kind == AuthPhase::Kind::signedOut; });
    ASSERT_TRUE(onScreen("sign-in-gate"));
    EXPECT_TRUE(dragMovesWindow(bare)) << "sign-in gate";

    stores.invitationStore->submit("invite-code-1");
    ASSERT_TRUE(onScreen("invitation-acceptance"));
    EXPECT_TRUE(dragMovesWindow(bare)) << "invitation";
    stores.invitationStore->clear();
    // The overlay fades out before it is removed. The workspace is entered after that, so that the
    // next drag cannot land on the invitation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !onScreen("invitation-acceptance"); }));

    stores.auth->enterDemoWorkspace("Ada", "");
    stores.executor.runUntilIdle();
    ASSERT_TRUE(onScreen("workspace-canvas"));
    EXPECT_TRUE(dragMovesWindow(bare)) << "workspace";

    stores.openSettings("general");
    // The page may be loaded or animated in over several turns of the event loop, so its presence
    // is waited for and not just asked once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return onScreen("settings-page"); }));
    EXPECT_TRUE(dragMovesWindow(bare)) << "settings";
}

// Placed once, by its screen's visible area; while no placement can be made (no screen) the
// window keeps its size, and the next screen it is given places it. Later screens do not.
TEST(QmlLoad, TheWindowIsPlacedOnceByTheFirstScreenItFinds) {
    // Answers with what the test has written into it and counts how often it was asked. Both
    // fields are mutable because the interface's function is const. A default rectangle is empty
    // and stands for no placement being possible.
    struct ScriptedPlacing final : WindowPlacing {
        mutable QRectF answer;
        mutable int asked = 0;
        QRectF placement(const QRectF&) const override {
            ++asked;
            return answer;
        }
    } placing;
    Stores stores;
    // Built over the shared stores but with the scripted placing, and put into the map below in
    // place of the usual shell.
    ShellViewModel shell{stores.workspace, stores.prompts, stores.updates, placing};
    QQmlEngine engine;
    const QString file = QStringLiteral("qml/shell/MainWindow.qml");
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/") + file));
    ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
    QVariantMap properties = fixtures().at(file).properties(stores);
    properties.insert(QStringLiteral("shell"), QVariant::fromValue(&shell));
    std::unique_ptr<QObject> root(component.createWithInitialProperties(properties));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_NE(window, nullptr);
    // The window asks once while it is being created. The empty answer must leave it at its design
    // size and must not count as having been placed.
    EXPECT_EQ(placing.asked, 1);
    EXPECT_EQ(window->size(), QSize(1518, 1036));

    const auto screenArrives = [&] {
        // Emits the window's signal by hand with the screen it already has. That is enough for the
        // window to look for a placement, without a second monitor.
        QMetaObject::invokeMethod(window, "screenChanged", Q_ARG(QScreen*, window->screen()));
    };
    // The first usable answer. It must be applied exactly, position and size.
    placing.answer = QRectF(40, 30, 1107, 756);
    screenArrives();
    EXPECT_EQ(placing.asked, 2);
    EXPECT_EQ(window->geometry(), QRect(40, 30, 1107, 756));
    // A different answer that must have no effect: the count stays at 2, so the window does not
    // even ask, and the size stays as placed. Without that, a window moved to another monitor
    // would lose the size its user gave it.
    placing.answer = QRectF(0, 0, 938, 640);
    screenArrives();
    EXPECT_EQ(placing.asked, 2) << "placed once";
    EXPECT_EQ(window->size(), QSize(1107, 756));
}

// Back at the front after a long absence the admitted window stays as it is while the version is
// checked again (drafts and all); only an answer that refuses the build brings the version gate.
// A short absence checks nothing.
TEST(QmlLoad, AnAdmittedWindowStaysInPlaceWhileItsVersionIsCheckedAgain) {
    Stores stores;
    // The clock the launch gate measures absences with, advanced by the test. It is captured by
    // reference, so adding to this variable is enough to let time pass.
    std::chrono::steady_clock::time_point now{};
    stores.launchGate.setNow([&] { return now; });
    QQmlEngine engine;
    const QString file = QStringLiteral("qml/shell/MainWindow.qml");
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/") + file));
    ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
    stores.policies->set(Stores::policy("1.0.0"));
    std::unique_ptr<QObject> window(
        component.createWithInitialProperties(fixtures().at(file).properties(stores)));
    ASSERT_NE(window, nullptr);
    stores.executor.runUntil([&] { return !stores.admission->isFetching(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The name is remembered and not spelled out, because how far the sign-in store has come at
    // this point is not what the test is about. What matters is that it is no longer the version
    // gate.
    const QString admitted = stores.launchGate.screenName();
    ASSERT_NE(admitted, QStringLiteral("minimumVersion"));
    ASSERT_EQ(window->findChild<QObject*>("minimum-version-gate"), nullptr);
    // The object inside the window's screen loader. Comparing this pointer later tells a screen
    // that stayed from one that was made anew with the same contents, and a new one would have
    // lost its drafts.
    QObject* shown = window->findChild<QObject*>("screen")->property("item").value<QObject*>();
    ASSERT_NE(shown, nullptr);

    // The order is that of a real absence: inactive, time passing, active again. The gate takes
    // the time at both ends, so the clock has to move in between.
    const auto awayFor = [&](std::chrono::minutes minutes) {
        stores.launchGate.applicationInactive();
        now += minutes;
        stores.launchGate.applicationActive();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // Nine minutes is below the gate's limit, so nothing may be fetched.
    awayFor(std::chrono::minutes(9));
    EXPECT_FALSE(stores.admission->isFetching()) << "a short absence checks nothing";

    stores.policies->set(std::nullopt);  // the backend cannot be reached this time
    // Exactly the limit, which already counts as long enough. While the check runs, the screen
    // must be the very object from before.
    awayFor(LaunchGateViewModel::recheckAfterInactivity);
    ASSERT_TRUE(stores.admission->isFetching());
    EXPECT_EQ(window->findChild<QObject*>("minimum-version-gate"), nullptr);
    EXPECT_EQ(window->findChild<QObject*>("screen")->property("item").value<QObject*>(), shown)
        << "the same screen, not made anew";
    stores.executor.runUntil([&] { return !stores.admission->isFetching(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An unreachable backend says nothing about the build, so a window admitted earlier keeps its
    // screen. At the first start the same failure would leave the gate up.
    EXPECT_EQ(stores.launchGate.screenName(), admitted) << "a failed check keeps the window too";
    EXPECT_EQ(window->findChild<QObject*>("minimum-version-gate"), nullptr);

    stores.policies->set(Stores::policy("9.0.0", 2));
    // A refusal with a higher revision is the one answer that takes the admitted screen away.
    awayFor(std::chrono::minutes(30));
    stores.executor.runUntil([&] { return !stores.admission->isFetching(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(window->findChild<QObject*>("minimum-version-gate"), nullptr);
}

// The Workspace menu, opened from its key, holds the workspace's commands and the update check,
// in order, and nothing else: signing out is the account menu's. Each command shows its shortcut
// at the trailing edge of its row.
TEST(QmlLoad, TheWorkspaceMenuHoldsItsCommandsInOrder) {
    Stores stores;
    QQmlEngine engine;
    // The commands view is an item and needs a window for its menu to open in. This plain one
    // keeps everything else out of the tree that is searched below.
    QQuickWindow window;
    window.resize(600, 600);
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/qml/shell/WorkspaceCommands.qml")));
    ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
    std::unique_ptr<QObject> view(
        component.createWithInitialProperties({{"shell", QVariant::fromValue(&stores.shell)}}));
    auto* item = qobject_cast<QQuickItem*>(view.get());
    ASSERT_NE(item, nullptr);
    // Sets the visual parent alone. Ownership stays with the unique_ptr, which is declared after
    // the window and so deletes the item first.
    item->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The key is given to the shell directly, without an event filter or focus; the return value
    // tells that it was taken.
    ASSERT_TRUE(stores.shell.handleShortcut(Qt::Key_F10, Qt::NoModifier));
    QStringList titles;
    QStringList shortcuts;
    // The menu opens over some turns of the event loop. Both lists are rebuilt at each attempt, so
    // a half-built menu seen earlier leaves nothing behind.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        titles.clear();
        shortcuts.clear();
        // Goes through the visual tree level by level, starting from the window's content, because
        // the popup's rows are no QObject children of the commands item. Rows on one level are met
        // in their visual order, on which the comparison of the order rests.
        QList<QQuickItem*> pending{window.contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem* at = pending.takeFirst();
            // The row's class is private to Qt Quick Controls, so it is recognised by name. Rows
            // that are invisible or have no height belong to entries that are left out at the
            // moment.
            if (at->inherits("QQuickMenuItem") && at->isVisible() && at->height() > 0) {
                titles << at->property("text").toString();
                QString shown;
                for (auto* keys : at->findChildren<QQuickItem*>(QStringLiteral("shortcut")))
                    if (keys->isVisible() && keys->width() > 0 &&
                        keys->mapToItem(at, QPointF(keys->width(), 0)).x() <= at->width())
                        shown = keys->property("text").toString();
                // Appended for every row, with an empty text when there is no shortcut, so that
                // both lists stay the same length and can be read side by side. The update check
                // at the end is such a row.
                shortcuts << shown;
            }
            pending += at->childItems();
        }
        return !titles.isEmpty();
    }));
    EXPECT_EQ(titles, (QStringList{"New Channel", "Search", "Collapse Sidebar", "Channel", "Files",
                                   "Calendar", "Signals", "Check for Updates…"}));
    EXPECT_EQ(shortcuts, (QStringList{"Ctrl+N", "Ctrl+K", "Ctrl+B", "Ctrl+1", "Ctrl+2", "Ctrl+3",
                                      "Ctrl+4", ""}));
}

// Over the configuration-blocked screen, once the build is admitted: an invitation shows, and the
// Workspace menu and its shortcuts are there as on the workspace, acting on the launch's store.
TEST(QmlLoad, TheConfigurationBlockedScreenShowsInvitationsAndTheWorkspaceCommands) {
    Stores stores;
    // Uses the store built from a configuration error, so once the build is admitted this gate has
    // to choose the blocked screen.
    LaunchGateViewModel blockedGate{stores.admission, stores.blockedAuth};
    // The shell is fetched through a callback at the time of a key press. Here it returns the
    // shell of the same stores the window was given.
    WorkspaceKeyCommands keys([&]() -> ShellViewModel& { return stores.shell; });
    QCoreApplication::instance()->installEventFilter(&keys);
    // An ASSERT leaves the test early. The guard removes the filter on that way as well; otherwise
    // later tests would send their keys to an object that no longer exists. It is declared after
    // the filter and so runs before the filter is destroyed.
    struct Uninstall {
        WorkspaceKeyCommands& keys;
        ~Uninstall() { QCoreApplication::instance()->removeEventFilter(&keys); }
    } uninstall{keys};
    QQmlEngine engine;
    const QString file = QStringLiteral("qml/shell/MainWindow.qml");
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/") + file));
    ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
    QVariantMap properties = fixtures().at(file).properties(stores);
    properties.insert(QStringLiteral("launchGate"), QVariant::fromValue(&blockedGate));
    stores.policies->set(Stores::policy("1.0.0"));
    std::unique_ptr<QObject> root(component.createWithInitialProperties(properties));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_NE(window, nullptr);
    stores.executor.runUntil([&] { return !stores.admission->isFetching(); });
    ASSERT_EQ(blockedGate.screenName(), QStringLiteral("configurationBlocked"));
    // Key events go to the active window, so the test waits for activation before it sends any.
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The blocked view replaces the version gate through a loader, so its arrival is waited for
    // with deferred deletions flushed.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window->findChild<QObject*>("configuration-blocked") != nullptr;
    }));

    stores.invitationStore->submit("invite-code-1");
    // Existence is not enough here: the overlay is made and then shown, and it has to be really
    // visible over the blocked screen.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        auto* shown = window->findChild<QQuickItem*>("invitation-acceptance");
        return shown && shown->isVisible();
    })) << "the invitation is held back over the configuration-blocked screen";
    // Cleared and waited out before the keys are tried, so the invitation does not take them.
    stores.invitationStore->clear();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window->findChild<QObject*>("invitation-acceptance") == nullptr;
    }));

    // F10 opens the Workspace menu; Escape closes it.
    const auto menuUp = [&] {
        // The menu is looked up at each call, since it may not exist before it is first opened; a
        // missing one counts as closed.
        auto* menu = window->findChild<QObject*>("workspace-menu");
        return menu && menu->property("opened").toBool();
    };
    QTest::keyClick(window, Qt::Key_F10);
    EXPECT_TRUE(QTest::qWaitFor(menuUp)) << "F10 opens no menu on a gate screen";
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menuUp(); }));
    // The shortcuts act on the launch's store.
    const bool collapsed = stores.workspace->state().isSidebarCollapsed;
    // The starting point for the toggle below. Were the search already open, the first key press
    // would close it and both expectations would be the wrong way round.
    ASSERT_FALSE(stores.workspace->state().isSearchPresented);
    // The same shortcut opens the search and closes it again. The state is read from the workspace
    // store, which is what shows that the command reached the store of this launch.
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(stores.workspace->state().isSearchPresented);
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    EXPECT_FALSE(stores.workspace->state().isSearchPresented);
    QTest::keyClick(window, Qt::Key_B, Qt::ControlModifier);
    // Compared with the value before the key press, so the test does not depend on how the sidebar
    // starts.
    EXPECT_NE(stores.workspace->state().isSidebarCollapsed, collapsed);
    // The third of the numbered shortcuts, which the menu test above lists beside Calendar.
    QTest::keyClick(window, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(stores.workspace->state().selectedTab, WorkspaceTab::calendar);
    EXPECT_TRUE(window->findChild<QObject*>("configuration-blocked") != nullptr)
        << "a command took the screen away";
}

// The window opens centred on the visible area of its screen: a panel along the top and one
// along the left edge are left out, so the window sits in the middle of what is left.
TEST(QmlLoad, TheWindowOpensCentredOnItsScreensVisibleArea) {
    // The work area is a property of the X11 root window, so on other platforms there is nothing
    // to set and the test is skipped.
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "the desktop's panels are set on the X server";
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect whole = screen->geometry();
    // Moves the left edge in by 100 and the top edge by 64 and leaves the other two. For a screen
    // of 1920 by 1080 at the origin that is a visible area at (100, 64) of 1820 by 1016. The
    // different amounts would reveal an exchange of the two directions.
    const QRect visible = whole.adjusted(100, 64, 0, 0);
    // The desktop's work area, as a panel would set it, and taken away again afterwards.
    const auto workArea = [](const QStringList& arguments) {
        // Runs xprop on the root window and takes exit code 0 as success. QProcess::execute()
        // returns a negative value if the program cannot be started, so a missing tool makes the
        // test fail at its first use and not later.
        return QProcess::execute(QStringLiteral("xprop"),
                                 QStringList{QStringLiteral("-root")} + arguments) == 0;
    };
    // Four numbers as 32-bit cardinals in the order x, y, width, height, the form in which a
    // window manager publishes the area.
    ASSERT_TRUE(workArea({"-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA",
                          QStringLiteral("%1,%2,%3,%4")
                              .arg(visible.x())
                              .arg(visible.y())
                              .arg(visible.width())
                              .arg(visible.height())}));
    // Takes the panels away again however the test ends. It is made after the property has been
    // set, so it does not run when setting it failed.
    struct Restore {
        std::function<void()> run;
        ~Restore() { run(); }
    } restore{[&] {
        // After removing the property the guard waits until Qt reports the whole screen again, so
        // that a window placed by a later test does not still see the panels. The result is
        // ignored on purpose, as nothing can be done about it in a destructor.
        workArea({"-remove", "_NET_WORKAREA"});
        (void)QTest::qWaitFor([&] { return screen->availableGeometry() == whole; });
    }};
    // Qt learns of the change through an event. The window is placed while it is being created, so
    // the new area has to be known before that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->availableGeometry() == visible; }));

    Stores stores;
    QQmlEngine engine;
    const QString file = QStringLiteral("qml/shell/MainWindow.qml");
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/") + file));
    ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
    std::unique_ptr<QObject> window(
        component.createWithInitialProperties(fixtures().at(file).properties(stores)));
    ASSERT_NE(window, nullptr);
    // The expectation comes from the same rule the application uses, applied to the visible area.
    // The test thus checks which area is used; the rule's own numbers are tested where it lives.
    const auto rule =
        window_placement::initialFrame({double(visible.x()), double(visible.y()),
                                        double(visible.width()), double(visible.height())});
    // The rule computes in fractions and a window has whole pixels, hence a tolerance of one.
    EXPECT_NEAR(window->property("width").toDouble(), rule.width, 1);
    EXPECT_NEAR(window->property("height").toDouble(), rule.height, 1);
    EXPECT_NEAR(window->property("x").toDouble(), rule.x, 1);
    EXPECT_NEAR(window->property("y").toDouble(), rule.y, 1);
}

// The window's engine looks no URL up again under "+selector" folders: the application engine
// installs its file selector at its first load, which a removal made before that did not stop.
TEST(QmlLoad, TheWindowsEngineHasNoFileSelectorAtItsFirstLoad) {
    // Once without prepareWindow() and once with it, since compiling ahead must not bring the
    // selector back.
    for (const bool prepared : {false, true}) {
        WindowEngine engine;
        if (prepared)
            engine.prepareWindow();
        // A small document is enough: the application engine installs its selector at the first
        // load, whatever is loaded.
        engine.loadData("import QtQml\nQtObject {}");
        ASSERT_EQ(engine.rootObjects().size(), 1);
        // The selector works as a URL interceptor, so an empty list is the proof that it is gone.
        EXPECT_TRUE(engine.urlInterceptors().isEmpty()) << "prepared: " << prepared;
    }
}

// The QML documents an engine is asked to compile, by their path in the module; the engine's
// loader thread asks too.
class RequestedDocuments final : public QQmlAbstractUrlInterceptor {
  public:
    // Only watches: the address is returned unchanged, so loading goes on as without it. Other
    // types, such as module directories and scripts, are not recorded.
    QUrl intercept(const QUrl& url, DataType type) override {
        if (type == QmlFile) {
            // The lock is needed because the loader thread calls this while the test's thread asks
            // has().
            std::lock_guard lock(mutex_);
            // The path of "qrc:/qt/qml/Velnor/qml/shell/MainWindow.qml" is
            // "/qt/qml/Velnor/qml/shell/MainWindow.qml"; without the module's prefix it is the
            // same relative name that the tests and the fixture table use.
            files_.insert(url.path().remove(QStringLiteral("/qt/qml/Velnor/")));
        }
        return url;
    }
    // Tells whether the document was asked for, which happens when its compilation starts. It does
    // not say that it compiled.
    bool has(const QString& file) const {
        std::lock_guard lock(mutex_);
        return files_.contains(file);
    }

  private:
    mutable std::mutex mutex_;
    // A set, since one document may be asked for more than once. Read and written under the mutex
    // above.
    QSet<QString> files_;
};

// The window's engine compiles the window and every screen it can show before the window is
// made: the window at once, the screens in the background. Each screen's view is one the window
// loads, and every one compiles. An engine that goes while the screens still compile lets them
// finish first.
TEST(QmlLoad, TheWindowsEngineCompilesTheWindowAndEachScreenAheadOfTheWindow) {
    // The window's source is read as text, so the list of screens to expect comes from the window
    // itself and not from a second list kept here.
    QFile window(QStringLiteral(":/qt/qml/Velnor/qml/shell/MainWindow.qml"));
    ASSERT_TRUE(window.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(window.readAll());
    // Finds the addresses of QML files assigned to a source, as in source = "name.qml". A loader
    // written in another form would not be seen, and the count checked further down would then be
    // off.
    static const QRegularExpression source(QStringLiteral(R"re(source = "([^"]+\.qml)")re"));
    const QUrl windowUrl(QString::fromLatin1(WindowEngine::windowUrl()));
    QSet<QString> loaded;
    // The addresses in the window are relative to it. Resolved against the window's own URL they
    // become absolute and can be compared with those the engine prepares.
    for (auto match = source.globalMatch(text); match.hasNext();)
        loaded.insert(windowUrl.resolved(QUrl(match.next().captured(1))).toString());
    QSet<QString> prepared;
    for (const char* view : WindowEngine::screenViewUrls())
        prepared.insert(QString::fromLatin1(view));
    // Equality covers both mistakes: a screen the window loads that is not prepared, and a
    // prepared one the window no longer uses.
    EXPECT_EQ(prepared, loaded);
    // Guards the comparison above, which would hold trivially if the pattern had found nothing and
    // the engine prepared nothing.
    EXPECT_EQ(loaded.size(), 5);

    {
        // Made, prepared and destroyed at once, while the screens may still be compiling in the
        // background. Nothing is checked: the destructor must return without a crash or a hang.
        WindowEngine engine;
        engine.prepareWindow();
    }

    WindowEngine engine;
    RequestedDocuments requested;
    // Installed before the preparation starts, so no request can be missed.
    engine.addUrlInterceptor(&requested);
    engine.prepareWindow();
    // Asked right after the call returns, without waiting: the window's own document is compiled
    // at once. The screens follow in the background and are therefore not expected yet.
    EXPECT_TRUE(requested.has(QStringLiteral("qml/shell/MainWindow.qml")));
    for (const QString& view : prepared) {
        // Asking for a component of the same address joins the compilation under way or uses its
        // result, so this waits for each screen and reports its errors.
        QQmlComponent component(&engine, QUrl(view));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    }
    // Locals are destroyed in reverse order, so the interceptor would go before the engine. It is
    // taken out first so that the engine holds no pointer to it.
    engine.removeUrlInterceptor(&requested);
}

// The window's first frame waits for every view its scene compiles: the scene compiles what it
// shows, and a page, layer, sheet or menu the first time it is shown (search once the first
// frame is up).
TEST(QmlLoad, TheSceneCompilesAPageOrALayerWhenItIsFirstShown) {
    Stores stores;
    // A workspace past its onboarding: the gallery would be shown, and so compiled, at once.
    stores.workspace->completeOnboarding();
    QQmlEngine engine;
    RequestedDocuments requested;
    engine.addUrlInterceptor(&requested);
    const QString sceneFile = QStringLiteral("qml/shell/WorkspaceScene.qml");
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velnor/") + sceneFile));
    ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
    QVariantMap properties = fixtures().at(sceneFile).properties(stores);
    // Added so that the settings page can be opened at the end; the scene's entry in the table
    // comes without it.
    properties.insert(QStringLiteral("settings"), QVariant::fromValue(&stores.settings));
    std::unique_ptr<QObject> scene(component.createWithInitialProperties(properties));
    ASSERT_NE(scene, nullptr);
    // The view the scene does show. Finding it recorded proves that the interceptor works, without
    // which the long list of absences below would mean nothing.
    EXPECT_TRUE(requested.has(QStringLiteral("qml/conversation/ChannelConversationView.qml")));
    // Pages, overlays, sheets and menus that are not visible at the start. A view that is referred
    // to directly by its type, and not through a loader, is compiled together with the scene and
    // fails here. A new page that opens on demand belongs in this list.
    for (const char* hidden : {
             "qml/settings/SettingsView.qml",
             "qml/onboarding/OnboardingView.qml",
             "qml/people/InviteDimLayer.qml",
             "qml/passport/AgentProfileOverlay.qml",
             "qml/passport/AgentPassportView.qml",
             "qml/sidebar/NewChannelSheet.qml",
             "qml/shell/UpdateReadyCard.qml",
             "qml/people/PeopleAccessView.qml",
             "qml/calendar/CalendarTabView.qml",
             "qml/files/FilesTabView.qml",
             "qml/board/IssueBoardView.qml",
             "qml/signals/SignalsTabView.qml",
             "qml/directory/AgentDirectoryView.qml",
             "qml/directory/AgentMarketplaceView.qml",
             "qml/directory/AvatarGalleryView.qml",
             "qml/connectors/ConnectorsSubpage.qml",
             "qml/connectors/PluginsSkillsPage.qml",
             "qml/workspace_menu/AccountMenuCard.qml",
             "qml/workspace_menu/SecureWorkspaceSwitcherPopover.qml",
             "qml/conversation/StartTaskEditor.qml",
             "qml/conversation/ShipItModalView.qml",
             "qml/search/SearchOverlayView.qml",
         })
        EXPECT_FALSE(requested.has(QString::fromUtf8(hidden))) << hidden;

    // Two of the listed views are then opened, a tab and an overlay, and must be asked for within
    // the same call. They show that the views are held back and not simply missing.
    stores.workspace->selectTab(WorkspaceTab::calendar);
    EXPECT_TRUE(requested.has(QStringLiteral("qml/calendar/CalendarTabView.qml")));
    stores.openSettings("general");
    EXPECT_TRUE(requested.has(QStringLiteral("qml/settings/SettingsView.qml")));
}

}  // namespace
}  // namespace velnor
