// Restoring the record at construction, persisting it, and the failure and recovery states.

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/foundation/exception_description.h"
#include "core/foundation/log.h"
#include "core/models/seeded_channel_ids.h"
#include "core/platform/json/json_thread_buffers.h"
#include "core/stores/workspace/workspace_record_reducers.h"
#include "core/stores/workspace/workspace_seed.h"
#include "core/stores/workspace/workspace_store.h"
#include "core/stores/workspace/workspace_store_user_state_sync.h"
#include "core/stores/workspace/workspace_user_state_rules.h"
#include "core/tenancy/cache/tenant_cache_byte_store.h"

namespace velnor {

namespace {

enum class SaveErrorEffect { repository, encoding, blocksRecovery };

// More of the user's channels than a record holds: counted without copying or comparing them.
bool exceedsRecordedChannels(const std::vector<WorkspaceChannel>& channels) {
    std::size_t count = 0;
    for (const auto& channel : channels)
        if (!channel.isSeeded && ++count > PersistedWorkspaceStateValidator::kMaxCustomChannels)
            return true;
    return false;
}

SaveErrorEffect classifySaveError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const WorkspaceStateRepositoryError& e) {
        switch (e.kind()) {
            case WorkspaceStateRepositoryFailure::restorationFailed:
            case WorkspaceStateRepositoryFailure::recoveryBlocked:
                return SaveErrorEffect::blocksRecovery;
            case WorkspaceStateRepositoryFailure::writeVerificationFailed:
            case WorkspaceStateRepositoryFailure::sealingFailed:
            case WorkspaceStateRepositoryFailure::invalidState:
                return SaveErrorEffect::repository;
        }
    } catch (const PersistedStateEncodingError&) {
        return SaveErrorEffect::encoding;
    } catch (const TenantCacheReplacementError& e) {
        if (e.kind() == TenantCacheReplacementFailure::restoration)
            return SaveErrorEffect::blocksRecovery;
    } catch (...) {
        log::warning("workspace", "save failed: {}", describeCurrentException());
    }
    return SaveErrorEffect::repository;
}

}  // namespace

void WorkspaceStore::restorePersistedState() {
    isRestoringPersistedState_ = true;
    struct Guard {
        bool& flag;
        ~Guard() {
            flag = false;
            // The record is by far the largest document this thread reads: what its decode
            // grew is not kept for the small ones that follow.
            releaseJsonThreadBuffers();
        }
    } guard{isRestoringPersistedState_};

    using K = WorkspaceStateLoadOutcome::Kind;
    auto outcome = stateRepository_->loadStateWithRecovery();
    switch (outcome.kind) {
        case K::empty:
            return;
        case K::recoveryRequired:
            setBlockingRecoveryCondition(WorkspaceRecoveryCondition::recoveryRequired);
            return;
        case K::newerVersionRequired:
            setBlockingRecoveryCondition(WorkspaceRecoveryCondition::newerVersionRequired);
            return;
        case K::current:
        case K::recoveredLastKnownGood:
            break;
    }

    // Decoded once: the record the repository decoded to check the bytes, else the one they
    // decode to here; only bytes that do not decode are looked at again, to tell a newer version
    // from damage.
    auto record = outcome.decoded
                      ? std::optional(std::move(*outcome.decoded))
                      : PersistedWorkspaceStateValidator::decodeValidVersionOne(outcome.bytes);
    outcome.decoded.reset();
    if (!record) {
        using C = PersistedWorkspaceStateValidator::Classification;
        setBlockingRecoveryCondition(PersistedWorkspaceStateValidator::classify(outcome.bytes) ==
                                             C::newerVersionRequired
                                         ? WorkspaceRecoveryCondition::newerVersionRequired
                                         : WorkspaceRecoveryCondition::recoveryRequired);
        return;
    }
    // The quit's unchanged check compares the bytes a save would write with these, as stored,
    // when a save of the restored state writes them again: hashing them costs start-up far less
    // than encoding that state once more. Their head and message count tell.
    const auto storedDigest = sha256(outcome.bytes);
    const auto storedHead = workspace_record::storedRecordHead(outcome.bytes);
    const auto storedMessages = record->userMessages.size();
    outcome.bytes = {};  // the record holds it all now; several megabytes at the limits

    auto next = state_;
    // The queue is re-armed after the selection's space is settled; the rest of the record moves
    // into the state.
    PersistedWorkspaceState queue;
    queue.lastUserStateSyncGeneration = record->lastUserStateSyncGeneration;
    queue.pendingUserStateSync = record->pendingUserStateSync;
    workspace_record::applyRecord(
        next, std::move(*record),
        {allowsFixtureContent(), signedInEmail_, effectiveIdentity().name});
    apply(std::move(next));
    // A selection outside the restored space moves to that space's home, by the sidebar's rule.
    if (state_.selectedChannelID) {
        const auto selected =
            std::ranges::find(state_.channels, *state_.selectedChannelID, &WorkspaceChannel::id);
        if (selected != state_.channels.end() &&
            selected->resolvedSpaceID() != state_.activeSpaceID)
            set(&WorkspaceStoreState::selectedChannelID, homeChannelID(state_.activeSpaceID),
                WorkspaceStoreAspect::Kind::selection);
    }
    // Nobody observes the store before its construction ends: written in place.
    channelsMayChange();
    workspace_record::finishRestore(state_, queue);
    // A restore that left part of the record out (a channel this launch does not have, a running
    // agent it marked failed) or a record stored in another layout is compared as the restore
    // left the state: a quit that changed nothing then writes nothing, rather than the record
    // without what was left out.
    constructedRecordDigest_ = workspace_record::keepsRecord(state_, storedHead, storedMessages)
                                   ? std::optional(storedDigest)
                                   : workspace_record::recordFingerprint(state_);

    if (outcome.kind == K::recoveredLastKnownGood) {
        set(&WorkspaceStoreState::recoveryCondition,
            std::optional(WorkspaceRecoveryCondition::recoveredLastKnownGood),
            WorkspaceStoreAspect::Kind::indicators);
        diagnostics_.recordCacheRecovery(WorkspaceRecoveryCondition::recoveredLastKnownGood);
        showToast(kRecoveredToast);
    } else {
        set(&WorkspaceStoreState::recoveryCondition, std::optional<WorkspaceRecoveryCondition>(),
            WorkspaceStoreAspect::Kind::indicators);
    }
}

