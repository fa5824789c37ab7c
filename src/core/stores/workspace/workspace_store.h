#pragma once

// How a view model reaches the store:
//  - it observes the aspects it reads, through the view-model bridge: observe({aspect...}, fn),
//    where a conversation follows WorkspaceStoreAspect::messages(channelID) and so wakes only for
//    its own channel, and a list follows `channels` and re-reads by key;
//  - it reads state through the const accessors (state() and the named ones below), on the main
//    thread, never keeping references across a notification;
//  - it acts only through the store's commands (persist, showToast, reset, ...); nothing outside
//    the store sets a field or announces a change.

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/agents/chief_of_staff_identity.h"
#include "core/foundation/required.h"
#include "core/models/agent_run_activity.h"
#include "core/models/channel_identity_resolution.h"
#include "core/models/channel_membership_event.h"
#include "core/models/credit_account.h"
#include "core/models/environment_policy.h"
#include "core/models/hashing.h"
#include "core/models/message_mention.h"
#include "core/models/remote_user_state.h"
#include "core/models/workspace_attachment.h"
#include "core/models/workspace_event.h"
#include "core/navigation/secondary_navigation_router.h"
#include "core/navigation/workspace_rail_destination.h"
#include "core/persistence/workspace_state_repository.h"
#include "core/platform/concurrency/clock.h"
#include "core/platform/concurrency/main_executor.h"
#include "core/platform/concurrency/observable.h"
#include "core/platform/concurrency/task.h"
#include "core/platform/concurrency/thread_checker.h"
#include "core/platform/crypto/sha256.h"
#include "core/services/agents/agent_installation_resolution.h"
#include "core/services/auth/auth_session.h"
#include "core/services/channel_sync/agent_authorship.h"
#include "core/services/channel_sync/storage_snapshot_sync.h"
#include "core/services/release/capability_snapshot.h"
#include "core/services/release/feature_state.h"
#include "core/services/runtime/agent_conversation.h"
#include "core/services/runtime/agent_conversation_repository.h"
#include "core/services/runtime/agent_direct_message_service.h"
#include "core/services/runtime/agent_execution_validity_gate.h"
#include "core/services/usage/agent_usage_repository.h"
#include "core/services/usage/agent_usage_sync.h"
#include "core/services/user_state/account_profile_rules.h"
#include "core/stores/workspace/agent_reply_road.h"
#include "core/stores/workspace/agent_reply_services.h"
#include "core/stores/workspace/channel_message_projection.h"
#include "core/stores/workspace/channel_message_publishing.h"
#include "core/stores/workspace/channel_message_sync_session.h"
#include "core/stores/workspace/channel_push_queue.h"
#include "core/stores/workspace/channel_start_state.h"
#include "core/stores/workspace/local_workspace_tasks.h"
#include "core/stores/workspace/message_delivery.h"
#include "core/stores/workspace/record_message_lists.h"
#include "core/stores/workspace/workspace_canvas_store.h"
#include "core/stores/workspace/workspace_conversation_store.h"
#include "core/stores/workspace/workspace_date_provider.h"
#include "core/stores/workspace/workspace_people_store.h"
#include "core/stores/workspace/workspace_presentation_store.h"
#include "core/stores/workspace/workspace_search_store.h"
#include "core/stores/workspace/workspace_secondary_pane.h"
#include "core/stores/workspace/workspace_seed.h"
#include "core/stores/workspace/workspace_sidebar_store.h"
#include "core/stores/workspace/workspace_state_writer.h"
#include "core/stores/workspace/workspace_store_aspect.h"
#include "core/stores/workspace/workspace_store_background.h"
#include "core/stores/workspace/workspace_store_state.h"
#include "core/stores/workspace/workspace_task_creation.h"
#include "core/stores/workspace/workspace_tenant_work_fence.h"
#include "core/tenancy/invite_error.h"
#include "core/tenancy/team_access_records.h"

namespace velnor {

class AgentCompleting;
class AgentReplyProviding;
class ConnectorExecuting;

// The bulk install's relay and transport (workspace_agent_bulk_install.h); their headers clash
// with others the store's users include, so the store names them only.
struct InferenceRelayConfig;
class AgentBulkInstallTransport;
struct WorkspaceAgentBulkInstallOutcome;

struct OnboardingTemplate;
struct MaterializedTemplateWorkspace;
class InviteComposerStore;
class PeopleAccessStore;
class TeamAccessRepository;

// Where the store reports recoveries for diagnostics (the session ledger, when one runs).
class WorkspaceStoreDiagnostics {
  public:
    virtual ~WorkspaceStoreDiagnostics() = default;
    virtual void recordCacheRecovery(WorkspaceRecoveryCondition condition) = 0;

