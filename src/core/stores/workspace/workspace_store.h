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

#include "core/models/channel_identity_resolution.h"
#include "core/models/channel_membership_event.h"
#include "core/models/workspace_attachment.h"
#include "core/models/workspace_seed.h"
#include "core/persistence/workspace_state_repository.h"
#include "core/platform/concurrency/clock.h"
#include "core/platform/concurrency/main_executor.h"
#include "core/platform/concurrency/observable.h"
#include "core/platform/concurrency/thread_checker.h"
#include "core/services/release/capability_snapshot.h"
#include "core/services/release/environment_policy.h"
#include "core/services/release/feature_state.h"
#include "core/services/runtime/agent_conversation.h"
#include "core/services/runtime/agent_execution_validity_gate.h"
#include "core/stores/workspace/workspace_date_provider.h"
#include "core/stores/workspace/workspace_state_writer.h"
#include "core/stores/workspace/workspace_store_aspect.h"
#include "core/stores/workspace/workspace_store_state.h"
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

    // ---- channel visibility and the sidebar tree ---------------------------------------------
    // Whether the acting identity may see the channel: every channel, agent conversations, and a
    // direct conversation whose member is the acting identity's member (by ID, never by name);
    // the fixture user sees every direct conversation where fixture content is allowed.
    bool canView(const WorkspaceChannel& channel) const;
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
    // A member ID derived from a text key, the same on every device and run.
    static Uuid stableMemberID(std::string_view key);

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

  private:
    explicit WorkspaceStore(Dependencies& dependencies);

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
    std::map<std::string, Timestamp, std::less<>> syncKeyStamps_;
    std::set<Uuid> activeAgentReplyMessageIDs_;
    std::optional<TenantPresentationState> tenantPresentation_;
    struct FoldedName {
        std::string name;
        std::string folded;
    };
    mutable std::unordered_map<Uuid, FoldedName> foldedNames_;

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
    std::unique_ptr<WorkspaceStateWriter> writer_;  // last: released first
};

}  // namespace velnor