WorkspacePersistResult WorkspaceStore::persist() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    using K = WorkspaceStoreAspect::Kind;
    // A torn-down store saves nothing, and says so: its caller must not count this as durable.
    if (!isTenantWorkActive_ || isPersistenceDiscarded_)
        return {WorkspacePersistResult::Kind::skipped, std::nullopt, 0};
    set(&WorkspaceStoreState::hasUnsavedChanges, true, K::indicators);
    if (isRecoveryBlocked())
        return refuseSave(WorkspacePersistenceFailure::recoveryBlocked);

    // The record is checked before it is encoded, so the bytes need not be decoded again to know
    // that the store would read them back. Here only what changed is copied: the record but its
    // messages, and the message lists of the channels whose messages changed since the last save;
    // each message was checked when its list was taken. The writer's thread joins the lists,
    // checks what only the whole record shows (IDs unique across channels), builds the board's
    // JSON form from a copy of its columns checked here, and encodes: the one value JSON cannot
    // carry is refused here, so a record accepted here encodes.
    recordMessages_.refresh(state_.messagesByChannel);
    assert(recordMessages_.matches(state_.messagesByChannel) &&
           "every change of a channel's messages announces that channel");
    // A workspace with more channels than a record holds is refused before its record is made:
    // otherwise every pin, archive or selection there would build, compare and copy each channel
    // (tens of megabytes at 50,000) only to be refused by the check below.
    if (exceedsRecordedChannels(state_.channels)) {
        assert(!PersistedWorkspaceStateValidator::isSemanticallyValidVersionOne(
                   workspace_record::makeRecordHead(state_, false), customChannelList()) &&
               "the count matches the validator's limit");
        return refuseSave(WorkspacePersistenceFailure::encoding);
    }
    // The user's channels too are shared with the writer, which copies them into the record.
    const auto channels = customChannelList();
    auto record =
        std::make_shared<PersistedWorkspaceState>(workspace_record::makeRecordHead(state_, false));
    if (!PersistedWorkspaceStateValidator::isSemanticallyValidVersionOne(*record, channels))
        return refuseSave(WorkspacePersistenceFailure::encoding);
    std::unordered_set<Uuid> customChannels;
    for (const auto& channel : channels)
        customChannels.insert(channel.id);
    const auto isKnownChannel = [&](const Uuid& id) {
        return customChannels.contains(id) || SeededChannelIDs::contains(id);
    };
    if (recordMessages_.count() >
            PersistedWorkspaceStateValidator::kMaxUserMessages ||
        !recordMessages_.isEachMessageValid(isKnownChannel) ||
        !workspace_record::isBoardWithinRecordLimits(state_.issueColumns) ||
        (record->purchasedCredits && !std::isfinite(*record->purchasedCredits)))
        return refuseSave(WorkspacePersistenceFailure::encoding);

    constructedRecordDigest_.reset();
    const auto generation = ++persistGeneration_;
    pendingEnvelopeGenerations_[generation] =
        state_.pendingUserStateSync ? std::optional(state_.pendingUserStateSync->generation)
                                    : std::nullopt;
    writer_->save(
        [record = std::move(record), channels, lists = recordMessages_.lists(),
         board = std::make_shared<std::vector<IssueColumn>>(state_.issueColumns)] {
            record->customChannels = channels.vector();
            record->userMessages =
                RecordMessageLists::joined(lists);
            if (!PersistedWorkspaceStateValidator::isSemanticallyValidVersionOne(*record))
                throw PersistedStateEncodingError("an ID stands twice in the record");
            record->issueBoardColumns = workspace_record::boardColumns(*board);
            return encodePersistedWorkspaceState(*record);
        },
        generation);
    return {WorkspacePersistResult::Kind::accepted, std::nullopt, generation};
}