    // Records nothing.
    static WorkspaceStoreDiagnostics& none();
    // Records each condition in the session ledger of the process, when one is running.
    static WorkspaceStoreDiagnostics& sessionLedger();
};

// The store of one mounted workspace (or, in the persisted-workspace launch mode, of the process):
// its channels, messages, members, selection, settings and the record it keeps on the device.
class UserStateSyncing;
class UserStateSyncRun;
struct UserStateSyncConnection;
struct UserStateSave;
class UserStateEntrySource;
template <typename T>
class UnwrittenUserStateWrites;
struct UserStateMergeMarks;
struct UserStateMergeEntry;
enum class UserStateSaveOutcome;
enum class UserStateResumeKind;

// View models see it through the narrow interface of their concern (the sidebar, the window's
// presentation, the canvas, the conversation with its composer, replies and deliveries, the
// people, search), each a part of what is declared here.
class WorkspaceStore : public std::enable_shared_from_this<WorkspaceStore>,
                       public virtual WorkspaceSidebarStore,
                       public virtual WorkspacePresentationStore,
                       public virtual WorkspaceCanvasStore,
                       public virtual WorkspaceConversationStore,
                       public virtual WorkspacePeopleStore,
                       public virtual WorkspaceSearchStore {
  public:
    // How the store builds its agents' provider, from the mounted workspace and the signed-in
    // user's token provider (either may be none); a road with no model provider, or null, when
    // nothing is configured.
    using ReplyProviderFactory = std::function<std::shared_ptr<AgentReplyRoad>(
        const std::optional<TenantID<WorkspaceScope>>&,
        const std::shared_ptr<AccessTokenProviding>&)>;
    // A factory that always answers `road`, whatever the workspace and tokens.
    static ReplyProviderFactory fixedAgentProvider(std::shared_ptr<AgentReplyRoad> road);

    // What the application's every construction passes: how long a toast stays, how long a
    // canned reply waits.
    static constexpr std::chrono::milliseconds kToastDuration{2400};
    static constexpr std::chrono::milliseconds kStubReplyDelay{1100};

    struct Dependencies {
        std::shared_ptr<WorkspaceStateRepository> stateRepository;  // never null
        MainExecutor& executor;
        const WorkspaceDateProvider& dateProvider;
        EnvironmentPolicy environmentPolicy;
        // No defaults: every construction passes the surface it opens on and both durations.
        Required<WorkspaceSurface> initialSurface;
        Required<std::chrono::milliseconds> toastDuration;
        Required<std::chrono::milliseconds> stubReplyDelay;
        const Clock& clock = SystemClock::shared();  // stamps of changed sync keys
        WorkspaceStoreDiagnostics& diagnostics = WorkspaceStoreDiagnostics::none();
        // Where sent messages go; the local workspace keeps them on the device.
        std::shared_ptr<ChannelMessagePublishing> messagePublisher =
            ChannelMessagePublishing::localOnly();
        // How agents answer through a model provider, built anew by every runtime refresh;
        // without one, simulated replies where allowed.
        ReplyProviderFactory agentProviderFactory = fixedAgentProvider(AgentReplyRoad::none());
        // The workspace's coordinator, by its identifier: it answers what names no other agent.
        Uuid coordinatorID = ChiefOfStaffIdentity::stableID();
        // Motion effects stay off whatever the setting says: the process was launched with the
        // reference-scene argument, or renders captures.
        bool suppressesMotion = false;
        // The pauses before the second, third, ... publish attempt of a message.
        std::vector<std::chrono::milliseconds> deliveryRetryDelays{
            std::chrono::seconds(1), std::chrono::seconds(2), std::chrono::seconds(4),
            std::chrono::seconds(8)};
    };

    inline static const std::string kUnsavedToast = "Workspace changes aren't saved yet.";
    inline static const std::string kRecoveredToast = "Workspace recovered from a safe local copy.";
    inline static const std::string kResetToast = "Workspace reset";

    // Builds the store and restores its record before anyone can see it. Cannot fail: a record
    // that cannot be used leaves the constructed state and sets the recovery condition.
    static std::shared_ptr<WorkspaceStore> create(Dependencies dependencies);
    // A store over a user-defaults repository under `persistenceKey` (no legacy migration), with
    // the current environment policy and a stub reply delay of 1.1 s.
    static std::shared_ptr<WorkspaceStore> create(std::shared_ptr<UserDefaults> userDefaults,
                                                  std::string persistenceKey,
                                                  std::chrono::milliseconds toastDuration,
                                                  WorkspaceSurface initialSurface,
                                                  const WorkspaceDateProvider& dateProvider,
                                                  MainExecutor& executor);
    ~WorkspaceStore();
    WorkspaceStore(const WorkspaceStore&) = delete;
    WorkspaceStore& operator=(const WorkspaceStore&) = delete;

    // ---- observation -------------------------------------------------------------------------
    [[nodiscard]] ObservationToken observe(std::function<void(WorkspaceStoreAspect)> callback);
    [[nodiscard]] ObservationToken observe(std::initializer_list<WorkspaceStoreAspect> aspects,
                                           std::function<void()> callback);

    // ---- state (main thread) -----------------------------------------------------------------
    const WorkspaceStoreState& state() const;
    const std::vector<WorkspaceChannel>& channels() const { return state().channels; }
    // The messages of one channel, oldest first; empty for an unknown channel.
    const std::vector<WorkspaceMessage>& messages(const Uuid& channelID) const;
    MessageSearchIndex& messageSearchIndex() const;
    const std::vector<WorkspaceMember>& members() const { return state().members; }
    const std::optional<Uuid>& selectedChannelID() const { return state().selectedChannelID; }
    // Plain writes of the channels, the members and the selection: observers are told when the
    // value changes, and always after an in-place change. Nothing else follows (no save, no sync).
    void setChannels(std::vector<WorkspaceChannel> channels);
    void modifyChannels(const std::function<void(std::vector<WorkspaceChannel>&)>& change);
    void setMembers(std::vector<WorkspaceMember> members);
    void modifyMembers(const std::function<void(std::vector<WorkspaceMember>&)>& change);
    void setSelectedChannelID(std::optional<Uuid> channelID);
    void modifySelectedChannelID(const std::function<void(std::optional<Uuid>&)>& change);
    const WorkspaceChannel* selectedChannel() const;
    const std::optional<std::string>& toastMessage() const;
    const CapabilitySnapshot& capabilities() const;
    const FeatureState<AgentRuntimeStatus>& agentRuntimeState() const;
    const std::map<std::string, Timestamp, std::less<>>& syncKeyStamps() const;
    const EnvironmentPolicy& environmentPolicy() const { return environmentPolicy_; }
    bool allowsFixtureContent() const { return environmentPolicy_.allowsFixtureContent(); }

    // ---- toasts, availability and identity ---------------------------------------------------
    void showToast(std::string message, ToastTone tone = ToastTone::confirmation);
    // A toast of what went wrong: a failure symbol, and time enough to read it.
    void showFailureToast(std::string message) {
        showToast(std::move(message), ToastTone::failure);
    }
    ToastTone toastTone() const;
    FeatureAvailability availability(FeatureKey key) const;
    bool isAvailable(FeatureKey key) const;
    void setCapabilities(CapabilitySnapshot snapshot);
    // The user's memory preference, in effect only while the capability allows it.
    bool isMemoryActive() const;
    // The signed-in member, else the fixture user where fixtures are allowed, else "You".
    WorkspaceMember effectiveIdentity() const;
    void setSignedInMember(std::optional<WorkspaceMember> member, std::optional<std::string> email);
    // The e-mail given with the signed-in member, as given.
    const std::optional<std::string>& signedInEmail() const {
        VELNOR_ASSERT_ON_THREAD(thread_);
        return signedInEmail_;
    }
    Timestamp currentDate() const;
    static const WorkspaceMember& unidentifiedAuthor();

    // ---- content -----------------------------------------------------------------------------
    // Adds a message to its channel, in time order; false for an unknown channel. Does not save.
    bool insertMessage(WorkspaceMessage message);

    // ---- sending and replies (workspace_store_send.cpp, workspace_store_replies.cpp) ---------
    inline static const std::string kMessageSentToast = "Message sent";
    inline static const std::string kMessageNotSentToast =
        "Message not sent. Try again from the message.";
    // The answer's message before its first text: the conversation draws the agent waiting in
    // it, and the record leaves it out until text arrives.
    inline static constexpr std::string_view kReplyPlaceholderText = "\xE2\x80\xA6";
    inline static const std::string kSelectChannelToast = "Select a channel first";

    // Posts `text` (trimmed) with the pending attachments into the selected channel, saves it,
    // sends it on its way and schedules an agent's answer. None when the send was refused; a
    // refusal the user must know about is told by a toast.
    std::optional<WorkspaceMessage> sendMessage(std::string text,
                                                const std::vector<MessageMention>& mentions = {},
                                                std::optional<std::string> skillID = std::nullopt);
    // The delivery of a message this store sent; none for any other message.
    std::optional<MessageDelivery> delivery(const Uuid& messageID) const;
    // Sends a failed message again (a fresh round of attempts). Nothing for any other message.
    void retryMessageDelivery(const Uuid& messageID);
    // Hands a message to the server and returns at once. Unlike a send there is no delivery
    // state: a failure is neither retried nor reported, and the message stays on this device.
    void publishMessageToServer(const WorkspaceMessage& message, const Uuid& channelID);
    const std::optional<std::string>& pendingSkillID() const;

    bool isShipItPresented() const;
    void dismissShipIt();
    // A sent message reached the choice of an answering agent at least once.
    bool hasAttemptedAgentRun() const;
    // An answer is scheduled or streaming in the channel.
    bool isReplyPending(const Uuid& channelID) const;
    // Stops the answer being written in the selected channel.
    void stopAgentRun();
    const std::map<Uuid, AgentRunActivity>& activeAgentRuns() const;         // by run
    const std::map<Uuid, AgentRunActivity>& lastConcludedAgentRuns() const;  // by channel
    // The redacted diagnostic of the last failed run.
    const std::optional<std::string>& agentRunDiagnostic() const;

    // ---- agent run bookkeeping (workspace_store_run_bookkeeping.cpp) -------------------------
    // Opens a `running` record in the usage ledger (the channel, else the selected one, else
    // "workspace") and returns its id; an id no record carries while tenant work is inactive.
    Uuid beginAgentRun(const std::string& agentName, const std::optional<Uuid>& channelID);
    // Closes a run record: status, tokens (never negative), whole seconds since its start; then
    // stamps and pushes the user state. Unknown ids change nothing.
    void finishAgentRun(const Uuid& runID, AgentRunRecord::Status status, std::int64_t promptTokens,
                        std::int64_t completionTokens);
    // Stores complete records (one is stamped and pushed; several are stamped once).
    void recordAgentRun(AgentRunRecord record);
    void recordAgentRuns(const std::vector<AgentRunRecord>& records);
    void noteRunActivityOutput(const Uuid& runID, std::int64_t characterCount);
    void concludeRunActivity(const Uuid& runID, AgentRunActivity::Outcome outcome);
    // The latest-started running activity of a channel, of an agent member, or writing a message.
    std::optional<AgentRunActivity> activeRunInChannel(const std::optional<Uuid>& channelID) const;
    std::optional<AgentRunActivity> activeRunForAgent(const std::optional<Uuid>& agentID) const;
    std::optional<AgentRunActivity> activeRunForMessage(const Uuid& messageID) const;
    std::optional<AgentRunActivity> lastConcludedRun(const std::optional<Uuid>& channelID) const;
    // A run is active in the selected channel: stopAgentRun() has something to stop.
    bool canStopAgentRun() const;
    bool isWorking(const std::optional<Uuid>& memberID) const;
    // The message is still being written by an agent that is working.
    bool isAgentReplyInFlight(const WorkspaceMessage& message) const;
    std::optional<WorkspaceMember> workingAgent() const;
    const std::set<Uuid>& activeAgentReplyMessageIDs() const;

    // ---- agent runtime state and refresh (workspace_store_agent_runtime.cpp) -----------------
    // Why a feature is closed by the capability snapshot (denied: workspacePolicy); none: open.
    std::optional<AvailabilityReason> closedReason(FeatureKey feature) const;
    // closedReason, except where simulated output is allowed (every feature shows enabled).
    std::optional<AvailabilityReason> disabledReason(FeatureKey feature) const;
    // Builds the provider anew from `agentProviderFactory` for the team-access workspace and the
    // backend token provider, then re-derives the runtime state from it: a model provider, else
    // the simulated reply where allowed, else unavailable with the agent runtime feature's reason.
    // A reply already running keeps the provider it started with.
    void refreshAgentRuntimeState();
    // The road replies start on; replaced by every runtime refresh.
    const std::shared_ptr<AgentReplyRoad>& agentReplyProvider() const;
    const ReplyProviderFactory& agentProviderFactory() const;
    // Takes effect at the next runtime refresh.
    void setAgentProviderFactory(ReplyProviderFactory factory);
    const std::shared_ptr<AccessTokenProviding>& backendAccessTokenProvider() const;
    void setBackendAccessTokenProvider(std::shared_ptr<AccessTokenProviding> provider);
    // Whether the views should speak about the runtime: after a first attempted run, while it is
    // unavailable, degraded, denied or failed.
    bool shouldSurfaceAgentRuntimeState() const;
    bool canPresentShipIt() const;
    // The refresh by hand: the runtime state, then the user state, the selected channel, the
    // board when a board is selected, the author directory and the usage reconcile, each awaited
    // and each only while the mount it started for holds; a success stamps the time and shows
    // "Workspace refreshed". `done` runs once on the main thread: true when every step ran and
    // the toast was shown, false otherwise (at once when refused: a refresh runs, tenant work is
    // inactive or recovery is blocked).
    void refreshWorkspace(std::function<void(bool)> done = {});
    // Fetches the workspace's capability snapshot in the background and applies it while the same
    // tenant work holds; a failed fetch applies the fail-closed snapshot of that workspace, and no
    // workspace applies the fail-closed snapshot at once. Fetches run side by side: a later one
    // does not stop an earlier one.
    void refreshCapabilities(std::shared_ptr<CapabilityRepository> repository,
                             std::optional<TenantID<WorkspaceScope>> workspaceID);
    // Called once, and then forgotten, when the next tenant child task (a snapshot pull, an
    // invitation send or a capability fetch) has been registered; for tests that act while it
    // runs.
    void setTenantChildTaskRegistrationObserver(std::function<void()> observer);
    bool isRefreshing() const;
    const std::optional<Timestamp>& lastRefreshedAt() const;
    // ---- asking an agent again (workspace_store_retry.cpp) -----------------------------------
    // A model provider stands behind the reply road.
    bool hasAgentReplyProvider() const;
    // Asks `responder` once more to answer `messageID` of `channelID` through the model
    // provider, as a send would; false when nothing started (no provider, no such message,
    // tenant work ended).
    bool respondAgain(const Uuid& messageID, const WorkspaceMember& responder,
                      const Uuid& channelID);

    // ---- the agent reply road (workspace_store_replies.cpp) ----------------------------------
    // Answers `message` of `channelID` through `road`, as the first agent member the message
    // mentions, else `responder`; the answer is written under the agent the road settles on.
    // Nothing starts without current tenant work. The reply scheduling and the retry come here.
    void respondWithAgents(const std::shared_ptr<AgentReplyRoad>& road,
                           const WorkspaceMessage& message, const WorkspaceMember& responder,
                           const Uuid& channelID);
    // Streams a reply of `responder` into `channelID` through `provider`: the provider's own
    // reply (a model that could also run the orchestrator is not run through it here) answers the
    // channel's last message, the channel's earlier messages its history. No mention is looked up
    // and no other agent is chosen; nothing starts without current tenant work.
    void streamAgentReply(std::shared_ptr<AgentReplyProviding> provider,
                          const WorkspaceMember& responder, const Uuid& channelID);
    // Told on the main thread as each reply of the store begins to stream, with the member it is
    // written under and its channel; for tests that follow a reply's road.
    void setReplyStreamObserver(
        std::function<void(const WorkspaceMember& responder, const Uuid& channelID)> observer);
    // The same road with every ingredient given: `responder` answers (no mention is looked up),
    // the channel's context leaves out the message `excluding` names (none: nothing), and the run
    // holds while `validityGate` does (none: the current tenant work's, captured now; nothing
    // starts without one).
    void respondWithAgents(const std::string& userText, const std::optional<Uuid>& excluding,
                           const Uuid& channelID, const WorkspaceMember& responder,
                           std::shared_ptr<AgentCompleting> provider,
                           AgentReplyServices::Confirm confirm,
                           std::shared_ptr<ConnectorExecuting> connector,
                           std::optional<AgentExecutionValidityGate> validityGate);
    // Answers `message` with the skill `skillID` as the agent `responder` resolves to; when the
    // skill cannot run (a plain reply provider, an unknown skill) the message is answered through
    // the agent road instead. `onOutcome` hears the pass's outcome on the main thread once its
    // reply has ended, answered or stopped after the pass stored it, while the tenant work it
    // began under is current; the reply scheduling gives none.
    void respondWithSkill(const std::string& skillID, const WorkspaceMessage& message,
                          const Uuid& channelID, const WorkspaceMember& responder,
                          std::function<void(const SkillRunOutcome&)> onOutcome = {});

    // ---- what the composer asks of the workspace (workspace_store_composer.cpp) --------------
    void presentShipIt();
    // Arms (or, with none, clears) the skill the next message runs; the composer shows it.
    void setPendingSkillID(std::optional<std::string> skillID);
    // Adds files the user picked to the next message, after any already pending; false, with
    // nothing added, when a message could not carry them all.
    bool addAttachments(std::vector<WorkspaceAttachment> attachments);

    // ---- signed-in identity and account profile (workspace_store_identity.cpp) ---------------
    // A member identifier derived from a text key: the same key, the same identifier.
    static Uuid stableMemberID(std::string_view key);
    // The person whose identifier derives from the user's ID, carrying the identity's avatar;
    // else a new member for the identity.
    static WorkspaceMember memberMatching(const SignedInIdentity& identity,
                                          const std::vector<WorkspaceMember>& members);
    void signIn(const SignedInIdentity& identity);
    void signOutIdentity();
    const std::optional<std::string>& signedInAuthUserID() const;
    const std::optional<WorkspaceMember>& signedInMember() const;
    // Whether the current identity may see the channel.
    bool canView(const WorkspaceChannel& channel) const;
    // Whether the Unread filter lists the channel (search aside); the inbox badge counts these.
    bool isListedUnread(const WorkspaceChannel& channel) const;
    // The channels the sidebar lists, where they stand in the store, in list order (under the
    // Recent filter the latest activity first).
    std::vector<const WorkspaceChannel*> listedChannels(bool searched) const;
    // The listed channels with pinned roots first and each root's children right after it, each
    // copied once.
    std::vector<WorkspaceChannel> channelTree(
        const std::vector<const WorkspaceChannel*>& visible) const;
    std::string resolvedAccountUsername() const;
    // Trims and validates both; stores, stamps, confirms and pushes only a valid pair.
    std::optional<AccountProfileValidationError> saveAccountProfile(std::string_view username,
                                                                    std::string_view displayName);
    void savePersonalization(std::string nickname, std::string instructions);

    // ---- settings and indicators (workspace_store_settings.cpp) -----------------------------
    // The number of background themes of the design system.
    static constexpr std::int64_t kBackgroundThemeCount = 24;
    void setMemoryEnabled(bool enabled);
    FeatureState<bool> memoryState() const;
    std::optional<std::int64_t> inboxUnreadCount() const;
    void setMotionEffectsEnabled(bool enabled);
    void setMotionEasing(MotionEasing easing);
    bool motionEffectsActive() const;
    void setBackgroundSwatch(std::int64_t index);
    void setSidebarCollapsed(bool collapsed);
    void toggleSidebar();
    // An agent is at work in this channel (observe agentRuns(channel.id) and members).
    bool channelHasWorkingAgent(const WorkspaceChannel& channel) const;
    std::optional<Uuid> directMessageAgentSubject(const WorkspaceChannel& channel) const;
    // The agent member that answers a direct conversation with an installed agent: the member
    // whose first-party agent is the installation's, once the installation resolves.
    std::optional<WorkspaceMember> directMessageResponder(const WorkspaceChannel& channel) const;
    // ---- channel visibility and the sidebar tree ---------------------------------------------
    // The channels the sidebar lists under the active space, the filter and the search text.
    std::vector<WorkspaceChannel> visibleChannels() const;
    // visibleChannels() with pinned roots first and each root's children right after it.
    std::vector<WorkspaceChannel> sidebarChannelTree() const;
    // The same tree as if the search text were empty: the sidebar narrows this one itself, in its
    // order, so a matching sub-channel keeps its place after its parent's.
    std::vector<WorkspaceChannel> unsearchedSidebarChannelTree() const;
    std::vector<WorkspaceChannel> archivedChannels() const;
    bool hasSubchannels(const Uuid& channelID) const;
    bool isArchived(const Uuid& channelID) const;
    bool isPinned(const Uuid& channelID) const;
    std::optional<Uuid> homeChannelID(const Uuid& spaceID) const;
    Timestamp latestActivity(const WorkspaceChannel& channel) const;
    // Moves an archived selection home when leaving the archived filter, stamps and pushes.
    void setSidebarFilter(SidebarFilter filter);
    void setSearchText(std::string text);
    ChannelIdentity channelIdentity(const WorkspaceChannel& channel) const;
    std::optional<WorkspaceMember> identityMember(const ChannelIdentity& identity) const;

    // ---- selected-channel projections --------------------------------------------------------
    bool isNewMessageActive() const;
    std::string headerTitle() const;
    std::vector<WorkspaceMember> activeHeaderMembers() const;
    // The header's participant count: the header members' number, or 2 where fixture content is
    // allowed and there is none; none otherwise.
    std::optional<std::int64_t> newMessageParticipantCount() const;
    std::vector<WorkspaceMember> selectedChannelMembers() const;
    std::vector<WorkspaceMessage> selectedMessages() const;
    std::string selectedChannelShareSummary() const;
    std::vector<WorkspaceAttachment> workspaceAttachments() const;

    // ---- channel operations ------------------------------------------------------------------
    inline static constexpr std::size_t kChannelNameLimit = 80;  // characters, as the server takes
    void openChannel(const Uuid& channelID);
    void showNewMessage();
    // Opens or closes the new-channel sheet.
    void setNewChannelPresented(bool presented);
    void archiveChannel(const Uuid& channelID);
    void unarchiveChannel(const Uuid& channelID);
    void togglePin(const Uuid& channelID);
    void markSelectedChannelRead();
    void mergeRemoteMessages(std::vector<WorkspaceMessage> incoming, const Uuid& channelID);
    void setChannelIdentity(WorkspaceChannel::IdentityRecord record, const Uuid& channelID);
    std::optional<WorkspaceMessage> recordChannelMembershipEvent(
        ChannelMembershipEvent::Action action, const WorkspaceMember& actor,
        const std::vector<WorkspaceMember>& agents, const Uuid& channelID,
        std::optional<Timestamp> timestamp = std::nullopt);
    void addMembers(const std::vector<WorkspaceMember>& members);
    // Creates, stores and selects a channel; the name is trimmed and cut to kChannelNameLimit.
    WorkspaceChannel addChannel(std::string_view name, std::optional<Uuid> parentID = std::nullopt);

    // ---- global search (workspace_store_search.cpp) ----------------------------------------
    void setGlobalSearchText(std::string text);
    void presentSearch();
    // Closes the search overlay, then empties its query.
    void dismissSearch();
    // ---- shell presentation (workspace_store_shell_presentation.cpp) -------------------------
    void setOnboardingPresented(bool presented);

    // ---- spaces ------------------------------------------------------------------------------
    const Uuid& activeSpaceID() const { return state().activeSpaceID; }
    const std::vector<WorkspaceSpace>& workspaceSpaces() const { return state().workspaceSpaces; }
    // Plain writes: observers are told when the value changes, and nothing else follows (the
    // selection stays, no sync key is stamped); switchToSpace does both.
    void setActiveSpaceID(Uuid spaceID);
    void setWorkspaceSpaces(std::vector<WorkspaceSpace> spaces);
    WorkspaceSpace activeSpace() const;
    std::vector<WorkspaceSpace> orderedSpaces() const;
    std::string uniqueSpaceName(std::string_view proposed) const;
    WorkspaceSpace createSpace(std::string_view name);
    void switchToSpace(const Uuid& spaceID, bool announce);
    void installSpace(WorkspaceSpace space, std::vector<WorkspaceChannel> channels,
                      const std::map<Uuid, std::vector<WorkspaceMessage>>& messages);
    void completeOnboarding();

    // ---- templates (workspace_store_templates.cpp) -------------------------------------------
    // Makes a new space from the template: its channels (without the scripted messages), its
    // cast as members, its default channel selected; ends onboarding and confirms with a toast.
    WorkspaceSpace adoptTemplate(const OnboardingTemplate& templ);
    // Adds every author of the materialised messages who is not yet a member, in one change.
    void adoptCast(const MaterializedTemplateWorkspace& workspace);

    // ---- persistence -------------------------------------------------------------------------
    // Validates and encodes the whole record on the main thread and hands it to the writer.
    WorkspacePersistResult persist();
    // persist(), unless the store restored a record, has saved nothing since, and would write
    // that record unchanged: a launch that only looked leaves the saved file as it found it.
    WorkspacePersistResult persistIfChanged();
    // persist(), then the user-state queue bookkeeping after a success.
    WorkspacePersistResult retryPersistence();
    // persist(), then waits for the writer and handles its reports here, so the answer is the
    // write's own: success means the record is on the device. For the rare operations that must
    // undo a change the device did not take; it blocks the main thread for the write.
    WorkspacePersistResult persistAndAwaitWrite();
    // Waits until every accepted record is written (sign-out, workspace switch, quit). The
    // outcomes reach the store through the executor, like any other.
    void flushPersistence();
    // The record is about to be deleted with its workspace: a save still waiting is replaced by
    // a removal, and nothing is handed to the writer afterwards. Does not wait for the disk.
    void discardPendingPersistence();
    // The generation of the newest record known to be on the device (0: none yet).
    std::uint64_t durableGeneration() const;
    bool isRecoveryBlocked() const;
    void setBlockingRecoveryCondition(WorkspaceRecoveryCondition condition);
    void setRecoveryBlockHandler(std::function<void(WorkspaceRecoveryCondition)> handler);
    // Back to the fixture workspace and no stored record; only where fixtures are allowed.
    void reset();

    // ---- user-state push ---------------------------------------------------------------------
    void touchSyncKey(std::string key);
    void pushUserStateToSync();
    // Installed by the user-state sync: receives each push request the store lets through.
    void setUserStatePushHandler(std::function<void()> handler);
    void setApplyingRemoteState(bool applying);

    // ---- user-state projection and apply (workspace_store_user_state_apply.cpp) --------------
    // The synced settings with the time each last changed on this device (unstamped keys: the
    // distant past). Reads only.
    RemoteUserState currentRemoteUserState() const;
    // The user's channels (all but the demo ones) in the store's order, shared with every entry
    // and save made since they last changed.
    SharedVector<WorkspaceChannel> customChannelList() const;
    // Takes a merged record into the store, keeping the store a record it can save. Persists
    // unless the caller defers it.
    void applyRemoteUserState(const RemoteUserState& state);
    RemoteUserState sanitizingCalendarEvents(RemoteUserState state) const;
    std::vector<WorkspaceEvent> sanitizedCustomCalendarEvents(
        const std::vector<WorkspaceEvent>& events) const;

    // ---- user-state sync (workspace_store_user_state_sync.cpp) -------------------------------
    inline static const std::string kUnsyncedUserStateToast =
        "Changes are saved on this device but haven't synced yet.";
    // Opens a connection with the repository for the user and schedules its first pull.
    void startUserStateSync(std::shared_ptr<UserStateSyncing> repository, std::string userID);
    // Pulls after this store's running push; `done` runs on the main thread once it has ended
    // (at once when no pull can start).
    void pullUserStateFromSync(std::function<void()> done = {});
    // Lifts the conflict block and resumes.
    void retryUserStateSync();
    void resumeUserStateSyncForCurrentConnection();
    bool isCurrentUserStateConnection(std::uint64_t epoch) const;
    bool isUserStateConnectionWriteReady() const;
    std::optional<std::int64_t> observedUserStateRevision() const;
    bool isUserStateDrainBlockedByConflict() const;
    // A pull or a drain run of the connection is under way.
    bool isUserStateSyncRunning() const;

    // ---- tenant work -------------------------------------------------------------------------
    bool isTenantWorkActive() const;
    std::optional<AgentExecutionValidityGate> captureAgentExecutionValidityGate() const;
    std::uint64_t tenantWorkEpoch() const;
    // Ends all tenant work, once and for good: the fence first, then the ordered tear-down.
    void tearDownTenantWork();
    void stopChannelSync();
    void stopBoardSync();
    void stopUserStateSync();
    void stopAgentUsageSync();
    struct SyncEpochs {
        std::uint64_t channel = 0;
        std::uint64_t board = 0;
        std::uint64_t userStateConnection = 0;
        std::uint64_t agentUsage = 0;
        bool operator==(const SyncEpochs&) const = default;
    };
    const SyncEpochs& syncEpochs() const;
    // Placeholders of streaming agent replies, removed at tear-down.
    void markAgentReplyInFlight(const Uuid& messageID);

    // ---- usage (workspace_store_usage.cpp) ----------------------------------------------------
    const AgentUsageLedger& agentUsageLedger() const { return state().agentUsageLedger; }
    void setAgentUsageLedger(AgentUsageLedger ledger);
    double purchasedCredits() const { return state().purchasedCredits; }
    void setPurchasedCredits(double credits);
    // True while a usage repository and workspace are attached: the backend keeps the ledger.
    bool usesServerUsageLedger() const;
    const std::optional<RemoteCreditBalance>& remoteCreditBalance() const;
    void setRemoteCreditBalance(std::optional<RemoteCreditBalance> balance);
    const std::optional<AgentUsageReconciliation>& agentUsagePendingOverlay() const;
    void setAgentUsagePendingOverlay(std::optional<AgentUsageReconciliation> overlay);
    AgentUsageCache& agentUsageCache();
    AgentUsageRequestCoordinator& agentUsageRequestCoordinator();
    // Attaches an available repository and reconciles in the background while tenant work
    // holds; an unavailable repository is not attached.
    void startAgentUsageSync(std::shared_ptr<AgentUsageRepositing> repository,
                             std::string workspaceID);
    // From a worker: sends pending runs and refreshes the credit balance; nothing without a
    // repository.
    void reconcileAgentUsage(std::stop_token stop);
    // The same from the main thread, on a worker of the store; `done` runs on the main thread
    // once it has ended (at once without a repository: there is no server to reconcile with).
    void reconcileAgentUsage(std::function<void()> done);
    CreditAccount creditAccount() const;
    // 64-bit FNV-1a of the text's UTF-8 bytes.
    static std::uint64_t stableSeed(std::string_view text);

    // ---- local board tasks (workspace_store_local_tasks.cpp) ---------------------------------
    // A board holds at most this many tasks.
    static constexpr std::size_t kMaximumBoardTasks = 10'000;
    // A hook run once, before the next task insert; it calls `done` when it has finished.
    void setWorkspaceTaskBeforeInsertObserver(
        std::function<void(std::function<void()> done)> observer);
    // Takes the hook (so it runs at most once), runs it, then `done`.
    void runWorkspaceTaskBeforeInsertObserver(std::function<void()> done);
    // Inserts one task into a column of the local board and saves it; the same attempt again is
    // answered from a ledger kept per tenant and key. Refusals change nothing.
    LocalWorkspaceTaskCommit commitLocalWorkspaceTask(
        const WorkspaceTaskCreateAttempt& attempt, const SecondaryNavigationTenant& tenant,
        const AgentExecutionValidityGate& tenantValidity,
        const WorkspaceTaskAvailabilityCheck& verifiedAvailability = {});
    // Sends the board to the board synchronisation on a worker; `completion` runs on the main
    // thread, unless the store is gone.
    void pushLocalWorkspaceTaskBoard(const SecondaryNavigationTenant& tenant,
                                     const AgentExecutionValidityGate& tenantValidity,
                                     std::function<void(LocalWorkspaceTaskPush)> completion);

    // ---- the workspace calendar (workspace_store_calendar.cpp) ---------------------------------
    std::vector<WorkspaceEvent> events(Timestamp day) const;
    std::vector<WorkspaceEvent> upcomingEvents(std::size_t limit) const;
    std::vector<WorkspaceMember> attendees(const WorkspaceEvent& event) const;
    // Adds a custom event attended by the signed-in person, says so in a toast, and sends it
    // with the user state ("customCalendarEvents").
    void addCalendarEvent(std::string_view title, Timestamp start, Timestamp end,
                          WorkspaceEvent::Tint tint);

    // ---- creating board tasks (workspace_store_board_tasks.cpp) --------------------------------
    // The service of the mounted tenant, or one that denies every create.
    std::shared_ptr<WorkspaceTaskCreating> makeWorkspaceTaskService();
    // The first column of the active space's board channel.
    std::optional<WorkspaceTaskTarget> defaultWorkspaceTaskTarget() const;
    FeatureAvailability workspaceTaskCreationAvailability() const;
    // The board-task verdict of the capability snapshot for `tenant`; a snapshot never verified
    // for that workspace reads as not launched, never as available.
    FeatureAvailability verifiedWorkspaceTaskAvailability(
        const SecondaryNavigationTenant& tenant) const;

    // ---- conversations the server opened (workspace_store_agent_conversations.cpp) -----------
    enum class AgentConversationAdoption {
        updated,         // the channel exists (inserted or updated) and is saved
        rowUnavailable,  // unusable name, a seeded channel holds the ID, or saving failed
        discarded,       // for no live mounted tenant of this store
    };
    static constexpr std::size_t kAgentConversationNameLimit = 512;  // characters
    AgentConversationAdoption upsertServerConfirmedAgentConversationChannel(
        const OpenedAgentConversation& conversation, Timestamp verifiedAt);

    // ---- direct conversations with agents (workspace_store_agent_conversation_runtime.cpp) ------
    // Builds the runtime of the mounted `tenant` over every installation `reader` lists (page by
    // page) and a service over `repository`; `done` runs on the main thread once the start has
    // finished or been dropped. A start refused at once leaves an earlier runtime in place.
    void startAgentConversationRuntime(std::shared_ptr<AgentInstallationDirectoryReading> reader,
                                       std::shared_ptr<AgentConversationRepositing> repository,
                                       const SecondaryNavigationTenant& tenant,
                                       std::function<void()> done = {});
    void stopAgentConversationRuntime();
    // Opens the conversation and brings it on screen: adopted, selected, focus left for the
    // composer. Nothing when the tenant changed while the service worked.
    void openOrCreateAgentConversation(
        const AgentInstallationID& agentID,
        const std::shared_ptr<AgentDirectMessageService>& service,
        std::function<void(std::optional<AgentDirectMessageOutcome>)> done);
    // The composer takes focus once, and only while the channel is still the selected one.
    std::optional<AgentComposerFocusRequest> takeAgentComposerFocusRequest(
        AgentDirectMessageService& service);
    void stopAgentConversations(AgentDirectMessageService& service);
    const std::optional<AgentInstallationSnapshot>& agentInstallationSnapshot() const;
    // Takes a snapshot read elsewhere (the development launch's fixture tenant), for the mounted
    // tenant only: a snapshot of another tenant is refused. Announces `agentConversations`.
    bool adoptAgentInstallationSnapshot(AgentInstallationSnapshot snapshot);
    // Whether a read of the installations runs, or the last one failed; the snapshot stays
    // what it was meanwhile. Changes announce `agentConversations`.
    enum class AgentInstallationRead { idle, reading, failed };
    AgentInstallationRead agentInstallationRead() const;
    // The name of an agent whose passport the agent directory opens when it next comes into
    // view; only launch handling sets it, the directory takes it.
    const std::optional<std::string>& directoryPassportAgentName() const;
    void setDirectoryPassportAgentName(std::optional<std::string> name);
    // Reads the mounted workspace's installations again (every page, through the channel-message
    // session's repository) and, while a direct-message service runs, builds the seam anew over
    // it; a failed read keeps what was.
    void refreshAgentInstallationRuntimeSnapshot(std::function<void()> done = {});
    // Installs every published agent into the workspace, then refreshes the snapshot. The relay
    // configuration comes from `relayConfig` for the workspace and the store's backend token
    // provider (none: not configured); the request goes through `transport`, none: the
    // platform's HTTP client.
    using AgentBulkInstallRelayResolver = std::function<std::optional<InferenceRelayConfig>(
        const TenantID<WorkspaceScope>&, const std::shared_ptr<AccessTokenProviding>&)>;
    void installAllPublishedAgents(AgentBulkInstallRelayResolver relayConfig,
                                   std::shared_ptr<AgentBulkInstallTransport> transport,
                                   std::function<Uuid()> requestIDProvider,
                                   std::function<void(WorkspaceAgentBulkInstallOutcome)> done);
    const std::shared_ptr<AgentDirectMessageService>& agentDirectMessageService() const;
    const std::optional<AgentConversationSeam>& agentConversationSeam() const;

    // ---- tabs and full pages (workspace_store_tabs.cpp) ---------------------------------------
    // The rail's highlighted destination and those marked open, derived on every read.
    WorkspaceRailSelection railSelection() const;
    // Back to the workspace surface on `tab`, the secondary pane and the full pages closed (search
    // and templates stay).
    void selectTab(WorkspaceTab tab);
    // The agent directory as the one full page, with the coordinator's address seeded.
    void showAgentDirectory();
    void showAvatarGallery();
    // The people page on the workspace surface, the other full pages closed.
    void showPeople();

    // ---- agent e-mail identities (workspace_store_agent_emails.cpp) --------------------------
    inline static const std::string kAgentMailDomain = "agents.velnor.app";
    inline static const std::string kCoordinatorEmail = "coordinator@agents.velnor.app";
    // By member: kept in memory only, one distinct address per agent.
    const std::map<Uuid, std::string>& agentEmails() const;
    // The member's address, made from its name when it has none yet.
    std::string createAgentEmail(const WorkspaceMember& member);
    // Gives the coordinator its address the first time the directory opens.
    void seedAgentEmailIfNeeded();

    // ---- people access and invitations (workspace_store_people.cpp) --------------------------
    inline static const std::string kInvitationsUnavailableToast =
        "Invitations aren't available until your workspace is connected";
    inline static const std::string kInvalidInviteEmailToast = "Enter a valid email address";
    const std::shared_ptr<TeamAccessRepository>& teamAccessRepository() const;
    void setTeamAccessRepository(std::shared_ptr<TeamAccessRepository> repository);
    const std::optional<TenantID<WorkspaceScope>>& teamAccessWorkspaceID() const;
    void setTeamAccessWorkspaceID(std::optional<TenantID<WorkspaceScope>> workspaceID);
    const std::shared_ptr<PeopleAccessStore>& peopleAccess() const;
    // Announces `people` on every assignment.
    void setPeopleAccess(std::shared_ptr<PeopleAccessStore> store);
    bool hasSentInvite() const;
    // Normalises the addresses and invites them in one batch; `completion` gets the receipts
    // (empty when nothing was sent) on the main thread, unless the store is gone.
    void sendInvites(std::vector<std::string> emails, WorkspaceRole role,
                     std::function<void(std::vector<InvitationReceipt>)> completion = {});
    void recordInvitationReceipts(const std::vector<InvitationReceipt>& receipts);
    // A composer bound to the current tenant; one that can never submit when none is mounted.
    std::shared_ptr<InviteComposerStore> makeInviteComposer(
        const TeamAccessCapabilities& capabilities);

    // ---- pending attachments, local folder and cloud drive (workspace_store_attachments.cpp) -
    // The record holds at most this many pending attachments.
    static constexpr std::size_t kPendingAttachmentLimit = 1000;
    static constexpr std::size_t kDriveDisplayPathLimit = 1024;  // characters
    // Adds the file URLs not pending yet (standardised); returns what was added.
    std::vector<WorkspaceAttachment> addAttachments(const std::vector<std::string>& urls);
    // Whether the attachment's file was attached from this device (by the composer or the files
    // tab, in this launch or an earlier one), known by its standardised URL: a synced message
    // may carry any ID and URL, so only these may be opened or read.
    bool isLocalAttachment(const WorkspaceAttachment& attachment) const;
    void removeAttachment(const Uuid& id);
    void clearAttachments();
    void connectFolder(std::string_view url);
    void authorizeDrive(std::string_view path);
    void disconnectFolder();
    // The drive's authorisation alone, as a launch for quality assurance sets it: no path, no
    // toast, no sync.
    void setDriveAuthorized(bool authorized);
    std::optional<std::string> localFolderDisplayName() const;
    FeatureState<std::string> driveConnectionState() const;

    // ---- secondary pane: lifecycle (workspace_store_secondary_lifecycle.cpp) ---------------
    // A fresh presentation for the mounted tenant; nothing when one exists (mounted or retired)
    // or tenant work has ended.
    void mountTenantPresentation(const SecondaryNavigationTenant& tenant);
    // Retires the presentation and the tenant's usage work and closes every transient overlay.
    // The reducer's answer; nothing when there was no presentation.
    std::optional<TenantPresentationInvalidationReduction> invalidateTenantPresentation();
    const std::optional<TenantPresentationState>& tenantPresentation() const;
    std::optional<TenantPresentationRequestFence> captureTenantPresentationRequestFence() const;
    bool acceptTenantPresentationResult(const TenantPresentationRequestFence& fence) const;
    const WorkspaceSecondaryPresentation& secondaryPresentation() const;
    bool isOverlayPresented(WorkspaceOverlay overlay) const;
    void setOverlayPresented(WorkspaceOverlay overlay, bool presented);
    void setSettingsRequestedSection(std::optional<std::string> section);
    void setSearchPresented(bool presented);
    const std::unordered_map<AgentInstallationID, WorkspaceMember>& passportDisplaySnapshots() const;
    // Starts usage-projection work that the tenant's retirement cancels.
    void trackAgentUsageProjection(const Uuid& id, StoreTask task);
    std::size_t agentUsageProjectionCount() const;

    // ---- secondary pane: surfaces and commands (workspace_store_secondary_surfaces.cpp) ------
    inline static const std::string kRailConnectorsOpener = "rail:connectors";
    inline static const std::string kRailPluginsOpener = "rail:plugins";
    std::optional<SecondaryNavigationReduction> openConnectors(
        const SecondaryPrimaryDestination& from, const SecondaryFocusControlID& opener,
        const SecondaryNavigationFence& requiring);
    std::optional<SecondaryNavigationReduction> openExtensions(
        ExtensionsTab tab, const SecondaryPrimaryDestination& from,
        const SecondaryFocusControlID& opener, const SecondaryNavigationFence& requiring);
    void openConnectorsFromRail();
    void openExtensionsFromRail(ExtensionsTab tab);
    // Runs one keyboard or accessibility command of the pane; nothing when nothing was reduced
    // (refused entry points, stale context, a refused commit).
    std::optional<SecondaryCommandReduction> performSecondaryCommand(
        const SecondaryNavigationCommand& command, const SecondaryCommandContext& context);
    std::optional<SecondaryCommandReduction> selectConnector(
        const ConnectorID& id, const SecondaryFocusReadinessID& readinessID,
        const SecondaryCommandContext& context, const SecondaryNavigationFence& requiring);
    std::optional<ConnectorSelectionRefreshRequest> beginConnectorSelectionRefresh(
        const StableSelectionRefreshRequestID& id, const SecondaryNavigationFence& requiring);
    std::optional<ConnectorSelectionRefreshResolutionResult> resolveConnectorSelectionRefresh(
        const ConnectorSelectionRefreshRequest& request,
        const StableSelectionRefreshResolution& resolution, const SecondaryCommandContext& context);

    // ---- secondary pane: agent passport (workspace_store_secondary_passport.cpp) -------------
    SecondaryNavigationRouter secondaryRouter() const;
    // The member whose passport the canvas shows.
    std::optional<WorkspaceMember> mountedPassportAgent() const;
    const std::optional<WorkspaceMember>& presentedPassportAgent() const;
    const std::optional<WorkspaceMember>& presentedAgentProfile() const;
    void setPresentedPassportAgent(std::optional<WorkspaceMember> member);
    void setPresentedAgentProfile(std::optional<WorkspaceMember> member);
    // Opens the passport of `member` as resolved in the installation snapshot (nothing opens
    // when it does not resolve); the member is presented in every case. Returns the resolution.
    AgentInstallationResolution openAgentPassport(const WorkspaceMember& member,
                                                  const SecondaryPrimaryDestination& from,
                                                  const SecondaryFocusControlID& opener);
    // What a member or an installation stands for in the mounted tenant's snapshot: loading
    // while there is no presentation or no snapshot yet.
    AgentInstallationResolution resolveAgentPassportSubject(const WorkspaceMember& member) const;
    AgentInstallationResolution resolveAgentPassportSubject(
        const AgentInstallationID& installationID) const;
    const std::optional<AgentInstallationResolution>& presentedPassportResolution() const;
    const std::optional<AgentInstallationResolution>& presentedAgentProfileResolution() const;
    void closeAgentPassport();
    std::optional<SecondaryNavigationReduction> showAgentPassportUsage(AgentUsageRange range);
    std::optional<SecondaryNavigationReduction> showAgentPassportOverview(AgentPassportTab tab);
    // ---- channel messages on the server (workspace_store_channel_sync.cpp) -------------------
    // Stops the running session and starts a new one polling the selected channel every
    // interval; nothing while tenant work is inactive or recovery blocked.
    void startChannelMessageSync(ChannelMessageSyncConfiguration configuration);
    // Cancels the session's work; the verified states of its tenant become stale.
    void stopChannelMessageSync();
    const std::shared_ptr<ChannelMessageSyncSession>& channelMessageSession() const;
    // One read of the selected channel, on a worker; its result is applied when it arrives.
    void pullSelectedChannelFromServer();
    // Reloads the people who may author server messages (forced: even when loaded); `done` runs
    // on the main thread once the reload has ended (at once when none starts).
    void refreshAuthorDirectory(bool force, std::function<void()> done = {});
    void recordChannelMessageProjection(ChannelMessageProjectionState state, const Uuid& channelID,
                                        const SecondaryNavigationTenant& tenant);
    ChannelMessageProjectionState channelMessageProjection(
        const Uuid& channelID, const SecondaryNavigationTenant& tenant) const;
    // Whether the selected conversation shows its start view.
    ChannelStartStateDecision channelStartState() const;
    // "Workspace member": the author of a person's message that cannot be named.
    static const WorkspaceMember& unknownRemoteAuthor();
    // The facts the server confirmed about a created channel, as an identity record.
    static WorkspaceChannel::IdentityRecord serverVerifiedIdentityRecord(
        const CreatedChannel& created, Timestamp verifiedAt);
    // A roster member as the author of server messages.
    static WorkspaceMember remoteAuthor(const WorkspaceRosterMember& member);

    // ---- channel and board snapshots (workspace_store_polling.cpp) ---------------------------
    // Attaches the service and pulls at once, then every interval after each pull.
    void startChannelSync(std::shared_ptr<ChannelSyncing> service,
                          std::chrono::milliseconds interval);
    void startBoardSync(std::shared_ptr<BoardSyncing> service, std::chrono::milliseconds interval);
    // One pull, outside the loop; `done` runs on the main thread once its result was applied (at
    // once when no pull starts).
    void pullSelectedChannelFromSync(std::function<void()> done = {});
    void pullBoardFromSync(std::function<void()> done = {});
    // Adopts the board when it is newer than the one held, and saves it with its stamp.
    void applyRemoteBoard(const BoardDocument& document);
    // Offers the channel's own messages (seeded ones left out) to the snapshot service, and the
    // board with its stamp; each on a worker, skipped when that sync stopped in between. Nothing
    // without a service, while tenant work is inactive or recovery blocked. A channel's pushes run
    // one at a time, the newest snapshot waiting, and one with no messages is never sent.
    void pushChannelToSync(const Uuid& channelID);
    void pushBoardToSync();
    Timestamp boardStamp() const { return state().boardStamp; }
    // Moves a task on the board by the board's rule (a negative index to the front), stamps the
    // board as the newest version, saves and pushes it. The move itself runs whatever the tenant
    // work; the save and the push keep their own checks.
    void moveIssueTask(std::string_view taskID, std::string_view columnID, std::int64_t index);

  private:
    // Remembers the attachments' files as attached from this device.
    void rememberLocalAttachments(const std::vector<WorkspaceAttachment>& attachments);
    // A channel made here, with no messages yet, is known to be empty where the data mode allows
    // fixture content and a presentation is mounted: it is ready to start.
    void recordLocallyMadeChannelEmpty(const Uuid& channelID, Timestamp madeAt);
    friend class ChannelMessageSyncWork;
    // Tests read the connector route check on states no operation builds; only they define this.
    friend struct ConnectorSelectionRouteProbe;
    // Tests check the task ledger's key type, which is the store's own; only they define this.
    friend struct WorkspaceTaskLedgerProbe;
    explicit WorkspaceStore(Dependencies& dependencies);
    // Whether the connectors page's list selection agrees with the route: the route shows the
    // connectors page with the selected connector, with none for no selection, or with none while
    // a filter hides the selected row whose route the focus state holds
    // (workspace_store_connector_route.cpp). Pure: it reads only its arguments.
    static bool connectorSelectionMatchesRoute(const TenantPresentationState& presentation);
    static bool connectorSelectionMatchesRoute(
        const std::optional<SecondaryDestination>& activeDestination,
        const StableSelection<TenantPresentationScope, ConnectorID>& selection,
        const std::optional<SecondaryRowIdentity>& filteredRouteRow);
    // Secondary pane.
    void setTenantPresentation(std::optional<TenantPresentationState> presentation);
    // Stores the copy when `admission` accepted it.
    bool commitPresentation(TenantPresentationState copy,
                            const TenantPresentationAdmission& admission);
    void setSecondaryPresentation(WorkspaceSecondaryPresentation next);
    void dismissAuxiliarySurfaces();
    // Opens one of the full pages of the detail column and closes the others.
    void presentOnly(WorkspaceOverlay page);
    // Closes the secondary pane of the mounted tenant; nothing when none is live.
    void dismissSecondarySurface();
    void clearEphemeralPresentation();
    // The locally held channels are known in full: each with an entry starts verified for
    // `tenant`, by its message count or as empty since its last activity.
    void seedChannelMessageProjections(const SecondaryNavigationTenant& tenant);
    void syncPresentedPassportToRoute();
    std::optional<SecondaryNavigationReduction> adoptPassportPageReduction(
        const std::function<
            std::optional<SecondaryNavigationReduction>(const SecondaryNavigationRouter&)>& page);
    static void reconcileAgentUsage(std::weak_ptr<WorkspaceStore> weak, MainExecutor& executor,
                                    std::stop_token stop);
    void clearAgentUsageSync();

    class ReplyStreamWriter;
    struct ReplyBatch;
    struct PendingReply {
        std::uint64_t generation = 0;
        WorkspaceMember responder;
        Uuid messageID;  // of the answer's placeholder
        std::optional<Uuid> runID;
        bool isSimulated = false;
        bool hasText = false;            // something other than white space arrived
        std::size_t keptCodePoints = 0;  // of the text received, those the answer holds
        bool isCutAtLimit = false;       // the answer holds all it can: the rest is dropped
        bool isCancelled = false;        // stopped: it ends as cancelled at its next hop
        std::shared_ptr<ReplyStreamWriter> writer;
        StoreTask task;
        std::optional<AgentExecutionValidityGate> gate;  // of a road reply
        std::function<void(const SkillRunOutcome&)> onOutcome;
    };

    // Sending.
    void startDelivery(const WorkspaceMessage& message);
    void attemptDelivery(const Uuid& messageID, std::uint64_t ticket);
    void handleDeliveryOutcome(const Uuid& messageID, std::uint64_t ticket, bool delivered);
    void setDelivery(const Uuid& messageID, MessageDelivery delivery);
    // A message of a workspace without a server waits for `saved`'s record to be written.
    void awaitSave(const Uuid& messageID, const Uuid& channelID,
                   const WorkspacePersistResult& saved);
    // The writer wrote (or failed to write) the record of `generation`.
    void settleSavedDeliveries(std::uint64_t generation, bool written);
    // Replies.
    void scheduleReply(const WorkspaceMessage& message, const Uuid& channelID);
    void setAgentRuntimeUnavailable();
    void setPresence(const Uuid& memberID, WorkspaceMember::Presence presence);
    // After one of its replies ends: the agent is online again unless it still writes another.
    void releasePresence(const Uuid& memberID);
    // Ends the channel's reply, if any, as a newer message supersedes it.
    void supersedeReply(const Uuid& channelID);
    PendingReply& replaceReply(const Uuid& channelID, const WorkspaceMember& responder);
    void startSimulatedReply(const Uuid& channelID, bool structured);
    // What the road is handed for an answer to `message` by `responder`: the store's members,
    // policy, workspace and tokens as they are now.
    AgentReplyRequest replyRequest(const WorkspaceMessage& message, const Uuid& channelID,
                                   const WorkspaceMember& responder,
                                   const AgentExecutionValidityGate& gate) const;
    // A reply provider as the store's roads build it: the road that answers, what it answers
    // (its responder is the one the road's run resolves again), the message its context leaves
    // out, and who hears a skill pass's outcome.
    struct RoadReplyProvider {
        std::shared_ptr<AgentReplyRoad> road;
        AgentReplyRequest request;
        std::optional<Uuid> excluding;
        std::function<void(const SkillRunOutcome&)> onOutcome;
    };
    // The streaming step every reply of the store goes through: begins the channel's reply
    // through `provider` under `responder`, the member chosen before it; the road reads the
    // channel's last messages without the one the provider leaves out.
    void streamAgentReply(RoadReplyProvider provider, const WorkspaceMember& responder,
                          const Uuid& channelID);
    const PendingReply* currentReply(const Uuid& channelID, std::uint64_t generation) const;
    void applyReplyBatch(const Uuid& channelID, std::uint64_t generation, ReplyBatch batch);
    void finishReply(const Uuid& channelID, std::uint64_t generation, ReplyBatch batch,
                     std::exception_ptr failure);
    void concludeReply(Uuid channelID);
    // Cancels the channel's reply for a stop; the reply then ends itself as cancelled. An answer
    // whose stream had already ended normally is kept and finishes as completed.
    void stopReply(const Uuid& channelID);
    // Finishes the channel's reply now if its stream ended normally and that end still waits for
    // the main thread. False when it still streams (or ended otherwise).
    bool finishEndedReply(const Uuid& channelID);
    // The refresh by hand, one step after the other (workspace_store_agent_runtime.cpp).
    struct RefreshRun;
    void continueRefresh(std::shared_ptr<RefreshRun> run, int step);
    void finishRefresh(const RefreshRun& run, bool succeeded);
    // At tear-down: stops every delivery and answer; nothing they return is applied.
    void endSendAndReplyWork();

    // User-state sync.
    UserStateSyncConnection& userStateConnection();
    void stopUserStateConnection();
    // A local change: the projection over the pending state, queued under a new generation.
    void queueLocalUserStateChange();
    bool isUserStateActive() const;
    void setUserStateFailure(std::optional<UserStateSyncFailure> failure);
    std::optional<UserStateSyncFailure> pendingUserStatePayloadFailure() const;
    // The queued entry is this store's own and the writer has not made it yet, so its size is
    // not known.
    bool isPendingUserStatePayloadCheckWaiting() const;
    void checkPendingUserStatePayloadNow();
    // Takes the writer's size check of the queued entry into the indicators once it is known.
    void settlePendingUserStatePayloadCheck();
    // Goes on with the queue once `saved` is on the device: now, or at the writer's report of it
    // written while the connection it was made under lasts.
    // `entry`: the queued entry whose size check the step waits for; over the limit, the step
    // stops there and resumes nothing.
    void resumeUserStateSyncAfterWrite(const WorkspacePersistResult& saved,
                                       std::shared_ptr<const UserStateEntrySource> entry = nullptr);
    // The queued entry is `state`'s.
    bool isPendingUserState(const RemoteUserState& state);
    std::shared_ptr<UserStateSyncRun> scheduleUserStatePull(
        std::shared_ptr<UserStateSyncRun> localPush, std::shared_ptr<UserStateSyncRun> processPush);
    void finishUserStatePull(std::uint64_t epoch);
    void performUserStatePull(std::uint64_t epoch, std::shared_ptr<UserStateSyncRun> run,
                              std::function<void()> done);
    void applyPulledUserState(std::uint64_t epoch,
                              const std::optional<VersionedRemoteUserState>& snapshot,
                              const std::exception_ptr& error);
    void applyDeferringPersistence(const RemoteUserState& state);
    std::optional<UserStateSyncFailure> userStateSnapshotFailure(
        const VersionedRemoteUserState& snapshot, bool permitsLegacyStateAtRevisionZero) const;
    // `saveRefused`: the step's save was already refused (a read whose record the disk refused
    // queues what it merged as it would have then): nothing is handed to the writer.
    void enqueueUserStateProjection(RemoteUserState projection, bool reusingMatchingPending,
                                    bool saveRefused = false);
    void recordUserStateQueueFailure(UserStateSyncFailure failure, bool workspaceIsDirty);
    void startUserStateDrainIfPossible();
    bool userStateDrainMayContinue(std::uint64_t epoch) const;
    void drainUserStateQueue(std::uint64_t epoch, std::shared_ptr<UserStateSyncRun> run,
                             int attempt, int conflicts, std::function<void(bool)> end);
    // After a conflict's merge is queued and the writer has reported the record carrying it
    // (`written` or not): counts the conflict, then blocks (the third of the run) or goes on to
    // the next attempt.
    void countUserStateConflict(std::uint64_t epoch, std::shared_ptr<UserStateSyncRun> run,
                                int attempt, int conflicts, UserStateMergeEntry merge,
                                UserStateMergeMarks atMerge, bool written,
                                std::function<void(bool)> end);
    // While the queued envelope is not on the device and a record holding it is on its way,
    // leaves `then` for the writer's report of the last record handed over, and answers true.
    bool awaitPendingUserStateRecord(std::function<void()> then);
    // Leaves `then` for the writer's report of `record` (or of a later one it skipped it for),
    // told whether that record was written.
    void awaitUserStateRecord(std::uint64_t record, std::function<void(bool written)> then);
    // Ends a drain run waiting for a write, if any.
    void continueUserStateDrainAfterWrite(bool written = false);
    // Keeps an accepted save of the queue until the writer reports it.
    void watchUserStateSave(const WorkspacePersistResult& saved, UserStateSave save);
    // A step's write of a queue flag with its save: as written while the writer holds the save,
    // `ifRefused` in its place if the writer refuses it; each is given the flag as it stands before
    // the step.
    // step). A save that is not on its way (skipped) makes the write at once.
    using UserStateFailureWrite = std::function<std::optional<UserStateSyncFailure>(
        const std::optional<UserStateSyncFailure>&)>;
    void handOverUserStateFailure(const WorkspacePersistResult& saved,
                                  UserStateFailureWrite ifWritten, UserStateFailureWrite ifRefused,
                                  UserStateFailureWrite onItsWay = nullptr);
    using UserStateFlagWrite = std::function<bool(const bool&)>;
    void handOverUnsyncedUserState(const WorkspacePersistResult& saved,
                                   UserStateFlagWrite ifWritten, UserStateFlagWrite ifRefused);
    void handOverUserStateQueueBlock(const WorkspacePersistResult& saved,
                                     UserStateFlagWrite ifWritten, UserStateFlagWrite ifRefused);
    void handOverUserStateFlag(bool WorkspaceStoreState::*flag,
                               UnwrittenUserStateWrites<bool>& writes,
                               const WorkspacePersistResult& saved, UserStateFlagWrite ifWritten,
                               UserStateFlagWrite ifRefused);
    // A write made now that depends on the failure before it, which saves on their way may
    // still change.
    void updateUserStateFailure(UserStateFailureWrite write);
    void setUnsyncedUserState(bool unsynced);
    void setUserStateQueueBlock(bool blocked);
    // The writer reported every record up to `record`.
    void settleUnwrittenUserStateFlags(std::uint64_t record, bool written);
    void forgetUnwrittenUserStateFlags();
    // The writer's report of the save `generation` (and of the older ones it skipped); true when
    // it wrote a save of the queue and no drain run waited for it, so the queue may go on.
    std::optional<UserStateResumeKind> settleUserStateSaves(std::uint64_t generation,
                                                            UserStateSaveOutcome outcome);
    void payOwedUserStateResume(UserStateResumeKind kind);
    // Lets go of `value` on the writer's thread: what the main thread drops that holds a large
    // value the writer made (a queued entry's JSON) is freed there.
    template <typename T>
    void releaseOnWriterThread(T value) {
        writer_->release(std::make_shared<const T>(std::move(value)));
    }
    // A queued entry handed to the writer with `record`, which may skip it for a newer one.
    void noteUserStateEntryOnItsWay(std::uint64_t record,
                                    std::shared_ptr<const UserStateEntrySource> entry);
    // The size checks of the entries the records up to `record` carried, those the writer
    // skipped learnt from their neighbours: what the report decides reads them.
    void learnReportedUserStateChecks(std::uint64_t record);
    // A record handed to the writer and not yet reported holds the queued envelope.
    bool isPendingUserStateRecordOnItsWay() const;
    // The first such record.
    std::optional<std::uint64_t> firstPendingUserStateRecord() const;
    // A resume that would go on now waits for the writer's report of `record` written instead
    // (`evenIfRefused`: for its report whatever it says); one that would find the connection's
    // pull or run under way, or the engine blocked, is none.
    void oweUserStateResume(std::uint64_t record, bool evenIfRefused = false,
                            std::shared_ptr<const UserStateEntrySource> entry = nullptr);
    // `alsoRefused`: the saves after it that the same report refused.
    void failUserStateSave(const UserStateSave& save, std::span<const UserStateSave> alsoRefused);
    void handleUserStateAnswer(std::uint64_t epoch, std::shared_ptr<UserStateSyncRun> run,
                               int attempt, int conflicts, std::function<void(bool)> end,
                               const PersistedUserStateSyncEnvelope& envelope,
                               const RemoteUserState& sent, std::int64_t expected,
                               const std::optional<UserStateCASResult>& answer,
                               const std::exception_ptr& error);
    bool acknowledgeUserStateAttempt(const PersistedUserStateSyncEnvelope& envelope,
                                     std::uint64_t epoch);
    void construct();
    void restorePersistedState();
    WorkspacePersistResult recordPersistenceFailure(WorkspacePersistenceFailure failure);
    // Whether a written record of `generation` holds every change made so far.
    bool isNewestSaveAttempt(std::uint64_t generation) const;
    // A save refused before it reached the writer.
    WorkspacePersistResult refuseSave(WorkspacePersistenceFailure failure);
    // The failure the outcome recorded, if it was one.
    std::optional<WorkspacePersistenceFailure> handleWriteOutcome(
        const WorkspaceStateWriter::Outcome& outcome);
    // Announces every aspect in which `next` differs from the current state, then adopts it.
    void apply(WorkspaceStoreState next);
    void notifyDifferences(const WorkspaceStoreState& before);
    // Assigns one field and announces `kind` only when the value changed.
    template <typename Field, typename Value>
    void set(Field WorkspaceStoreState::*field, Value&& value, WorkspaceStoreAspect::Kind kind) {
        if (kind == WorkspaceStoreAspect::Kind::channels)
            channelsMayChange();
        observable_.set(state_.*field, std::forward<Value>(value), WorkspaceStoreAspect::of(kind));
    }

    std::optional<Uuid> directMessageSubject(const WorkspaceChannel& channel) const;
    void channelsMayChange() { ++channelsGeneration_; }
    // Where in `state_.channels` the channels of a space stand, in list order.
    const std::vector<std::size_t>& channelPositionsInSpace(const Uuid& spaceID) const;
    void notifyChannels() {
        observable_.notify(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::channels));
    }
    // The folded form of a channel name for the sidebar search, folded again only when it changes.
    const std::string& foldedName(const WorkspaceChannel& channel) const;
    // The first channel with this ID, found through `channelIndex_`.
    const WorkspaceChannel* findChannel(const Uuid& channelID) const;
    WorkspaceChannel* findChannel(const Uuid& channelID);

