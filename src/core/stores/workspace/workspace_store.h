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
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/agents/chief_of_staff_identity.h"
#include "core/models/agent_run_activity.h"
#include "core/models/agent_usage_sync.h"
#include "core/models/channel_identity_resolution.h"
#include "core/models/channel_membership_event.h"
#include "core/models/credit_account.h"
#include "core/models/message_mention.h"
#include "core/models/workspace_attachment.h"
#include "core/models/workspace_seed.h"
#include "core/persistence/workspace_state_repository.h"
#include "core/platform/concurrency/clock.h"
#include "core/platform/concurrency/main_executor.h"
#include "core/platform/concurrency/observable.h"
#include "core/platform/concurrency/task.h"
#include "core/platform/concurrency/thread_checker.h"
#include "core/services/auth/auth_session.h"
#include "core/services/release/capability_snapshot.h"
#include "core/services/release/environment_policy.h"
#include "core/services/release/feature_state.h"
#include "core/services/runtime/agent_conversation.h"
#include "core/services/runtime/agent_execution_validity_gate.h"
#include "core/services/usage/agent_usage_repository.h"
#include "core/stores/workspace/account_profile_rules.h"
#include "core/stores/workspace/agent_reply_road.h"
#include "core/stores/workspace/channel_message_publishing.h"
#include "core/stores/workspace/message_delivery.h"
#include "core/stores/workspace/workspace_date_provider.h"
#include "core/stores/workspace/workspace_state_writer.h"
#include "core/stores/workspace/workspace_store_aspect.h"
#include "core/stores/workspace/workspace_store_background.h"
#include "core/stores/workspace/workspace_store_state.h"
#include "core/stores/workspace/workspace_task_rules.h"
#include "core/stores/workspace/workspace_tenant_work_fence.h"

namespace velnor {

// Where the store reports recoveries for diagnostics (the session ledger, when one runs).
class WorkspaceStoreDiagnostics {
  public:
    virtual ~WorkspaceStoreDiagnostics() = default;
    virtual void recordCacheRecovery(WorkspaceRecoveryCondition condition) = 0;

    // Records nothing.
    static WorkspaceStoreDiagnostics& none();
};

// What persist() did with the state handed to it.
struct WorkspacePersistResult {
    enum class Kind {
        accepted,  // validated, encoded and handed to the writer; durable once it reports back
        skipped,   // tenant work has ended: nothing written, nothing changed; not durable
        failed,
    };
    Kind kind = Kind::accepted;
    std::optional<WorkspacePersistenceFailure> failure;  // for failed
    std::uint64_t generation = 0;                        // for accepted

    bool succeeded() const { return kind == Kind::accepted; }
    bool operator==(const WorkspacePersistResult&) const = default;
};

// The secondary pane's per-mount state: which tenant it was mounted for and whether it still is.
struct TenantPresentationState {
    SecondaryNavigationTenant tenant;
    bool isMounted = true;

    bool operator==(const TenantPresentationState&) const = default;
};

struct AgentRuntimeStatus {
    std::string label;
    bool isSimulated = false;
    std::optional<std::string> budgetStop;

