// The user-state sync: the queued push, the pull that merges the backend's row into the store,
// and the compare-and-swap drain. Repository calls run on workers; their results come back
// through the executor and count only while the connection that asked is still the live one.

#include "core/stores/workspace/workspace_store_user_state_sync.h"

#include <algorithm>
#include <limits>

#include "core/foundation/exception_description.h"
#include "core/foundation/log.h"
#include "core/models/remote_user_state_text.h"
#include "core/stores/workspace/workspace_store.h"
#include "core/stores/workspace/workspace_user_state_rules.h"

namespace velnor {

namespace {

using K = WorkspaceStoreAspect::Kind;
using Failure = UserStateSyncFailure;

constexpr int kDrainAttempts = 3;
constexpr int kConflictsBeforeBlock = 3;

Failure failureFor(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ChannelSyncError& e) {
        switch (e.kind()) {
            case ChannelSyncError::Kind::notSignedIn:
            case ChannelSyncError::Kind::unauthorized:
                return Failure::authentication;
            case ChannelSyncError::Kind::payloadTooLarge:
                return Failure::payloadTooLarge;
            case ChannelSyncError::Kind::malformedRemoteUserState:
                return Failure::remoteRead;
            default:
                return Failure::transport;
        }
    } catch (...) {
        log::warning("workspace", "user state sync failed: {}", describeCurrentException());
        return Failure::transport;
    }
}

std::optional<RemoteUserState> decoded(const Json& json) {
    try {
        return json.get<RemoteUserState>();
    } catch (...) {
        log::warning("workspace", "user state not decoded: {}", describeCurrentException());
        return std::nullopt;
    }
}

// The memo of `pending`, made from its JSON when the connection holds none for its generation.
const PendingUserStateMemo& pendingMemo(UserStateSyncConnection& connection,
                                        const PersistedUserStateSyncEnvelope& pending) {
    auto& memo = connection.pendingMemo;
    if (!memo || memo->generation != pending.generation)
        memo = PendingUserStateMemo{pending.generation, decoded(pending.state),
                                    workspace_user_state::payloadFailure(pending.state), nullptr};
    return *memo;
}

// The size check as far as it is known: an entry the writer has not made yet is not known to be
// too large.
std::optional<Failure> knownPayloadFailure(const PendingUserStateMemo& memo) {
    if (!memo.source)
        return memo.payloadFailure;
    return memo.source->payloadCheck().value_or(std::nullopt);
}

bool isPayloadCheckWaiting(const PendingUserStateMemo& memo) {
    return memo.source && !memo.source->payloadCheck();
}

const auto noFailure = [](const std::optional<Failure>&) { return std::optional<Failure>(); };
const auto localPersistenceFailure = [](const std::optional<Failure>&) {
    return std::optional(Failure::localPersistence);
};
// Until then only `localPersistence` is known to go.
const auto clearedLocalPersistence = [](const std::optional<Failure>& before) {
    return before == Failure::localPersistence ? std::nullopt : before;
};
const auto keepFlag = [](const bool& before) { return before; };
const auto setFlag = [](const bool&) { return true; };
const auto clearFlag = [](const bool&) { return false; };

// A queueing's saved follow-up: an entry over the size limit says so; one that fits clears a
// `localPersistence` or `payloadTooLarge` failure, others stay. `entry` is the queued entry while
// the writer makes it; the check is read at its record's report.
std::function<std::optional<Failure>(const std::optional<Failure>&)> clearedQueueFailure(
    std::shared_ptr<const UserStateEntrySource> entry, std::optional<Failure> knownFailure) {
    return [entry = std::move(entry), knownFailure](const std::optional<Failure>& before) {
        if (entry ? entry->sizeFailure() : knownFailure)
            return std::optional(Failure::payloadTooLarge);
        if (before == Failure::localPersistence || before == Failure::payloadTooLarge)
            return std::optional<Failure>();
        return before;
    };
}

}  // namespace

Json UserStateEntrySource::make() const {
    Json json(state_);
    auto check = workspace_user_state::checkPayload(json);
    payloadFailure_ = check.failure;
    encodedSize_ = check.encodedSize;
    made_.store(true, std::memory_order_release);
    return json;
}

std::optional<std::optional<UserStateSyncFailure>> UserStateEntrySource::payloadCheck() const {
    if (!made_.load(std::memory_order_acquire))
        return std::nullopt;
    return payloadFailure_;
}

std::optional<UserStateSyncFailure> UserStateEntrySource::sizeFailure() const {
    if (const auto check = payloadCheck())
        return *check;
    if (learntFailure_)
        return *learntFailure_;
    // Neither the writer nor a neighbour told it: it is made here.
    (void)make();
    return payloadCheck().value_or(std::nullopt);
}

bool UserStateEntrySource::isChecked() const {
    return payloadCheck().has_value() || learntFailure_.has_value();
}

std::optional<std::size_t> UserStateEntrySource::knownSize() const {
    return made_.load(std::memory_order_acquire) ? encodedSize_ : learntSize_;
}

bool UserStateEntrySource::learnCheckFrom(const UserStateEntrySource& neighbour) const {
    const auto size = neighbour.knownSize();
    if (!size)
        return false;
    try {
        const auto mine = encodedJsonSizeFrom(state_, neighbour.state_, *size);
        learntFailure_ = workspace_user_state::payloadFailure(state_.version, mine);
        learntSize_ = mine;
    } catch (const Json::exception&) {
        // Text that cannot be encoded, as the check of its JSON finds it.
        learntFailure_ = std::optional(Failure::remoteRead);
    }
    return true;
}

void UserStateSyncRun::whenDone(std::function<void()> next) {
    if (done_)
        next();
    else
        waiters_.push_back(std::move(next));
}

void UserStateSyncRun::finish() {
    if (std::exchange(done_, true))
        return;
    // The run's worker has answered or is no longer wanted. It goes to the process here: its
    // closure holds the run, and released with the run it would release its own task, unseen by
    // joinAbandonedWorkers().
    worker = StoreTask();
    auto waiters = std::move(waiters_);
    for (auto& waiter : waiters)
        waiter();
}

void UserStateSyncRun::cancel() {
    cancelled_ = true;
    worker.cancel();
}

void afterUserStateSyncRuns(std::shared_ptr<UserStateSyncRun> first,
                            std::shared_ptr<UserStateSyncRun> second, std::function<void()> next) {
    const auto afterSecond = [second, next = std::move(next)] {
        if (second)
            second->whenDone(next);
        else
            next();
    };
    if (first)
        first->whenDone(afterSecond);
    else
        afterSecond();
}

UserStateSyncProcessFence& UserStateSyncProcessFence::shared() {
    static UserStateSyncProcessFence fence;
    return fence;
}

std::shared_ptr<UserStateSyncRun> UserStateSyncProcessFence::currentTask(
    const std::string& key) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : it->second.run;
}