WorkspacePersistResult WorkspaceStore::persistAndAwaitWrite() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // A failed write may block the store, and the block's handler may let go of it.
    const auto keepAlive = shared_from_this();
    const auto saved = persist();
    if (saved.kind != WorkspacePersistResult::Kind::accepted)
        return saved;
    // Earlier reports not yet delivered are handled first, in order: an older failure handled
    // after this save's success would mark a saved store unsaved.
    std::optional<WorkspacePersistResult> answer;
    for (const auto& outcome : writer_->takeOutcomes()) {
        const auto failure = handleWriteOutcome(outcome);
        if (outcome.generation == saved.generation)
            answer = failure
                         ? WorkspacePersistResult{WorkspacePersistResult::Kind::failed, failure, 0}
                         : saved;
    }
    // Nothing else saves between the hand-over and the wait, so the writer cannot have skipped it.
    assert(answer && "the awaited record reported");
    return answer.value_or(saved);
}

std::optional<WorkspacePersistenceFailure> WorkspaceStore::handleWriteOutcome(
    const WorkspaceStateWriter::Outcome& outcome) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    using K = WorkspaceStoreAspect::Kind;
    if (outcome.removal) {
        settleUserStateSaves(outcome.generation, UserStateSaveOutcome::removed);
        return std::nullopt;
    }
    const auto envelope = pendingEnvelopeGenerations_.find(outcome.generation);
    const auto envelopeGeneration =
        envelope == pendingEnvelopeGenerations_.end() ? std::nullopt : envelope->second;
    // Records the writer skipped for a newer one never report; their entries go with this one.
    pendingEnvelopeGenerations_.erase(pendingEnvelopeGenerations_.begin(),
                                      pendingEnvelopeGenerations_.upper_bound(outcome.generation));
    settleSavedDeliveries(outcome.generation, !outcome.error);
    // The writer made the queued user-state entry as it encoded, whether or not the write held.
    settlePendingUserStatePayloadCheck();
    if (outcome.error) {
        auto failure = WorkspacePersistenceFailure::repository;
        if (classifySaveError(outcome.error) == SaveErrorEffect::encoding) {
            failure = WorkspacePersistenceFailure::encoding;
        } else if (classifySaveError(outcome.error) == SaveErrorEffect::blocksRecovery) {
            setBlockingRecoveryCondition(WorkspaceRecoveryCondition::recoveryRequired);
            failure = WorkspacePersistenceFailure::recoveryBlocked;
        }
        recordPersistenceFailure(failure);
        if (const auto owed = settleUserStateSaves(outcome.generation, UserStateSaveOutcome::failed))
            payOwedUserStateResume(*owed);
        return failure;
    }
    durableGeneration_ = std::max(durableGeneration_, outcome.generation);
    set(&WorkspaceStoreState::durablePendingUserStateSyncGeneration, envelopeGeneration,
        K::indicators);
    // A step whose save this record holds goes on with the queue now, once; a record that only
    // holds the queue again moves nothing, and a drain run waiting for this record goes on by
    // itself.
    if (const auto owed = settleUserStateSaves(outcome.generation, UserStateSaveOutcome::written))
        payOwedUserStateResume(*owed);
    // A newer record is still on its way, or a later save was refused: the state is not saved
    // until a record holding everything is.
    if (!isNewestSaveAttempt(outcome.generation))
        return std::nullopt;
    // A record handed over before an earlier one blocked the store is still written, but the
    // store stays as the block left it: refusing every save, its changes shown as not saved.
    if (isRecoveryBlocked())
        return std::nullopt;
    set(&WorkspaceStoreState::hasUnsavedChanges, false, K::indicators);
    set(&WorkspaceStoreState::persistenceFailure, std::optional<WorkspacePersistenceFailure>(),
        K::indicators);
    return std::nullopt;
}