    bool operator==(const AgentRuntimeStatus&) const = default;
};

// The store of one mounted workspace (or, in the persisted-workspace launch mode, of the process):
// its channels, messages, members, selection, settings and the record it keeps on the device.
class WorkspaceStore : public std::enable_shared_from_this<WorkspaceStore> {
  public:
    struct Dependencies {
        std::shared_ptr<WorkspaceStateRepository> stateRepository;  // never null
        MainExecutor& executor;
        const WorkspaceDateProvider& dateProvider;
        EnvironmentPolicy environmentPolicy;
        WorkspaceSurface initialSurface = WorkspaceSurface::workspace;
        std::chrono::milliseconds toastDuration{2400};
        std::chrono::milliseconds stubReplyDelay{1100};
        const Clock& clock = SystemClock::shared();  // stamps of changed sync keys
        WorkspaceStoreDiagnostics& diagnostics = WorkspaceStoreDiagnostics::none();
        // Where sent messages go; the local workspace keeps them on the device.
        std::shared_ptr<ChannelMessagePublishing> messagePublisher =
            ChannelMessagePublishing::localOnly();
        // How agents answer through a model provider; without one, simulated replies where
        // allowed.
        std::shared_ptr<AgentReplyRoad> replyRoad = AgentReplyRoad::none();
        // The workspace's coordinator, by its identifier: it answers what names no other agent.
        Uuid coordinatorID = ChiefOfStaffIdentity::stableID();
        // The reference-scene launch: motion effects stay off whatever the setting says.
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
    const std::vector<WorkspaceMember>& members() const { return state().members; }
    const std::optional<Uuid>& selectedChannelID() const { return state().selectedChannelID; }
    const WorkspaceChannel* selectedChannel() const;
    const std::optional<std::string>& toastMessage() const;
    const CapabilitySnapshot& capabilities() const;
    const FeatureState<AgentRuntimeStatus>& agentRuntimeState() const;
    const std::map<std::string, Timestamp, std::less<>>& syncKeyStamps() const;
    const EnvironmentPolicy& environmentPolicy() const { return environmentPolicy_; }
    bool allowsFixtureContent() const { return environmentPolicy_.allowsFixtureContent(); }

    // ---- toasts, availability and identity ---------------------------------------------------
    void showToast(std::string message);
    FeatureAvailability availability(FeatureKey key) const;
    bool isAvailable(FeatureKey key) const;
    void setCapabilities(CapabilitySnapshot snapshot);
    // The user's memory preference, in effect only while the capability allows it.
    bool isMemoryActive() const;
    // The signed-in member, else the fixture user where fixtures are allowed, else "You".
    WorkspaceMember effectiveIdentity() const;
    void setSignedInMember(std::optional<WorkspaceMember> member, std::optional<std::string> email);
    Timestamp currentDate() const;
    static const WorkspaceMember& unidentifiedAuthor();
    // A fresh presentation state for the mounted tenant (kept when it is the same tenant).
    void mountTenantPresentation(const SecondaryNavigationTenant& tenant);
    void invalidateTenantPresentation();
    const std::optional<TenantPresentationState>& tenantPresentation() const;

    // ---- content -----------------------------------------------------------------------------
    // Adds a message to its channel, in time order; false for an unknown channel. Does not save.
    bool insertMessage(WorkspaceMessage message);

    // ---- sending and replies (workspace_store_send.cpp, workspace_store_replies.cpp) ---------
    inline static const std::string kMessageSentToast = "Message sent";
    inline static const std::string kMessageNotSentToast =
        "Message not sent. Try again from the message.";
    inline static const std::string kChooseChannelToast = "Choose a channel before sending";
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

    // ---- asking an agent again (workspace_store_retry.cpp) -----------------------------------
    // A model provider stands behind the reply road.
    bool hasAgentReplyProvider() const;
    // Asks `responder` once more to answer `messageID` of `channelID` through the model
    // provider, as a send would; false when nothing started (no provider, no such message,
    // tenant work ended).
    bool respondAgain(const Uuid& messageID, const WorkspaceMember& responder,
                      const Uuid& channelID);

    // ---- what the composer asks of the workspace (workspace_store_composer.cpp) --------------
    void selectTab(WorkspaceTab tab);
    void setSearchPresented(bool presented);
    void presentShipIt();
    // Arms (or, with none, clears) the skill the next message runs; the composer shows it.
    void setPendingSkillID(std::optional<std::string> skillID);
    // Adds files the user picked to the next message, after any already pending; false, with
    // nothing added, when a message could not carry them all.
    bool addAttachments(std::vector<WorkspaceAttachment> attachments);
    void removeAttachment(const Uuid& attachmentID);