void UserStateSyncProcessFence::enter(const std::string& key, const Uuid& token,
                                      std::shared_ptr<UserStateSyncRun> run) {
    entries_[key] = Entry{token, std::move(run)};
}

void UserStateSyncProcessFence::clear(const Uuid& token, const std::string& key) {
    const auto it = entries_.find(key);
    if (it != entries_.end() && it->second.token == token)
        entries_.erase(it);
}

UserStateSyncConnection& WorkspaceStore::userStateConnection() {
    if (!userStateConnection_)
        userStateConnection_ = std::make_shared<UserStateSyncConnection>();
    return *userStateConnection_;
}

void WorkspaceStore::stopUserStateConnection() {
    if (!userStateConnection_)
        return;
    auto& c = *userStateConnection_;
    if (c.pullTask)
        c.pullTask->cancel();
    c.pullTask.reset();
    c.pullTaskEpoch.reset();
    // The push run keeps its handle until it ends, so no new drain overlaps it.
    if (c.pushTask)
        c.pushTask->cancel();
    continueUserStateDrainAfterWrite();  // a run waiting on the writer ends now
    c.isWriteReady = false;
    c.observedRevision.reset();
    c.repository.reset();
    c.userID.reset();
    c.priorLocalPush.reset();
    c.priorProcessPush.reset();
}

void WorkspaceStore::queueLocalUserStateChange() {
    // Queued whether or not a backend was ever connected: queueing is what saves a settings-only
    // change, and the envelope waits on the device for the first connection.
    auto projection = currentRemoteUserState();
    if (state_.pendingUserStateSync)
        if (const auto& pending =
                pendingMemo(userStateConnection(), *state_.pendingUserStateSync).state)
            projection = RemoteUserState::merge(projection, *pending);
    enqueueUserStateProjection(std::move(projection), false);
}

bool WorkspaceStore::isUserStateActive() const {
    return isTenantWorkActive_ && !isRecoveryBlocked();
}

bool WorkspaceStore::isCurrentUserStateConnection(std::uint64_t epoch) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return isUserStateActive() && syncEpochs_.userStateConnection == epoch &&
           userStateConnection_ && userStateConnection_->repository && userStateConnection_->userID;
}

bool WorkspaceStore::isUserStateConnectionWriteReady() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return userStateConnection_ && userStateConnection_->isWriteReady;
}

bool WorkspaceStore::isUserStateSyncRunning() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return userStateConnection_ && (userStateConnection_->pullTask || userStateConnection_->pushTask);
}

std::optional<std::int64_t> WorkspaceStore::observedUserStateRevision() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return userStateConnection_ ? userStateConnection_->observedRevision : std::nullopt;
}

bool WorkspaceStore::isUserStateDrainBlockedByConflict() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return isUserStateDrainBlockedByConflict_;
}

void WorkspaceStore::setUserStateFailure(std::optional<UserStateSyncFailure> failure) {
    if (userStateConnection_)
        userStateConnection_->unwritten.failure.clear();
    set(&WorkspaceStoreState::userStateSyncFailure, failure, K::indicators);
}

void WorkspaceStore::setUnsyncedUserState(bool unsynced) {
    if (userStateConnection_)
        userStateConnection_->unwritten.unsynced.clear();
    set(&WorkspaceStoreState::hasUnsyncedUserState, unsynced, K::indicators);
}

void WorkspaceStore::setUserStateQueueBlock(bool blocked) {
    if (userStateConnection_)
        userStateConnection_->unwritten.queueBlock.clear();
    set(&WorkspaceStoreState::isUserStateQueueBlockedByInvalidMetadata, blocked, K::indicators);
}

void WorkspaceStore::updateUserStateFailure(UserStateFailureWrite write) {
    if (userStateConnection_ && !userStateConnection_->unwritten.failure.empty())
        userStateConnection_->unwritten.failure.addMade(write);
    set(&WorkspaceStoreState::userStateSyncFailure, write(state_.userStateSyncFailure),
        K::indicators);
}

void WorkspaceStore::handOverUserStateFailure(const WorkspacePersistResult& saved,
                                              UserStateFailureWrite ifWritten,
                                              UserStateFailureWrite ifRefused,
                                              UserStateFailureWrite onItsWay) {
    if (saved.kind != WorkspacePersistResult::Kind::accepted) {
        updateUserStateFailure(std::move(ifWritten));
        return;
    }
    auto& writes = userStateConnection().unwritten.failure;
    writes.add(state_.userStateSyncFailure, saved.generation, std::move(ifWritten),
               std::move(ifRefused), std::move(onItsWay));
    set(&WorkspaceStoreState::userStateSyncFailure, writes.value(), K::indicators);
}

void WorkspaceStore::handOverUnsyncedUserState(const WorkspacePersistResult& saved,
                                               UserStateFlagWrite ifWritten,
                                               UserStateFlagWrite ifRefused) {
    handOverUserStateFlag(&WorkspaceStoreState::hasUnsyncedUserState,
                          userStateConnection().unwritten.unsynced, saved, std::move(ifWritten),
                          std::move(ifRefused));
}

void WorkspaceStore::handOverUserStateQueueBlock(const WorkspacePersistResult& saved,
                                                 UserStateFlagWrite ifWritten,
                                                 UserStateFlagWrite ifRefused) {
    handOverUserStateFlag(&WorkspaceStoreState::isUserStateQueueBlockedByInvalidMetadata,
                          userStateConnection().unwritten.queueBlock, saved, std::move(ifWritten),
                          std::move(ifRefused));
}

void WorkspaceStore::handOverUserStateFlag(bool WorkspaceStoreState::*flag,
                                           UnwrittenUserStateWrites<bool>& writes,
                                           const WorkspacePersistResult& saved,
                                           UserStateFlagWrite ifWritten,
                                           UserStateFlagWrite ifRefused) {
    if (saved.kind != WorkspacePersistResult::Kind::accepted) {
        if (!writes.empty())
            writes.addMade(ifWritten);
        set(flag, ifWritten(state_.*flag), K::indicators);
        return;
    }
    writes.add(state_.*flag, saved.generation, std::move(ifWritten), std::move(ifRefused));
    set(flag, writes.value(), K::indicators);
}

void WorkspaceStore::settleUnwrittenUserStateFlags(std::uint64_t record, bool written) {
    if (!userStateConnection_)
        return;
    auto& unwritten = userStateConnection_->unwritten;
    // Each flag is what its steps wrote, in their order, each as its own record's report said.
    const auto settle = [&](auto field, auto& writes) {
        if (writes.empty())
            return;
        writes.settle(record, written);
        set(field, writes.value(), K::indicators);
    };
    settle(&WorkspaceStoreState::userStateSyncFailure, unwritten.failure);
    settle(&WorkspaceStoreState::hasUnsyncedUserState, unwritten.unsynced);
    settle(&WorkspaceStoreState::isUserStateQueueBlockedByInvalidMetadata, unwritten.queueBlock);
}