    ThreadChecker thread_;
    Observable<WorkspaceStoreAspect> observable_;

    WorkspaceStoreState state_;
    // The calendar's events decoded from state_.calendarEvents, made at the first read after a
    // change: the tab asks for one day's events some fifty times a redraw, and decoding 10,000
    // events costs some 4 ms each time. Dropped at every change of the state (notifyDifferences,
    // before any observer hears of it) and when an event is added.
    mutable std::optional<std::vector<WorkspaceEvent>> decodedCalendarEvents_;
    const std::vector<WorkspaceEvent>& decodedCalendarEvents() const;
    std::optional<std::string> toastMessage_;
    ToastTone toastTone_ = ToastTone::confirmation;  // of the toast shown, or the last one
    CapabilitySnapshot capabilities_ = CapabilitySnapshot::failClosed(std::nullopt);
    FeatureState<AgentRuntimeStatus> agentRuntimeState_ =
        FeatureState<AgentRuntimeStatus>::unavailable(AvailabilityReason::notLaunched);
    std::optional<WorkspaceMember> signedInMember_;
    std::optional<std::string> signedInEmail_;
    std::optional<std::string> signedInAuthUserID_;
    std::map<std::string, Timestamp, std::less<>> syncKeyStamps_;
    std::set<Uuid> activeAgentReplyMessageIDs_;
    std::optional<TenantPresentationState> tenantPresentation_;
    WorkspaceSecondaryPresentation secondary_;
    std::unordered_map<AgentInstallationID, WorkspaceMember> passportDisplaySnapshots_;
    std::map<Uuid, StoreTask> agentUsageProjectionTasks_;
    std::optional<std::string> pendingSkillID_;
    bool isShipItPresented_ = false;
    bool hasAttemptedAgentRun_ = false;
    std::map<Uuid, MessageDelivery> deliveries_;
    // Messages of a workspace without a server, by the first record generation that holds them:
    // delivered once that record (or a later one) is on the device.
    std::map<Uuid, std::uint64_t> awaitingSave_;
    std::map<Uuid, AgentRunActivity> activeAgentRuns_;
    std::map<Uuid, AgentRunActivity> lastConcludedAgentRuns_;
    std::optional<std::string> agentRunDiagnostic_;
    bool isRefreshing_ = false;
    std::optional<Timestamp> lastRefreshedAt_;
    StoreTask usageReconcileTask_;
    // The capability fetches under way, by the number each was given.
    std::map<std::uint64_t, StoreTask> capabilityRefreshTasks_;
    std::uint64_t nextCapabilityRefresh_ = 0;
    std::function<void()> tenantChildTaskRegistrationObserver_;
    // Right after a tenant child task (a pull, an invitation send, a capability fetch) is entered
    // in its map: takes the one-shot observer, if any, and calls it.
    void takeTenantChildTaskRegistrationObserver();
    struct FoldedName {
        std::string name;
        std::string folded;
    };
    mutable std::unordered_map<Uuid, FoldedName> foldedNames_;
    // Where each channel was when last looked for. Not kept in step with the many places that
    // change `state_.channels`: a position is used only after the channel there is seen to carry
    // the ID, and a stale or missing one sends the look-up through the list, which rebuilds it.
    mutable std::unordered_map<Uuid, std::size_t> channelIndex_;
    std::shared_ptr<AgentUsageRepositing> usageRepository_;
    std::string usageWorkspaceID_;
    std::optional<RemoteCreditBalance> remoteCreditBalance_;
    std::optional<AgentUsageReconciliation> agentUsagePendingOverlay_;
    AgentUsageCache agentUsageCache_;
    AgentUsageRequestCoordinator agentUsageRequestCoordinator_;
    Task<void> agentUsageTask_;