    // ---- board tasks from a conversation (workspace_store_tasks.cpp) --------------------------
    // The board column a new task goes to; none when the workspace has no board.
    std::optional<std::string> defaultWorkspaceTaskTarget() const;
    // Puts the attempt's task at the top of its column and saves; the same idempotency key again
    // answers alreadyCreated with the first task. Never throws.
    WorkspaceTaskCreateOutcome createBoardTask(const WorkspaceTaskCreateAttempt& attempt);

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
    // ---- channel visibility and the sidebar tree ---------------------------------------------
    // The channels the sidebar lists under the active space, the filter and the search text.
    std::vector<WorkspaceChannel> visibleChannels() const;
    // visibleChannels() with pinned roots first and each root's children right after it.
    std::vector<WorkspaceChannel> sidebarChannelTree() const;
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

    // ---- spaces ------------------------------------------------------------------------------
    WorkspaceSpace activeSpace() const;
    std::vector<WorkspaceSpace> orderedSpaces() const;
    std::string uniqueSpaceName(std::string_view proposed) const;
    WorkspaceSpace createSpace(std::string_view name);
    void switchToSpace(const Uuid& spaceID, bool announce);
    void installSpace(WorkspaceSpace space, std::vector<WorkspaceChannel> channels,
                      const std::map<Uuid, std::vector<WorkspaceMessage>>& messages);
    void completeOnboarding();

    // ---- persistence -------------------------------------------------------------------------
    // Validates and encodes the whole record on the main thread and hands it to the writer.
    WorkspacePersistResult persist();
    // persist(), then the user-state queue bookkeeping after a success.
    WorkspacePersistResult retryPersistence();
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
        std::uint64_t agentUsageRequestGeneration = 0;  // saturates
        bool operator==(const SyncEpochs&) const = default;
    };
    const SyncEpochs& syncEpochs() const;
    // Placeholders of streaming agent replies, removed at tear-down.
    void markAgentReplyInFlight(const Uuid& messageID);
    void setAgentUsageRequestGeneration(std::uint64_t generation);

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
    CreditAccount creditAccount() const;
    // 64-bit FNV-1a of the text's UTF-8 bytes.
    static std::uint64_t stableSeed(std::string_view text);

  private:
    explicit WorkspaceStore(Dependencies& dependencies);
    static void reconcileAgentUsage(std::weak_ptr<WorkspaceStore> weak, MainExecutor& executor,
                                    std::stop_token stop);
    void clearAgentUsageSync();

    class ReplyStreamWriter;
    struct ReplyBatch;
    struct PendingReply {
        std::uint64_t generation = 0;
        WorkspaceMember responder;
        Uuid messageID;  // of the answer, once it is written
        std::optional<Uuid> runID;
        bool isSimulated = false;
        StoreTask task;
    };

    // Sending.
    void startDelivery(const WorkspaceMessage& message);
    void attemptDelivery(const Uuid& messageID, std::uint64_t ticket);
    void handleDeliveryOutcome(const Uuid& messageID, std::uint64_t ticket, bool delivered);
    void setDelivery(const Uuid& messageID, MessageDelivery delivery);
    // Replies.
    void scheduleReply(const WorkspaceMessage& message, const Uuid& channelID);
    void setAgentRuntimeUnavailable();
    void setPresence(const Uuid& memberID, WorkspaceMember::Presence presence);
    PendingReply& replaceReply(const Uuid& channelID, const WorkspaceMember& responder);
    void startSimulatedReply(const Uuid& channelID, bool structured);
    void startRoadReply(const WorkspaceMessage& message, const Uuid& channelID,
                        std::optional<std::string> skillID, const AgentExecutionValidityGate& gate);
    const PendingReply* currentReply(const Uuid& channelID, std::uint64_t generation) const;
    void applyReplyBatch(const Uuid& channelID, std::uint64_t generation, ReplyBatch batch);
    void finishReply(const Uuid& channelID, std::uint64_t generation, ReplyBatch batch,
                     std::exception_ptr failure);
    void concludeReply(Uuid channelID, AgentRunActivity::Outcome outcome);
    // At tear-down: stops every delivery and answer; nothing they return is applied.
    void endSendAndReplyWork();