void WorkspaceStore::forgetUnwrittenUserStateFlags() {
    if (!userStateConnection_)
        return;
    auto& unwritten = userStateConnection_->unwritten;
    unwritten.failure.clear();
    unwritten.unsynced.clear();
    unwritten.queueBlock.clear();
}

std::optional<UserStateSyncFailure> WorkspaceStore::pendingUserStatePayloadFailure() const {
    if (!state_.pendingUserStateSync)
        return std::nullopt;
    if (!userStateConnection_)
        return workspace_user_state::payloadFailure(state_.pendingUserStateSync->state);
    return knownPayloadFailure(pendingMemo(*userStateConnection_, *state_.pendingUserStateSync));
}

bool WorkspaceStore::isPendingUserStatePayloadCheckWaiting() const {
    return state_.pendingUserStateSync && userStateConnection_ &&
           isPayloadCheckWaiting(pendingMemo(*userStateConnection_, *state_.pendingUserStateSync));
}

void WorkspaceStore::checkPendingUserStatePayloadNow() {
    // Made here, on the main thread, only where the sync cannot wait for the writer.
    if (isPendingUserStatePayloadCheckWaiting())
        (void)state_.pendingUserStateSync->state.get();
}

void WorkspaceStore::settlePendingUserStatePayloadCheck() {
    if (!state_.pendingUserStateSync || !userStateConnection_)
        return;
    auto& memo = userStateConnection_->pendingMemo;
    if (!memo || memo->generation != state_.pendingUserStateSync->generation || !memo->source)
        return;
    const auto check = memo->source->payloadCheck();
    if (!check)
        return;
    memo->payloadFailure = *check;
    memo->source.reset();
    // The queueing's write of the failure reads the check itself, in its place among the steps.
    if (memo->isVerdictAStepsWrite || !userStateConnection_->unwritten.failure.empty())
        return;
    if (*check) {
        setUserStateFailure(Failure::payloadTooLarge);
        return;
    }
    if (state_.userStateSyncFailure == Failure::payloadTooLarge)
        setUserStateFailure(std::nullopt);
}

void WorkspaceStore::startUserStateSync(std::shared_ptr<UserStateSyncing> repository,
                                        std::string userID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isUserStateActive() || !repository)
        return;
    auto& c = userStateConnection();
    auto priorLocal = c.pushTask;
    auto priorProcess =
        UserStateSyncProcessFence::shared().currentTask(workspace_user_state::fenceKey(userID));
    if (c.pullTask)
        c.pullTask->cancel();
    c.pullTask.reset();
    c.pullTaskEpoch.reset();
    if (c.pushTask)
        c.pushTask->cancel();
    continueUserStateDrainAfterWrite();  // a run waiting on the writer ends now
    ++syncEpochs_.userStateConnection;   // unsigned: wraps at the maximum
    c.observedRevision.reset();
    c.repository = std::move(repository);
    c.userID = std::move(userID);
    c.isWriteReady = false;
    isUserStateDrainBlockedByConflict_ = false;
    c.priorLocalPush = std::move(priorLocal);
    c.priorProcessPush = std::move(priorProcess);
    if (state_.isUserStateQueueBlockedByInvalidMetadata)
        return;
    checkPendingUserStatePayloadNow();
    if (pendingUserStatePayloadFailure()) {
        setUserStateFailure(Failure::payloadTooLarge);
        return;
    }
    scheduleUserStatePull(nullptr, nullptr);
}

std::shared_ptr<UserStateSyncRun> WorkspaceStore::scheduleUserStatePull(
    std::shared_ptr<UserStateSyncRun> localPush, std::shared_ptr<UserStateSyncRun> processPush) {
    auto& c = userStateConnection();
    if (!isUserStateActive() || !c.repository || !c.userID)
        return nullptr;
    const auto epoch = syncEpochs_.userStateConnection;
    if (c.pullTaskEpoch == epoch && c.pullTask)
        return c.pullTask;
    auto run = std::make_shared<UserStateSyncRun>();
    c.pullTask = run;
    c.pullTaskEpoch = epoch;
    afterUserStateSyncRuns(
        localPush ? localPush : c.priorLocalPush, processPush ? processPush : c.priorProcessPush,
        [weak = weak_from_this(), epoch, run] {
            auto self = weak.lock();
            if (!self || run->isCancelled() || !self->isCurrentUserStateConnection(epoch)) {
                run->finish();
                return;
            }
            self->performUserStatePull(epoch, run, [weak, epoch, run] {
                if (auto again = weak.lock())
                    again->finishUserStatePull(epoch);
                run->finish();
            });
        });
    return run;
}

void WorkspaceStore::finishUserStatePull(std::uint64_t epoch) {
    auto& c = userStateConnection();
    if (c.pullTaskEpoch != epoch)
        return;
    c.pullTask.reset();
    c.pullTaskEpoch.reset();
    c.priorLocalPush.reset();
    c.priorProcessPush.reset();
}

void WorkspaceStore::performUserStatePull(std::uint64_t epoch,
                                          std::shared_ptr<UserStateSyncRun> run,
                                          std::function<void()> done) {
    if (!isCurrentUserStateConnection(epoch)) {
        done();
        return;
    }
    auto& c = userStateConnection();
    run->worker = StoreTask::start([repository = c.repository, userID = *c.userID, hop = hop_.get(),
                                    weak = weak_from_this(), epoch, done](std::stop_token stop) {
        std::optional<VersionedRemoteUserState> snapshot;
        std::exception_ptr error;
        try {
            snapshot = repository->pullUserState(userID, stop);
        } catch (...) {
            error = std::current_exception();
        }
        // Moved, never copied: the main thread, which reads the error, then holds its one
        // reference and frees it (ThreadSanitizer cannot see exception_ptr's reference count).
        const bool posted = hop->post([weak, epoch, done, snapshot = std::move(snapshot),
                                       error = std::move(error)] {
            if (auto self = weak.lock())
                self->applyPulledUserState(epoch, snapshot, error);
            done();
        });
        if (!posted)
            return;
    });
}