bool WorkspaceStore::isNewestSaveAttempt(std::uint64_t generation) const {
    return generation == persistGeneration_ && refusedAfterGeneration_ < generation;
}

WorkspacePersistResult WorkspaceStore::refuseSave(WorkspacePersistenceFailure failure) {
    refusedAfterGeneration_ = persistGeneration_;
    return recordPersistenceFailure(failure);
}

WorkspacePersistResult WorkspaceStore::recordPersistenceFailure(
    WorkspacePersistenceFailure failure) {
    set(&WorkspaceStoreState::persistenceFailure, std::optional(failure),
        WorkspaceStoreAspect::Kind::indicators);
    showToast(kUnsavedToast);
    return {WorkspacePersistResult::Kind::failed, failure, 0};
}

WorkspacePersistResult WorkspaceStore::persistIfChanged() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (constructedRecordDigest_ && persistGeneration_ == 0 &&
        workspace_record::recordFingerprint(state_) == constructedRecordDigest_)
        return {WorkspacePersistResult::Kind::skipped, std::nullopt, 0};
    return persist();
}

WorkspacePersistResult WorkspaceStore::retryPersistence() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto result = persist();
    if (!result.succeeded())
        return result;
    // Written as the record's report decides; each is judged, when it is, on the store's own
    // fields: a refusal reported meanwhile may have put an envelope back.
    handOverUserStateFailure(
        result,
        [this](const std::optional<UserStateSyncFailure>& before) {
            return before == UserStateSyncFailure::localPersistence &&
                           !state_.hasUnqueuedUserStateProjection
                       ? std::nullopt
                       : before;
        },
        [](const std::optional<UserStateSyncFailure>& before) { return before; });
    // The queue's block is judged by the queue-metadata rule.
    handOverUserStateQueueBlock(
        result,
        [this](const bool&) {
            PersistedWorkspaceState queue;
            queue.pendingUserStateSync = state_.pendingUserStateSync;
            queue.lastUserStateSyncGeneration = state_.lastUserStateSyncGeneration;
            return !workspace_user_state::followsQueueMetadataRule(queue);
        },
        [](const bool& before) { return before; });
    handOverUnsyncedUserState(
        result,
        [this](const bool&) {
            return state_.pendingUserStateSync.has_value() || state_.hasUnqueuedUserStateProjection;
        },
        [](const bool& before) { return before; });
    resumeUserStateSyncAfterWrite(result);
    return result;
}

void WorkspaceStore::flushPersistence() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    writer_->flush();
}

void WorkspaceStore::discardPendingPersistence() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (std::exchange(isPersistenceDiscarded_, true))
        return;
    writer_->remove(++persistGeneration_);
}

bool WorkspaceStore::isPendingUserStateRecordOnItsWay() const {
    return firstPendingUserStateRecord().has_value();
}

std::optional<std::uint64_t> WorkspaceStore::firstPendingUserStateRecord() const {
    if (!state_.pendingUserStateSync)
        return std::nullopt;
    const auto record = std::ranges::find_if(pendingEnvelopeGenerations_, [&](const auto& entry) {
        return entry.second == state_.pendingUserStateSync->generation;
    });
    return record == pendingEnvelopeGenerations_.end() ? std::nullopt
                                                        : std::optional(record->first);
}

std::uint64_t WorkspaceStore::durableGeneration() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return durableGeneration_;
}

bool WorkspaceStore::isRecoveryBlocked() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return state_.recoveryCondition && blocksPersistence(*state_.recoveryCondition);
}

void WorkspaceStore::setBlockingRecoveryCondition(WorkspaceRecoveryCondition condition) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    using K = WorkspaceStoreAspect::Kind;
    const bool wasBlocked = isRecoveryBlocked();
    set(&WorkspaceStoreState::didRestorePersistedState, false, K::indicators);
    set(&WorkspaceStoreState::recoveryCondition, std::optional(condition), K::indicators);
    if (blocksPersistence(condition)) {
        diagnostics_.recordCacheRecovery(condition);
        if (!wasBlocked && recoveryBlockHandler_)
            recoveryBlockHandler_(condition);
    }
}

void WorkspaceStore::setRecoveryBlockHandler(
    std::function<void(WorkspaceRecoveryCondition)> handler) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    recoveryBlockHandler_ = std::move(handler);
}

}  // namespace velnor