    void construct();
    void restorePersistedState();
    WorkspacePersistResult recordPersistenceFailure(WorkspacePersistenceFailure failure);
    void handleWriteOutcome(const WorkspaceStateWriter::Outcome& outcome);
    // Announces every aspect in which `next` differs from the current state, then adopts it.
    void apply(WorkspaceStoreState next);
    void notifyDifferences(const WorkspaceStoreState& before);
    // Assigns one field and announces `kind` only when the value changed.
    template <typename Field, typename Value>
    void set(Field WorkspaceStoreState::*field, Value&& value, WorkspaceStoreAspect::Kind kind) {
        observable_.set(state_.*field, std::forward<Value>(value), WorkspaceStoreAspect::of(kind));
    }

    std::optional<Uuid> directMessageSubject(const WorkspaceChannel& channel) const;
    void notifyChannels() {
        observable_.notify(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::channels));
    }
    // The folded form of a channel name for the sidebar search, folded again only when it changes.
    const std::string& foldedName(const WorkspaceChannel& channel) const;

    ThreadChecker thread_;
    Observable<WorkspaceStoreAspect> observable_;

    WorkspaceStoreState state_;
    std::optional<std::string> toastMessage_;
    CapabilitySnapshot capabilities_ = CapabilitySnapshot::failClosed(std::nullopt);
    FeatureState<AgentRuntimeStatus> agentRuntimeState_ =
        FeatureState<AgentRuntimeStatus>::unavailable(AvailabilityReason::notLaunched);
    std::optional<WorkspaceMember> signedInMember_;
    std::optional<std::string> signedInEmail_;
    std::optional<std::string> signedInAuthUserID_;
    std::map<std::string, Timestamp, std::less<>> syncKeyStamps_;
    std::set<Uuid> activeAgentReplyMessageIDs_;
    std::optional<TenantPresentationState> tenantPresentation_;
    std::optional<std::string> pendingSkillID_;
    bool isShipItPresented_ = false;
    std::map<std::string, std::string> createdTaskIDs_;  // by idempotency key
    bool hasAttemptedAgentRun_ = false;
    std::map<Uuid, MessageDelivery> deliveries_;
    std::map<Uuid, AgentRunActivity> activeAgentRuns_;
    std::map<Uuid, AgentRunActivity> lastConcludedAgentRuns_;
    std::optional<std::string> agentRunDiagnostic_;
    struct FoldedName {
        std::string name;
        std::string folded;
    };
    mutable std::unordered_map<Uuid, FoldedName> foldedNames_;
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
    std::shared_ptr<AgentReplyRoad> replyRoad_;
    Uuid coordinatorID_;
    std::vector<std::chrono::milliseconds> deliveryRetryDelays_;
    bool suppressesMotion_;

    // Machinery.
    std::shared_ptr<WorkspaceTenantWorkFence> tenantWorkFence_ =
        std::make_shared<WorkspaceTenantWorkFence>();
    bool isTenantWorkActive_ = true;
    bool isRestoringPersistedState_ = false;
    bool isApplyingRemoteState_ = false;
    bool isUserStateDrainBlockedByConflict_ = false;
    bool isPersistenceDiscarded_ = false;
    std::function<void(WorkspaceRecoveryCondition)> recoveryBlockHandler_;
    std::function<void()> userStatePushHandler_;
    std::uint64_t toastTicket_ = 0;
    SyncEpochs syncEpochs_;
    std::uint64_t persistGeneration_ = 0;  // of the newest record handed to the writer
    std::uint64_t durableGeneration_ = 0;  // of the newest record the writer reported written
    std::map<std::uint64_t, std::optional<std::uint64_t>> pendingEnvelopeGenerations_;
    // Background work of sending and answering: never joined, its late results dropped.
    StoreHopLease hop_;
    std::uint64_t workTicket_ = 0;  // of every delivery attempt and reply; never reused
    std::map<Uuid, std::uint64_t> deliveryTickets_;  // by message: the attempt that counts
    std::map<Uuid, StoreTask> deliveryTasks_;        // by message
    std::map<Uuid, PendingReply> pendingReplies_;    // by channel
    std::unique_ptr<WorkspaceStateWriter> writer_;   // last: released first
};

}  // namespace velnor