void WorkspaceStore::applyPulledUserState(std::uint64_t epoch,
                                          const std::optional<VersionedRemoteUserState>& snapshot,
                                          const std::exception_ptr& error) {
    if (!isCurrentUserStateConnection(epoch))
        return;
    if (error || !snapshot) {
        setUserStateFailure(error ? failureFor(error) : Failure::transport);
        return;
    }
    if (const auto failure = userStateSnapshotFailure(*snapshot, true)) {
        setUserStateFailure(failure);
        return;
    }
    auto& c = userStateConnection();
    c.observedRevision = snapshot->revision;
    isUserStateDrainBlockedByConflict_ = false;
    const auto pending = state_.pendingUserStateSync
                             ? pendingMemo(c, *state_.pendingUserStateSync).state
                             : std::nullopt;
    auto base = currentRemoteUserState();
    if (pending)
        base = RemoteUserState::merge(base, *pending);
    const auto merged = sanitizingCalendarEvents(
        RemoteUserState::merge(base, snapshot->state.value_or(RemoteUserState{})));
    applyDeferringPersistence(merged);
    c.isWriteReady = true;
    if (snapshot->revision > 0) {
        if (state_.pendingUserStateSync && pending &&
            state_.pendingUserStateSync->generation ==
                state_.durablePendingUserStateSyncGeneration &&
            !state_.hasUnqueuedUserStateProjection && snapshot->state == pending &&
            merged == *pending) {
            acknowledgeUserStateAttempt(*state_.pendingUserStateSync, epoch);
            return;
        }
        if (!state_.pendingUserStateSync && snapshot->state == merged) {
            const bool acknowledging = std::ranges::any_of(
                c.saves, [](const auto& entry) { return entry.second.acknowledged.has_value(); });
            const auto saved = persist();
            if (saved.kind != WorkspacePersistResult::Kind::failed) {
                handOverUnsyncedUserState(saved, clearFlag, keepFlag);
                handOverUserStateFailure(saved, noFailure, localPersistenceFailure);
                watchUserStateSave(
                    saved,
                    {.readMerge = acknowledging ? std::make_shared<const RemoteUserState>(merged)
                                                : nullptr});
            } else {
                setUserStateFailure(Failure::localPersistence);
            }
            return;
        }
    }
    enqueueUserStateProjection(merged, true);
}

void WorkspaceStore::applyDeferringPersistence(const RemoteUserState& state) {
    isDeferringRemoteApplyPersistence_ = true;
    applyRemoteUserState(state);
    isDeferringRemoteApplyPersistence_ = false;
}

std::optional<UserStateSyncFailure> WorkspaceStore::userStateSnapshotFailure(
    const VersionedRemoteUserState& snapshot, bool permitsLegacyStateAtRevisionZero) const {
    if (snapshot.revision < 0)
        return Failure::remoteRead;
    if (snapshot.revision == 0) {
        if (!snapshot.state)
            return std::nullopt;
        if (!permitsLegacyStateAtRevisionZero)
            return Failure::remoteRead;
    } else if (!snapshot.state) {
        return Failure::remoteRead;
    }
    return workspace_user_state::payloadFailure(Json(*snapshot.state));
}

void WorkspaceStore::enqueueUserStateProjection(RemoteUserState projection,
                                                bool reusingMatchingPending, bool saveRefused) {
    const auto save = [&] {
        if (!saveRefused)
            return persist();
        // Memory now holds what the disk lacks.
        set(&WorkspaceStoreState::hasUnsavedChanges, true, K::indicators);
        return WorkspacePersistResult{WorkspacePersistResult::Kind::failed,
                                      WorkspacePersistenceFailure::repository, 0};
    };
    // Moved along, never copied: it holds every channel of the workspace.
    auto s = sanitizingCalendarEvents(std::move(projection));
    if (s.version != RemoteUserState::currentVersion) {
        recordUserStateQueueFailure(Failure::localPersistence, true);
        return;
    }
    if (reusingMatchingPending && state_.pendingUserStateSync && isPendingUserState(s)) {
        const auto saved = save();
        if (saved.kind == WorkspacePersistResult::Kind::failed) {
            setUserStateFailure(Failure::localPersistence);
            return;
        }
        watchUserStateSave(saved, {});
        auto& c = userStateConnection();
        const auto& memo = pendingMemo(c, *state_.pendingUserStateSync);
        if (saved.kind == WorkspacePersistResult::Kind::accepted && memo.source)
            noteUserStateEntryOnItsWay(saved.generation, memo.source);
        const bool tooLarge = pendingUserStatePayloadFailure().has_value();
        handOverUserStateFailure(saved, clearedQueueFailure(memo.source, memo.payloadFailure),
                                 localPersistenceFailure,
                                 memo.source ? clearedLocalPersistence : UserStateFailureWrite());
        if (saved.kind == WorkspacePersistResult::Kind::accepted)
            c.pendingMemo->isVerdictAStepsWrite = true;
        if (!tooLarge)
            resumeUserStateSyncAfterWrite(saved, memo.source);
        return;
    }
    const auto last = state_.lastUserStateSyncGeneration.value_or(0);
    // The counter is spent: a generation past the largest cannot be handed out.
    if (last == std::numeric_limits<std::uint64_t>::max()) {
        recordUserStateQueueFailure(Failure::localPersistence, true);
        return;
    }
    // The one encoding of this generation is the writer's, made as it saves the record that
    // carries it; its size check comes back with the write's outcome (a turn later), and the
    // queue sends nothing until then. Its state is kept beside it, which its JSON reads back as
    // (every entry round-trips), so the queue decodes nothing.
    const auto generation = last + 1;
    auto source = std::make_shared<const UserStateEntrySource>(s);
    const auto entry = source;
    set(&WorkspaceStoreState::hasUnqueuedUserStateProjection, false, K::indicators);
    set(&WorkspaceStoreState::lastUserStateSyncGeneration, std::optional(generation),
        K::indicators);
    userStateConnection().pendingMemo =
        PendingUserStateMemo{generation, std::move(s), std::nullopt, source};
    // The entry replaced holds the JSON the writer made of it: freed on the writer's thread.
    auto replaced = state_.pendingUserStateSync;
    set(&WorkspaceStoreState::pendingUserStateSync,
        std::optional(
            PersistedUserStateSyncEnvelope{generation, SharedJson::deferred(std::move(source))}),
        K::indicators);
    if (replaced)
        releaseOnWriterThread(std::move(*replaced));
    setUnsyncedUserState(true);
    const auto saved = save();
    if (saved.kind == WorkspacePersistResult::Kind::failed) {
        setUserStateFailure(Failure::localPersistence);
        return;
    }
    watchUserStateSave(saved, {});
    if (saved.kind == WorkspacePersistResult::Kind::accepted) {
        userStateConnection().pendingMemo->isVerdictAStepsWrite = true;
        noteUserStateEntryOnItsWay(saved.generation, entry);
    }
    handOverUserStateQueueBlock(saved, clearFlag, keepFlag);
    handOverUserStateFailure(saved, clearedQueueFailure(entry, std::nullopt),
                             localPersistenceFailure, clearedLocalPersistence);
    resumeUserStateSyncAfterWrite(saved, entry);
}

void WorkspaceStore::resumeUserStateSyncAfterWrite(
    const WorkspacePersistResult& saved, std::shared_ptr<const UserStateEntrySource> entry) {
    ++userStateResumeAsks_;
    if (saved.kind != WorkspacePersistResult::Kind::accepted) {
        resumeUserStateSyncForCurrentConnection();
        return;
    }
    // A record the writer still holds is not on the device: the queue goes on at its report.
    oweUserStateResume(saved.generation, false, std::move(entry));
}

