// The agent runtime state the views show, the feature reasons they explain, and the refresh by
// hand.

#include "core/stores/workspace/workspace_store.h"

namespace velnor {

using K = WorkspaceStoreAspect::Kind;

// Looks at the capability alone; whether simulated output is allowed is weighed only in
// disabledReason().
std::optional<AvailabilityReason> WorkspaceStore::closedReason(FeatureKey feature) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return capabilities_.availability(feature).reasonWhenClosed();
}

// Where simulated output is allowed no feature counts as disabled: a closed one still has a
// closedReason(), but gives nothing here.
std::optional<AvailabilityReason> WorkspaceStore::disabledReason(FeatureKey feature) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (environmentPolicy_.allowsSimulatedAgentOutput())
        return std::nullopt;
    return closedReason(feature);
}

// Picks the state in a fixed order: a real model provider first, then simulated replies if both
// the store's switch and the environment allow them, otherwise unavailable.
void WorkspaceStore::refreshAgentRuntimeState() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_)
        return;
    // Anew each time: a key or a sign-in that became usable since is picked up here.
    replyRoad_ = agentProviderFactory_
                     ? agentProviderFactory_(teamAccessWorkspaceID_, backendAccessTokenProvider_)
                     : nullptr;
    // Covers a missing factory as well as one that returned null, so the road can be used below
    // without a test.
    if (!replyRoad_)
        replyRoad_ = AgentReplyRoad::none();
    const auto now = dateProvider_.now();
    if (replyRoad_->hasModelProvider()) {
        observable_.set(
            agentRuntimeState_,
            FeatureState<AgentRuntimeStatus>::ready({"Model provider", false, std::nullopt},
                                                    Freshness::live(now, std::nullopt)),
            WorkspaceStoreAspect::of(K::agentRuntime));
    } else if (state_.stubRepliesEnabled && environmentPolicy_.allowsSimulatedAgentOutput()) {
        observable_.set(agentRuntimeState_,
                        FeatureState<AgentRuntimeStatus>::ready({"Simulated", true, std::nullopt},
                                                                Freshness::fixture(now)),
                        WorkspaceStoreAspect::of(K::agentRuntime));
    } else {
        setAgentRuntimeUnavailable();
    }
}

// Ignores the workspace and the token provider and gives out the same road on each call, so a
// refresh keeps the road it was made with.
WorkspaceStore::ReplyProviderFactory WorkspaceStore::fixedAgentProvider(
    std::shared_ptr<AgentReplyRoad> road) {
    return [road = std::move(road)](const std::optional<TenantID<WorkspaceScope>>&,
                                    const std::shared_ptr<AccessTokenProviding>&) { return road; };
}

const std::shared_ptr<AgentReplyRoad>& WorkspaceStore::agentReplyProvider() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return replyRoad_;
}

const WorkspaceStore::ReplyProviderFactory& WorkspaceStore::agentProviderFactory() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return agentProviderFactory_;
}

// Only stored: the road in use stays until refreshAgentRuntimeState() next runs. The same holds
// for the token provider set below.
void WorkspaceStore::setAgentProviderFactory(ReplyProviderFactory factory) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    agentProviderFactory_ = std::move(factory);
}

const std::shared_ptr<AccessTokenProviding>& WorkspaceStore::backendAccessTokenProvider() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return backendAccessTokenProvider_;
}

void WorkspaceStore::setBackendAccessTokenProvider(std::shared_ptr<AccessTokenProviding> provider) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    backendAccessTokenProvider_ = std::move(provider);
}

// Nothing is surfaced before a first agent run was attempted, however bad the state. After that
// only the four troubled states count, so a ready one gives false.
bool WorkspaceStore::shouldSurfaceAgentRuntimeState() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!hasAttemptedAgentRun_)
        return false;
    const auto& v = agentRuntimeState_.variant();
    return std::holds_alternative<feature_state::Unavailable>(v) ||
           std::holds_alternative<feature_state::Degraded<AgentRuntimeStatus>>(v) ||
           std::holds_alternative<feature_state::Denied>(v) ||
           std::holds_alternative<feature_state::Failed>(v);
}

bool WorkspaceStore::canPresentShipIt() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return capabilities_.isAvailable(FeatureKey::shipIt) ||
           environmentPolicy_.allowsSimulatedAgentOutput();
}

bool WorkspaceStore::isRefreshing() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return isRefreshing_;
}

const std::optional<Timestamp>& WorkspaceStore::lastRefreshedAt() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return lastRefreshedAt_;
}

// One refresh: the mount it started for and who waits for its answer.
struct WorkspaceStore::RefreshRun {
    AgentExecutionValidityGate gate;
    // Never empty: refreshWorkspace() puts in a function that does nothing, so finishRefresh()
    // calls it without a test.
    std::function<void(bool)> done;
};

namespace {

// The order is the order of running, and continueRefresh() moves on by adding one: 0 is the user
// state, 5 the announcement. A new step needs its own case and must stand before announceStep,
// which ends the chain.
enum RefreshStep : int {
    userStateStep,
    selectedChannelStep,
    boardStep,
    authorDirectoryStep,
    usageStep,
    announceStep,
};

}  // namespace

