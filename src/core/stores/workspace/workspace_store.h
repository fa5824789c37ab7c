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
#include <vector>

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