void WorkspaceStore::oweUserStateResume(std::uint64_t record, bool evenIfRefused,
                                        std::shared_ptr<const UserStateEntrySource> entry) {
    auto& c = userStateConnection();
    const auto epoch = syncEpochs_.userStateConnection;
    if (!isUserStateActive() || !c.repository || !c.userID || isUserStateDrainBlockedByConflict_ ||
        state_.isUserStateQueueBlockedByInvalidMetadata)
        return;
    std::optional<UserStateResumeKind> kind;
    if (c.isWriteReady) {
        if (!(c.pushTask && c.pushTaskEpoch == epoch))
            kind = UserStateResumeKind::drain;
    } else if (!(c.pullTask && c.pullTaskEpoch == epoch)) {
        kind = UserStateResumeKind::pull;
    }
    if (!kind)
        return;
    // A step's save is a record of its own, so a retry may only come to owe on it later: the
    // retry's owing is the one that stands.
    c.resumesAwaitingWrite[record] = {epoch, *kind, evenIfRefused, std::move(entry)};
}

void WorkspaceStore::payOwedUserStateResume(UserStateResumeKind kind) {
    // A pull made the connection write-ready since the step: its own follow-up went on with the
    // queue. The read the step asked for waits for no size check.
    if (kind == UserStateResumeKind::pull) {
        if (isUserStateConnectionWriteReady())
            return;
        checkPendingUserStatePayloadNow();
    }
    resumeUserStateSyncForCurrentConnection();
}

bool WorkspaceStore::isPendingUserState(const RemoteUserState& state) {
    const auto& pending = *state_.pendingUserStateSync;
    const auto& memo = userStateConnection().pendingMemo;
    // This store's own entry is its state's JSON: compare the states, without making it.
    if (memo && memo->generation == pending.generation && memo->source)
        return memo->state == state;
    // A restored entry is compared as the state it reads as: keys it holds that this version
    // does not read, or members spelt out as null, make it no other state.
    const auto& restored = pendingMemo(userStateConnection(), pending).state;
    return restored && *restored == state;
}

void WorkspaceStore::recordUserStateQueueFailure(UserStateSyncFailure failure,
                                                 bool workspaceIsDirty) {
    setUserStateFailure(failure);
    setUnsyncedUserState(true);
    set(&WorkspaceStoreState::hasUnqueuedUserStateProjection, true, K::indicators);
    if (workspaceIsDirty)
        set(&WorkspaceStoreState::hasUnsavedChanges, true, K::indicators);
}

void WorkspaceStore::resumeUserStateSyncForCurrentConnection() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    ++userStateResumeAsks_;
    auto& c = userStateConnection();
    if (!isUserStateActive() || !c.repository || !c.userID || isUserStateDrainBlockedByConflict_ ||
        state_.isUserStateQueueBlockedByInvalidMetadata)
        return;
    // The queued envelope is not on the device yet (a change queued while a run was under way
    // that has ended since): the resume is made once the record holding it is written.
    if (const auto& pending = state_.pendingUserStateSync;
        pending && pending->generation != state_.durablePendingUserStateSyncGeneration)
        if (const auto record = firstPendingUserStateRecord()) {
            oweUserStateResume(*record, true);
            return;
        }
    // The envelope went out with an acknowledgement whose record is on its way: refused, it
    // comes back to be sent, and the resume is made at that report, as after a refusal at once.
    if (!state_.pendingUserStateSync) {
        const auto acknowledging =
            std::find_if(c.saves.rbegin(), c.saves.rend(),
                         [](const auto& entry) { return entry.second.acknowledged.has_value(); });
        if (acknowledging != c.saves.rend()) {
            oweUserStateResume(acknowledging->first, true);
            return;
        }
    }
    // No record on its way carries the queued entry (its save was refused as it was handed
    // over): nothing will make it but this.
    checkPendingUserStatePayloadNow();
    if (pendingUserStatePayloadFailure()) {
        setUserStateFailure(Failure::payloadTooLarge);
        return;
    }
    if (c.isWriteReady)
        startUserStateDrainIfPossible();
    else
        scheduleUserStatePull(nullptr, nullptr);
}

void WorkspaceStore::pullUserStateFromSync(std::function<void()> done) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!done)
        done = [] {};
    if (!isUserStateActive() || state_.isUserStateQueueBlockedByInvalidMetadata) {
        done();
        return;
    }
    checkPendingUserStatePayloadNow();
    if (pendingUserStatePayloadFailure()) {
        setUserStateFailure(Failure::payloadTooLarge);
        done();
        return;
    }
    const auto run = scheduleUserStatePull(userStateConnection().pushTask, nullptr);
    if (run)
        run->whenDone(std::move(done));
    else
        done();
}

void WorkspaceStore::retryUserStateSync() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isUserStateActive())
        return;
    isUserStateDrainBlockedByConflict_ = false;
    ++userStateBlockLifts_;
    updateUserStateFailure([](const std::optional<Failure>& before) {
        return before == Failure::conflict ? std::nullopt : before;
    });
    resumeUserStateSyncForCurrentConnection();
}

void WorkspaceStore::startUserStateDrainIfPossible() {
    auto& c = userStateConnection();
    const auto& pending = state_.pendingUserStateSync;
    if (pending && pending->generation == state_.durablePendingUserStateSyncGeneration)
        checkPendingUserStatePayloadNow();
    if (!isUserStateActive() || c.pushTask || !c.repository || !c.userID || !pending ||
        pending->generation != state_.durablePendingUserStateSyncGeneration || !c.isWriteReady ||
        !c.observedRevision || isUserStateDrainBlockedByConflict_ ||
        pendingUserStatePayloadFailure())
        return;
    const auto epoch = syncEpochs_.userStateConnection;
    const auto key = workspace_user_state::fenceKey(*c.userID);
    auto& fence = UserStateSyncProcessFence::shared();
    const auto processTask = fence.currentTask(key);
    const auto token = Uuid::random();
    if (processTask)
        c.isWriteReady = false;  // the other store's push may change the row: read it again
    auto run = std::make_shared<UserStateSyncRun>();
    c.pushTask = run;
    c.pushTaskEpoch = epoch;
    fence.enter(key, token, run);
    const auto end = [weak = weak_from_this(), epoch, key, token, run](bool again) {
        UserStateSyncProcessFence::shared().clear(token, key);
        if (auto self = weak.lock()) {
            auto& connection = self->userStateConnection();
            if (connection.pushTaskEpoch == epoch && connection.pushTask == run) {
                connection.pushTask.reset();
                connection.pushTaskEpoch.reset();
                if (again)
                    self->resumeUserStateSyncForCurrentConnection();
            }
        }
        run->finish();
    };
    afterUserStateSyncRuns(processTask, nullptr, [weak = weak_from_this(), epoch, run, end] {
        auto self = weak.lock();
        if (!self || run->isCancelled() || !self->isCurrentUserStateConnection(epoch)) {
            end(false);
            return;
        }
        const auto drain = [weak, epoch, run, end] {
            auto store = weak.lock();
            if (!store || run->isCancelled() || !store->isCurrentUserStateConnection(epoch) ||
                !store->userStateConnection().isWriteReady) {
                end(false);
                return;
            }
            store->drainUserStateQueue(epoch, run, 0, 0, end);
        };
        if (self->userStateConnection().isWriteReady)
            drain();
        else
            self->performUserStatePull(epoch, run, drain);
    });
}