// A call during a running refresh is answered false at once; it neither joins that refresh nor
// queues another.
void WorkspaceStore::refreshWorkspace(std::function<void(bool)> done) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!done)
        done = [](bool) {};
    if (!isTenantWorkActive_ || isRecoveryBlocked() || isRefreshing_) {
        done(false);
        return;
    }
    auto gate = captureAgentExecutionValidityGate();
    if (!gate) {
        done(false);
        return;
    }
    // Raised before the first step, so a second call made from within one of the steps is refused.
    observable_.set(isRefreshing_, true, WorkspaceStoreAspect::of(K::indicators));
    refreshAgentRuntimeState();
    continueRefresh(std::make_shared<RefreshRun>(RefreshRun{std::move(*gate), std::move(done)}),
                    userStateStep);
}

// The first step skips the gate test because the gate was captured just before, and the last one
// makes its own test below.
void WorkspaceStore::continueRefresh(std::shared_ptr<RefreshRun> run, int step) {
    // Each step starts once the one before has ended, and only while the mount the refresh
    // started for holds; the usage reconcile is followed by the last check instead.
    if (step != userStateStep && step != announceStep && !run->gate.isValid()) {
        finishRefresh(*run, false);
        return;
    }
    // The store is held weakly, so a step still waiting does not keep it alive; the run itself is
    // shared from step to step.
    std::function<void()> next = [weak = weak_from_this(), run, step] {
        if (auto self = weak.lock())
            self->continueRefresh(run, step + 1);
    };
    switch (step) {
        case userStateStep:
            pullUserStateFromSync(std::move(next));
            return;
        case selectedChannelStep:
            pullSelectedChannelFromSync(std::move(next));
            return;
        case boardStep:
            // The selection is read when this step begins, not when the refresh did. A channel
            // whose board flag is unset counts as no board, and the chain goes straight on.
            if (const auto* channel = selectedChannel(); channel && channel->isBoard == true)
                pullBoardFromSync(std::move(next));
            else
                next();
            return;
        case authorDirectoryStep:
            refreshAuthorDirectory(true, std::move(next));
            return;
        case usageStep:
            reconcileAgentUsage(std::move(next));
            return;
        default:
            break;
    }
    // The steps hand back no result, so success means that the mount held and recovery does not
    // block, not that each pull brought something.
    const bool succeeded = run->gate.isValid() && !isRecoveryBlocked();
    if (succeeded) {
        observable_.set(lastRefreshedAt_, std::optional(dateProvider_.now()),
                        WorkspaceStoreAspect::of(K::indicators));
        showToast("Workspace refreshed");
    }
    finishRefresh(*run, succeeded);
}

// A missing workspace or repository closes the capabilities at once. A missing gate, by contrast,
// leaves them as they are.
void WorkspaceStore::refreshCapabilities(std::shared_ptr<CapabilityRepository> repository,
                                         std::optional<TenantID<WorkspaceScope>> workspaceID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_ || isRecoveryBlocked())
        return;
    if (!workspaceID || !repository) {
        setCapabilities(CapabilitySnapshot::failClosed(workspaceID));
        return;
    }
    auto gate = captureAgentExecutionValidityGate();
    if (!gate)
        return;
    // Gives each fetch its own entry in the task map, so its end removes that entry and no other.
    const auto id = ++nextCapabilityRefresh_;
    capabilityRefreshTasks_[id] = StoreTask::start([weak = weak_from_this(), hop = hop_.get(),
                                                    repository = std::move(repository),
                                                    workspace = *workspaceID, gate = *gate,
                                                    id](std::stop_token stop) {
        std::optional<CapabilitySnapshot> snapshot;
        try {
            // Asked before the repository is, so a fetch whose mount has already gone makes no
            // request.
            if (gate.isValid() && !stop.stop_requested())
                snapshot = repository->snapshot(workspace, stop);
        } catch (const std::exception&) {
            // Fail closed below, never open.
        }
        // A stopped fetch posts nothing, so it cannot change the capabilities.
        if (stop.stop_requested())
            return;
        hop->post([weak, workspace, gate, id, snapshot = std::move(snapshot)] {
            auto self = weak.lock();
            if (!self)
                return;
            // Erased ahead of the mount test, so the entry goes even when the result is dropped.
            self->capabilityRefreshTasks_.erase(id);
            // A fetch for another mount never lands in this one.
            if (!self->isTenantWorkActive_ || !gate.isValid())
                return;
            // Empty when the fetch threw or was never made; both close the capabilities for this
            // workspace.
            self->setCapabilities(snapshot ? *snapshot : CapabilitySnapshot::failClosed(workspace));
        });
    });
    // Comes after the task is in the map, so the registration is complete by then.
    takeTenantChildTaskRegistrationObserver();
}

void WorkspaceStore::setTenantChildTaskRegistrationObserver(std::function<void()> observer) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    tenantChildTaskRegistrationObserver_ = std::move(observer);
}

// The flag is lowered before `done` is told, so a caller may start the next refresh from inside it
// without being refused as already refreshing.
void WorkspaceStore::finishRefresh(const RefreshRun& run, bool succeeded) {
    // Another workspace's refresh state is not this one's to clear.
    if (run.gate.isValid())
        observable_.set(isRefreshing_, false, WorkspaceStoreAspect::of(K::indicators));
    run.done(succeeded);
}

}  // namespace velnor