    // Injected.
    std::shared_ptr<WorkspaceStateRepository> stateRepository_;
    MainExecutor& executor_;
    const WorkspaceDateProvider& dateProvider_;
    EnvironmentPolicy environmentPolicy_;
    WorkspaceSurface initialSurface_;
    std::chrono::milliseconds toastDuration_;
    std::chrono::milliseconds stubReplyDelay_;
    const Clock& clock_;
    WorkspaceStoreDiagnostics& diagnostics_;
    std::shared_ptr<ChannelMessagePublishing> messagePublisher_;
    ReplyProviderFactory agentProviderFactory_;
    std::shared_ptr<AgentReplyRoad> replyRoad_;  // the agent reply provider, never null
    std::shared_ptr<AccessTokenProviding> backendAccessTokenProvider_;
    Uuid coordinatorID_;
    std::vector<std::chrono::milliseconds> deliveryRetryDelays_;
    bool suppressesMotion_;

    // Machinery.
    std::shared_ptr<WorkspaceTenantWorkFence> tenantWorkFence_ =
        std::make_shared<WorkspaceTenantWorkFence>();
    bool isTenantWorkActive_ = true;
    bool isRestoringPersistedState_ = false;
    bool isApplyingRemoteState_ = false;
    bool isDeferringRemoteApplyPersistence_ = false;
    std::shared_ptr<UserStateSyncConnection> userStateConnection_;
    bool isUserStateDrainBlockedByConflict_ = false;
    // Counts the local changes and retries that lift that block, and the steps that asked the
    // queue to go on (a queueing or a persistence retry that saved, a retry, a resume).
    std::uint64_t userStateBlockLifts_ = 0;
    std::uint64_t userStateResumeAsks_ = 0;
    bool isPersistenceDiscarded_ = false;
    std::function<void(WorkspaceRecoveryCondition)> recoveryBlockHandler_;
    std::function<void()> userStatePushHandler_;
    std::uint64_t toastTicket_ = 0;
    SyncEpochs syncEpochs_;
    std::uint64_t persistGeneration_ = 0;  // of the newest record handed to the writer
    // persistGeneration_ when a save was last refused before reaching the writer: a record handed
    // over up to then does not hold the refused change, so its success does not make the store
    // saved.
    std::uint64_t refusedAfterGeneration_ = 0;
    // A digest of the bytes a save of the restored state writes (those read, where they are
    // those), not the record itself (it would hold each message twice); dropped at a save.
    std::optional<Sha256Digest> constructedRecordDigest_;
    // The user messages of the last save, by channel; the messages aspect marks what changed.
    RecordMessageLists recordMessages_;
    mutable MessageSearchIndex searchIndex_;
    mutable SharedVector<WorkspaceChannel> customChannelList_;
    // Counts everything that may change `state_.channels` (a mutable look-up, a whole new state,
    // an added channel). What is derived from the channels is kept with the count it was made at,
    // so a pin, an archive or a selection in a large workspace neither compares every channel with
    // the user's list before queueing the user state nor walks every space's channels to list one.
    std::uint64_t channelsGeneration_ = 0;
    mutable std::optional<std::uint64_t> customChannelListGeneration_;
    struct SpaceChannelPositions {
        std::uint64_t generation = 0;
        std::unordered_map<Uuid, std::vector<std::size_t>> bySpace;  // in list order
    };
    mutable std::optional<SpaceChannelPositions> spaceChannelPositions_;
    ObservationToken recordMessagesObservation_;
    std::uint64_t durableGeneration_ = 0;  // of the newest record the writer reported written
    std::map<std::uint64_t, std::optional<std::uint64_t>> pendingEnvelopeGenerations_;
    // Background work of sending and answering: never joined, its late results dropped.
    StoreHopLease hop_;
    std::uint64_t workTicket_ = 0;  // of every delivery attempt and reply; never reused
    std::map<Uuid, std::uint64_t> deliveryTickets_;  // by message: the attempt that counts
    std::map<Uuid, StoreTask> deliveryTasks_;        // by message
    std::map<Uuid, StoreTask> publications_;         // by a key of each publication's own
    std::map<Uuid, PendingReply> pendingReplies_;    // by channel
    std::function<void(const WorkspaceMember&, const Uuid&)> replyStreamObserver_;
    // Local board tasks.
    struct WorkspaceTaskLedgerKey {
        TenantID<WorkspaceScope> workspaceID;
        std::uint64_t mountGeneration = 0;
        WorkspaceTaskIdempotencyKey idempotencyKey;
        // A hashed key with no order: equal on, and hashed from, the three fields in turn.
        bool operator==(const WorkspaceTaskLedgerKey&) const = default;
        std::size_t hashValue() const {
            return Hasher()
                .combine(workspaceID)
                .combine(mountGeneration)
                .combine(idempotencyKey.rawValue)
                .value();
        }
    };
    struct WorkspaceTaskLedgerEntry {
        WorkspaceTaskCreateAttempt attempt;
        std::string taskID;
    };
    bool isLiveTenant(const SecondaryNavigationTenant& tenant,
                      const AgentExecutionValidityGate& validity) const;
    std::unordered_map<WorkspaceTaskLedgerKey, WorkspaceTaskLedgerEntry> workspaceTaskLedger_;
    std::function<void(std::function<void()>)> workspaceTaskBeforeInsertObserver_;
    std::map<std::uint64_t, StoreTask> boardPushTasks_;  // by work ticket
    // By work ticket, until answered; a store let go of answers the rest as stale.
    std::map<std::uint64_t, std::function<void(LocalWorkspaceTaskPush)>> boardPushCompletions_;
    // Agent e-mail identities.
    std::map<Uuid, std::string> agentEmails_;
    // People access.
    void endPeopleAccessWork();
    void finishInvitationSend(
        const Uuid& requestID, std::uint64_t epoch,
        std::optional<std::variant<std::vector<InvitationReceipt>, InviteError>> result,
        const std::function<void(std::vector<InvitationReceipt>)>& completion);
    std::shared_ptr<TeamAccessRepository> teamAccessRepository_;
    std::optional<TenantID<WorkspaceScope>> teamAccessWorkspaceID_;
    std::shared_ptr<PeopleAccessStore> peopleAccess_;
    std::map<Uuid, StoreTask> invitationRequestTasks_;
    bool hasSentInvite_ = false;
    // Channel messages on the server and snapshot polling.
    std::shared_ptr<ChannelMessageSyncSession> channelMessageSession_;
    std::unordered_map<ChannelMessageProjectionScope, ChannelMessageProjectionState>
        channelMessageProjections_;
    struct SnapshotPolling {
        std::shared_ptr<ChannelSyncing> channelSync;
        std::shared_ptr<BoardSyncing> boardSync;
        std::uint64_t nextRequest = 0;
        std::map<std::uint64_t, StoreTask> channelPulls;
        std::map<std::uint64_t, StoreTask> boardPulls;
        std::map<std::uint64_t, StoreTask> channelPushes;
        ChannelPushQueue channelPushQueue;
        std::map<std::uint64_t, StoreTask> boardPushes;
    };
    SnapshotPolling snapshotPolling_;
    // Runs a channel push the queue let through; every end (sent, failed, skipped) is reported
    // to the queue, which may hand over the snapshot that waited.
    void startChannelPush(ChannelPushQueue::Push push);
    void finishChannelPush(const Uuid& channelID);
    // One tick of a polling loop: a pull, then the next tick one interval after the pull has
    // ended. Only a stop (its epoch moving on) ends the loop.
    void pollChannelSnapshots(std::uint64_t epoch, std::chrono::milliseconds interval);
    void pollBoardSnapshots(std::uint64_t epoch, std::chrono::milliseconds interval);
    // After a local change of the channel's messages: what the store now holds is known.
    void recordHeldMessageProjection(const Uuid& channelID);
    // After the installation snapshot changed: both presented members resolve again.
    void refreshPresentedAgentResolutions();
    // Direct conversations with agents.
    std::optional<AgentInstallationSnapshot> agentInstallationSnapshot_;
    AgentInstallationRead agentInstallationRead_ = AgentInstallationRead::idle;
    void setAgentInstallationRead(AgentInstallationRead read);
    std::shared_ptr<AgentDirectMessageService> agentDirectMessageService_;
    std::optional<AgentConversationSeam> agentConversationSeam_;
    StoreTask agentInstallationListing_;
    StoreTask agentInstallationRefresh_;
    StoreTask agentBulkInstall_;
    bool isLiveMount(const SecondaryNavigationTenant& tenant, std::uint64_t epoch) const;
    // The seam's opener over `service`, holding this store weakly.
    std::shared_ptr<AgentConversationOpening> makeAgentConversationOpener(
        std::shared_ptr<AgentDirectMessageService> service);
    void installAgentConversationRuntime(
        AgentInstallationListing listing,
        const std::shared_ptr<AgentConversationRepositing>& repository,
        const SecondaryNavigationTenant& tenant, const AgentExecutionValidityGate& gate);
    std::unique_ptr<WorkspaceStateWriter> writer_;  // last: released first
};

}  // namespace velnor