bool WorkspaceStore::userStateDrainMayContinue(std::uint64_t epoch) const {
    return isCurrentUserStateConnection(epoch) && userStateConnection_->isWriteReady;
}

void WorkspaceStore::drainUserStateQueue(std::uint64_t epoch, std::shared_ptr<UserStateSyncRun> run,
                                         int attempt, int conflicts,
                                         std::function<void(bool)> end) {
    // A change queued while the run was under way is on its way to the device: the next attempt,
    // or the end-of-run rule, waits for the writer's report of it and is made then on what the
    // disk holds.
    if (!run->isCancelled() && isCurrentUserStateConnection(epoch) &&
        awaitPendingUserStateRecord([weak = weak_from_this(), epoch, run, attempt, conflicts, end] {
            if (const auto self = weak.lock())
                self->drainUserStateQueue(epoch, run, attempt, conflicts, end);
            else
                end(false);
        }))
        return;
    if (attempt == kDrainAttempts) {
        // A run stopped or outlived by its connection while it waited asks for no other.
        if (run->isCancelled() || !isCurrentUserStateConnection(epoch)) {
            end(false);
            return;
        }
        const auto& pending = state_.pendingUserStateSync;
        end(pending && pending->generation == state_.durablePendingUserStateSyncGeneration &&
            !isUserStateDrainBlockedByConflict_ && !state_.userStateSyncFailure);
        return;
    }
    if (run->isCancelled() || !userStateDrainMayContinue(epoch)) {
        end(false);
        return;
    }
    auto& c = userStateConnection();
    const auto& pending = state_.pendingUserStateSync;
    if (pending && pending->generation == state_.durablePendingUserStateSyncGeneration)
        checkPendingUserStatePayloadNow();
    if (!pending || pending->generation != state_.durablePendingUserStateSyncGeneration ||
        !c.observedRevision || pendingUserStatePayloadFailure()) {
        end(false);
        return;
    }
    const auto& state = pendingMemo(c, *pending).state;
    if (!state) {
        end(false);
        return;
    }
    const auto expected = *c.observedRevision;
    if (expected == std::numeric_limits<std::int64_t>::max()) {
        setUserStateFailure(Failure::remoteRead);
        showToast(std::string(kUnsyncedUserStateToast));
        end(false);
        return;
    }
    run->worker =
        // Shared, not copied into each hop; the answer needs only the envelope's generation.
        StoreTask::start([repository = c.repository, userID = *c.userID,
                          sent = std::make_shared<const RemoteUserState>(*state),
                          envelope = std::make_shared<const PersistedUserStateSyncEnvelope>(
                              PersistedUserStateSyncEnvelope{pending->generation, Json()}),
                          expected, hop = hop_.get(), weak = weak_from_this(), epoch, run, attempt,
                          conflicts, end](std::stop_token stop) {
            std::optional<UserStateCASResult> answer;
            std::exception_ptr error;
            try {
                answer = repository->compareAndSwapUserState(userID, *sent, expected, stop);
            } catch (...) {
                error = std::current_exception();
            }
            // The answer and the error are moved, never copied, as in the pull above.
            const bool posted = hop->post([weak, epoch, run, attempt, conflicts, end, envelope,
                                           sent, expected, answer = std::move(answer),
                                           error = std::move(error)] {
                auto self = weak.lock();
                if (!self) {
                    end(false);
                    return;
                }
                self->handleUserStateAnswer(epoch, run, attempt, conflicts, end, *envelope, *sent,
                                            expected, answer, error);
            });
            if (!posted)
                return;
        });
}

void WorkspaceStore::handleUserStateAnswer(std::uint64_t epoch,
                                           std::shared_ptr<UserStateSyncRun> run, int attempt,
                                           int conflicts, std::function<void(bool)> end,
                                           const PersistedUserStateSyncEnvelope& envelope,
                                           const RemoteUserState& sent, std::int64_t expected,
                                           const std::optional<UserStateCASResult>& answer,
                                           const std::exception_ptr& error) {
    const auto fail = [&](Failure failure) {
        setUserStateFailure(failure);
        showToast(std::string(kUnsyncedUserStateToast));
        end(false);
    };
    if (error || !answer) {
        if (isCurrentUserStateConnection(epoch))
            fail(error ? failureFor(error) : Failure::transport);
        else
            end(false);
        return;
    }
    // A stopped or restarted connection acknowledges nothing, even an applied write.
    if (run->isCancelled() || !isCurrentUserStateConnection(epoch)) {
        end(false);
        return;
    }
    auto& c = userStateConnection();
    if (std::holds_alternative<UserStateCASResult::PayloadTooLarge>(answer->outcome)) {
        setUnsyncedUserState(true);
        fail(Failure::payloadTooLarge);
        return;
    }
    if (const auto* applied = std::get_if<UserStateCASResult::Applied>(&answer->outcome)) {
        if (applied->revision != expected + 1) {
            fail(Failure::remoteRead);
            return;
        }
        c.observedRevision = applied->revision;
        isUserStateDrainBlockedByConflict_ = false;
        setUserStateFailure(std::nullopt);
        if (!acknowledgeUserStateAttempt(envelope, epoch)) {
            end(false);
            return;
        }
        drainUserStateQueue(epoch, run, attempt + 1, conflicts, end);
        return;
    }
    const auto& snapshot = std::get<UserStateCASResult::Conflict>(answer->outcome).snapshot;
    if (const auto failure = userStateSnapshotFailure(snapshot, false)) {
        fail(*failure);
        return;
    }
    if (snapshot.revision == expected) {
        fail(Failure::remoteRead);
        return;
    }
    c.observedRevision = snapshot.revision;
    setUserStateFailure(std::nullopt);
    if (snapshot.state == sent) {
        isUserStateDrainBlockedByConflict_ = false;
        if (!acknowledgeUserStateAttempt(envelope, epoch)) {
            end(false);
            return;
        }
        drainUserStateQueue(epoch, run, attempt + 1, conflicts, end);
        return;
    }
    auto base = currentRemoteUserState();
    if (state_.pendingUserStateSync)
        if (const auto& pending = pendingMemo(c, *state_.pendingUserStateSync).state)
            base = RemoteUserState::merge(base, *pending);
    const auto merged = sanitizingCalendarEvents(
        RemoteUserState::merge(base, snapshot.state.value_or(RemoteUserState{})));
    applyDeferringPersistence(merged);
    enqueueUserStateProjection(merged, false);
    const auto& pending = state_.pendingUserStateSync;
    // A failure here is the queueing's own (the save was refused): no write will report.
    if (!isCurrentUserStateConnection(epoch) || !pending || state_.hasUnqueuedUserStateProjection ||
        state_.userStateSyncFailure || pendingUserStatePayloadFailure()) {
        end(false);
        return;
    }
    // The count is made at the report of the record carrying the merge, as if the queueing had
    // saved at once: a change or retry made meanwhile comes after it.
    const UserStateMergeMarks atMerge{userStateBlockLifts_, toastTicket_, userStateResumeAsks_};
    const auto mergeGeneration = pending->generation;
    // The merge's own entry, whose size check comes with its record's report.
    const auto mergeEntry = c.pendingMemo && c.pendingMemo->generation == mergeGeneration
                                ? c.pendingMemo->source
                                : nullptr;
    if (pending->generation != state_.durablePendingUserStateSyncGeneration) {
        const auto record = firstPendingUserStateRecord();
        if (!record) {
            end(false);
            return;
        }
        awaitUserStateRecord(*record, [weak = weak_from_this(), epoch, run, attempt, conflicts,
                                       mergeGeneration, mergeEntry, atMerge, end](bool written) {
            if (const auto self = weak.lock())
                self->countUserStateConflict(epoch, run, attempt, conflicts,
                                             {mergeGeneration, mergeEntry}, atMerge, written, end);
            else
                end(false);
        });
        return;
    }
    countUserStateConflict(epoch, run, attempt, conflicts, {mergeGeneration, mergeEntry}, atMerge,
                           true, std::move(end));
}

void WorkspaceStore::countUserStateConflict(std::uint64_t epoch,
                                            std::shared_ptr<UserStateSyncRun> run, int attempt,
                                            int conflicts, UserStateMergeEntry merge,
                                            UserStateMergeMarks atMerge, bool written,
                                            std::function<void(bool)> end) {
    if (run->isCancelled() || !isCurrentUserStateConnection(epoch)) {
        end(false);
        return;
    }
    // A step made while the merge's record was on its way came after the run's end, and a step
    // that asked for the queue to go on asks it of the run's end.
    const bool askedSinceMerge = userStateResumeAsks_ != atMerge.resumeAsks;
    // Not saved, or over the size limit: the run ends at the merge, as its queueing would end it.
    const auto& pending = state_.pendingUserStateSync;
    const bool mergeIsPending = pending && pending->generation == merge.generation;
    if (!written || (mergeIsPending ? pendingUserStatePayloadFailure().has_value()
                                    : merge.entry && merge.entry->sizeFailure().has_value())) {
        end(askedSinceMerge);
        return;
    }
    // A change queued since is checked by the next attempt, as one queued during it would be.
    if (!pending) {
        end(false);
        return;
    }
    if (conflicts + 1 >= kConflictsBeforeBlock) {
        // The block came with the merge's save, and so did its toast: a toast shown since stands
        // over it. A local change or a retry made while the merge's record was on its way came
        // after the block and lifted it again.
        const bool toastStands = toastTicket_ == atMerge.toasts;
        if (userStateBlockLifts_ != atMerge.blockLifts) {
            setUnsyncedUserState(true);
            if (toastStands)
                showToast(std::string(kUnsyncedUserStateToast));
            end(askedSinceMerge);
            return;
        }
        isUserStateDrainBlockedByConflict_ = true;
        setUnsyncedUserState(true);
        setUserStateFailure(Failure::conflict);
        if (toastStands)
            showToast(std::string(kUnsyncedUserStateToast));
        end(false);
        return;
    }
    drainUserStateQueue(epoch, run, attempt + 1, conflicts + 1, std::move(end));
}

bool WorkspaceStore::awaitPendingUserStateRecord(std::function<void()> then) {
    const auto& pending = state_.pendingUserStateSync;
    if (!pending || pending->generation == state_.durablePendingUserStateSyncGeneration ||
        !isPendingUserStateRecordOnItsWay())
        return false;
    awaitUserStateRecord(persistGeneration_, [then = std::move(then)](bool) { then(); });
    return true;
}

void WorkspaceStore::awaitUserStateRecord(std::uint64_t record,
                                          std::function<void(bool written)> then) {
    auto& c = userStateConnection();
    c.afterWriteGeneration = record;
    c.afterWrite = std::move(then);
}

void WorkspaceStore::continueUserStateDrainAfterWrite(bool written) {
    if (!userStateConnection_ || !userStateConnection_->afterWrite)
        return;
    std::exchange(userStateConnection_->afterWrite, nullptr)(written);
}

void WorkspaceStore::watchUserStateSave(const WorkspacePersistResult& saved, UserStateSave save) {
    if (saved.kind != WorkspacePersistResult::Kind::accepted)
        return;
    save.lastGeneration = state_.lastUserStateSyncGeneration;
    save.generation = saved.generation;
    userStateConnection().saves[saved.generation] = std::move(save);
}

void WorkspaceStore::noteUserStateEntryOnItsWay(std::uint64_t record,
                                                std::shared_ptr<const UserStateEntrySource> entry) {
    userStateConnection().entriesOnTheirWay.emplace_back(record, std::move(entry));
}

void WorkspaceStore::learnReportedUserStateChecks(std::uint64_t record) {
    auto& c = *userStateConnection_;
    std::vector<std::shared_ptr<const UserStateEntrySource>> reported;
    while (!c.entriesOnTheirWay.empty() && c.entriesOnTheirWay.front().first <= record) {
        reported.push_back(std::move(c.entriesOnTheirWay.front().second));
        c.entriesOnTheirWay.pop_front();
    }
    if (reported.empty())
        return;
    // The newest the writer made carries the check of those it skipped, each one change from the
    // next; those after it, and a report that made none, go on from the last entry known before.
    // Each costs what changed between two neighbours, never an encoding of the whole state.
    for (std::size_t i = reported.size() - 1; i > 0; --i)
        if (!reported[i - 1]->isChecked() && reported[i]->isChecked())
            reported[i - 1]->learnCheckFrom(*reported[i]);
    const UserStateEntrySource* previous = c.lastCheckedEntry.get();
    for (const auto& entry : reported) {
        if (!entry->isChecked() && previous && previous->isChecked())
            entry->learnCheckFrom(*previous);
        previous = entry.get();
    }
    if (reported.back()->isChecked())
        c.lastCheckedEntry = reported.back();
}

std::optional<UserStateResumeKind> WorkspaceStore::settleUserStateSaves(
    std::uint64_t generation, UserStateSaveOutcome outcome) {
    if (!userStateConnection_)
        return std::nullopt;
    learnReportedUserStateChecks(generation);
    auto& c = *userStateConnection_;
    // Saves the writer skipped for a newer one never report: this report is theirs too. Each
    // report decides for its own saves, as a save made at once would have: a later record that
    // holds the same state overturns nothing.
    std::vector<UserStateSave> settled;
    const auto last = c.saves.upper_bound(generation);
    for (auto it = c.saves.begin(); it != last; ++it)
        settled.push_back(std::move(it->second));
    c.saves.erase(c.saves.begin(), last);
    std::vector<OwedUserStateResume> resumes;
    const auto lastResume = c.resumesAwaitingWrite.upper_bound(generation);
    for (auto it = c.resumesAwaitingWrite.begin(); it != lastResume; ++it)
        resumes.push_back(it->second);
    c.resumesAwaitingWrite.erase(c.resumesAwaitingWrite.begin(), lastResume);
    const bool written = outcome == UserStateSaveOutcome::written;
    const bool refused = outcome == UserStateSaveOutcome::failed;
    // A refused record resumes only what waited for its report whatever it said; a step made for
    // an earlier connection asks nothing of this one.
    std::optional<UserStateResumeKind> resumesNow;
    for (const auto& owed : resumes)
        if (owed.epoch == syncEpochs_.userStateConnection &&
            (written || (refused && owed.evenIfRefused)) &&
            !(owed.entry && owed.entry->sizeFailure()) &&
            (!resumesNow || owed.kind == UserStateResumeKind::drain))
            resumesNow = owed.kind;
    if (refused)
        for (std::size_t i = 0; i < settled.size(); ++i)
            failUserStateSave(settled[i], std::span(settled).subspan(i + 1));
    // An acknowledgement's envelope, with the JSON the writer made of it.
    if (std::ranges::any_of(settled,
                            [](const auto& save) { return save.acknowledged.has_value(); }))
        releaseOnWriterThread(std::move(settled));
    settleUnwrittenUserStateFlags(generation, !refused);
    if (c.afterWrite && generation >= c.afterWriteGeneration) {
        continueUserStateDrainAfterWrite(written);
        return std::nullopt;
    }
    return resumesNow;
}

void WorkspaceStore::failUserStateSave(const UserStateSave& save,
                                       std::span<const UserStateSave> alsoRefused) {
    // The queue's flags go back by the steps' own refused writes; what is left is the envelope an
    // acknowledgement took out of the queue.
    if (!save.acknowledged)
        return;
    // A change queued since, or a reset, has a save of its own that decides the queue; the
    // acknowledgement's refusal came before that change, and was said then.
    if (state_.lastUserStateSyncGeneration != save.lastGeneration) {
        if (state_.lastUserStateSyncGeneration && save.lastGeneration &&
            *state_.lastUserStateSyncGeneration > *save.lastGeneration)
            showToast(std::string(kUnsyncedUserStateToast));
        return;
    }
    if (state_.pendingUserStateSync)
        return;
    // A read made since matched the backend: after this refusal it would have found the envelope
    // back and confirmed it, its own record now deciding it, or queued what it merged. A read
    // whose record this report refused too queued it as its save failed.
    std::shared_ptr<const RemoteUserState> readMerge;
    bool readRefused = false;
    if (const auto read = std::ranges::find_if(
            alsoRefused, [](const UserStateSave& later) { return later.readMerge != nullptr; });
        read != alsoRefused.end()) {
        readMerge = read->readMerge;
        readRefused = true;
    } else {
        auto& saves = userStateConnection_->saves;
        const auto later = std::ranges::find_if(
            saves.upper_bound(save.generation), saves.end(),
            [](const auto& entry) { return entry.second.readMerge != nullptr; });
        if (later != saves.end()) {
            auto& reader = later->second;
            readMerge = std::exchange(reader.readMerge, nullptr);
            if (!state_.hasUnqueuedUserStateProjection &&
                *readMerge == decoded(save.acknowledged->state)) {
                reader.acknowledged = save.acknowledged;
                reader.hadUnsavedChanges = save.hadUnsavedChanges;
                reader.priorPersistenceFailure = save.priorPersistenceFailure;
                showToast(std::string(kUnsyncedUserStateToast));
                return;
            }
        }
    }
    // The backend has the envelope but the device still holds it as queued: it goes back.
    const auto kept = *save.acknowledged;
    set(&WorkspaceStoreState::pendingUserStateSync, std::optional(kept), K::indicators);
    set(&WorkspaceStoreState::durablePendingUserStateSyncGeneration, std::optional(kept.generation),
        K::indicators);
    // Memory equals the disk again when everything before the acknowledgement was saved and
    // nothing has been handed to the writer since. A record handed over since lacks the envelope
    // the disk still holds: one more carries it again.
    if (!isNewestSaveAttempt(save.generation))
        persist();
    else if (!save.hadUnsavedChanges && !isRecoveryBlocked()) {
        set(&WorkspaceStoreState::hasUnsavedChanges, false, K::indicators);
        set(&WorkspaceStoreState::persistenceFailure, save.priorPersistenceFailure, K::indicators);
    }
    showToast(std::string(kUnsyncedUserStateToast));
    if (readMerge)
        enqueueUserStateProjection(*readMerge, true, readRefused);
}

bool WorkspaceStore::acknowledgeUserStateAttempt(const PersistedUserStateSyncEnvelope& envelope,
                                                 std::uint64_t epoch) {
    if (!isCurrentUserStateConnection(epoch))
        return false;
    if (!state_.pendingUserStateSync ||
        state_.pendingUserStateSync->generation != envelope.generation)
        return true;
    if (state_.hasUnqueuedUserStateProjection) {
        setUserStateFailure(Failure::localPersistence);
        return false;
    }
    // A failed save puts the earlier save state back as it was: it says nothing about the disk.
    const bool hadUnsavedChanges = state_.hasUnsavedChanges;
    const auto priorPersistenceFailure = state_.persistenceFailure;
    auto kept = *state_.pendingUserStateSync;
    set(&WorkspaceStoreState::pendingUserStateSync, std::optional<PersistedUserStateSyncEnvelope>(),
        K::indicators);
    const auto saved = persist();
    if (saved.kind != WorkspacePersistResult::Kind::failed) {
        handOverUnsyncedUserState(saved, clearFlag, setFlag);
        handOverUserStateFailure(saved, noFailure, localPersistenceFailure);
        watchUserStateSave(saved, {.acknowledged = kept,
                                   .hadUnsavedChanges = hadUnsavedChanges,
                                   .priorPersistenceFailure = priorPersistenceFailure});
        return true;
    }
    const auto generation = kept.generation;
    set(&WorkspaceStoreState::pendingUserStateSync, std::optional(std::move(kept)), K::indicators);
    set(&WorkspaceStoreState::durablePendingUserStateSyncGeneration, std::optional(generation),
        K::indicators);
    setUnsyncedUserState(true);
    set(&WorkspaceStoreState::hasUnsavedChanges, hadUnsavedChanges, K::indicators);
    set(&WorkspaceStoreState::persistenceFailure, priorPersistenceFailure, K::indicators);
    setUserStateFailure(Failure::localPersistence);
    showToast(std::string(kUnsyncedUserStateToast));
    return false;
}

}  // namespace velnor
