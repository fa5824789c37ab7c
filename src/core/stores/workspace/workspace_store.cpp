/*
 * Builds a workspace store, answers reads of its state and turns changes into announcements for
 * observers. create() wires the message caches and the writer, then construct() fills the state
 * from a seed and restores the stored record. A change can enter as one message through
 * insertMessage() or as a whole new state through apply(), which compares old with new and
 * announces the aspects that differ. Message announcements also mark the derived message lists and
 * the search index stale. State belongs to one thread, which the observe and state calls assert.
 */
#include "core/stores/workspace/workspace_store.h"

#include "core/diagnostics/session_ledger.h"

#include <algorithm>
#include <cassert>
#include <tuple>
#include <utility>

#include "core/stores/workspace/demo_fixtures.h"
#include "core/stores/workspace/workspace_calendar_seed.h"
#include "core/stores/workspace/workspace_ordering.h"
#include "core/stores/workspace/workspace_record_reducers.h"
#include "core/stores/workspace/workspace_store_user_state_sync.h"

namespace velnor {

namespace {

class NoWorkspaceStoreDiagnostics final : public WorkspaceStoreDiagnostics {
  public:
    void recordCacheRecovery(WorkspaceRecoveryCondition) override {}
};

// Looks the ledger up at each report instead of keeping it, so a report made while there is no
// ledger is dropped and a later one can still be recorded.
class SessionLedgerWorkspaceDiagnostics final : public WorkspaceStoreDiagnostics {
  public:
    void recordCacheRecovery(WorkspaceRecoveryCondition condition) override {
        const auto ledger = SessionLedger::shared();
        if (!ledger)
            return;
        using Kind = SessionLedger::CacheRecoveryKind;
        switch (condition) {
            case WorkspaceRecoveryCondition::recoveredLastKnownGood:
                ledger->recordCacheRecovery(Kind::lkgRecovered);
                return;
            case WorkspaceRecoveryCondition::recoveryRequired:
                ledger->recordCacheRecovery(Kind::recoveryRequired);
                return;
            case WorkspaceRecoveryCondition::newerVersionRequired:
                ledger->recordCacheRecovery(Kind::newerVersion);
                return;
        }
    }
};

// One shared empty list, so that messages() can return a reference for a channel without an entry
// and notifyDifferences() can treat a missing list as an empty one.
const std::vector<WorkspaceMessage>& noMessages() {
    static const std::vector<WorkspaceMessage> none;
    return none;
}

}  // namespace

// A function-local static lives until process exit, so a store may keep the returned reference for
// its whole life.
WorkspaceStoreDiagnostics& WorkspaceStoreDiagnostics::none() {
    static NoWorkspaceStoreDiagnostics diagnostics;
    return diagnostics;
}

WorkspaceStoreDiagnostics& WorkspaceStoreDiagnostics::sessionLedger() {
    static SessionLedgerWorkspaceDiagnostics diagnostics;
    return diagnostics;
}

const WorkspaceMember& WorkspaceStore::unidentifiedAuthor() {
    static const WorkspaceMember member{Uuid::fromLiteral("00000000-0000-4000-8000-000000000001"),
                                        "You",
                                        "",
                                        WorkspaceMember::AvatarStyle::currentUser,
                                        WorkspaceMember::Presence::online,
                                        false,
                                        std::nullopt};
    return member;
}

std::shared_ptr<WorkspaceStore> WorkspaceStore::create(std::shared_ptr<UserDefaults> userDefaults,
                                                       std::string persistenceKey,
                                                       std::chrono::milliseconds toastDuration,
                                                       WorkspaceSurface initialSurface,
                                                       const WorkspaceDateProvider& dateProvider,
                                                       MainExecutor& executor) {
    // Dependencies not named here, the clock, diagnostics and message publisher among them, keep
    // the defaults of their declaration.
    return create({
        .stateRepository = std::make_shared<UserDefaultsWorkspaceStateRepository>(
            std::move(userDefaults), std::move(persistenceKey)),
        .executor = executor,
        .dateProvider = dateProvider,
        .environmentPolicy = EnvironmentPolicy::current(),
        .initialSurface = initialSurface,
        .toastDuration = toastDuration,
        .stubReplyDelay = kStubReplyDelay,
    });
}

std::shared_ptr<WorkspaceStore> WorkspaceStore::create(Dependencies dependencies) {
    assert(dependencies.stateRepository && "a workspace store needs a state repository");
    // The constructor moves members out of `dependencies`, so the steps below read the store's
    // fields instead.
    std::shared_ptr<WorkspaceStore> store(new WorkspaceStore(dependencies));
    // The callback refers to two members rather than to a shared pointer of the store: the store
    // holds the token, and a strong reference would form a cycle that never frees it.
    store->recordMessagesObservation_ =
        store->observable_.observe([&lists = store->recordMessages_,
                                    &index = store->searchIndex_](WorkspaceStoreAspect aspect) {
            if (aspect.kind != WorkspaceStoreAspect::Kind::messages)
                return;
            if (aspect.channelID) {
                lists.markChanged(*aspect.channelID);
                index.markChanged(*aspect.channelID);
            } else {
                // An announcement without a channel may concern any conversation, so every list
                // and index entry counts as stale.
                lists.markAllChanged();
                index.markAllChanged();
            }
        });
    // The store owns the writer and the writer owns this callback, hence the weak pointer: a
    // strong one would be a cycle. It also needs the shared pointer to exist, which is why the
    // writer is made here and not in the constructor.
    store->writer_ = std::make_unique<WorkspaceStateWriter>(
        store->stateRepository_, store->executor_,
        [weak = std::weak_ptr<WorkspaceStore>(store)](WorkspaceStateWriter::Outcome outcome) {
            if (auto self = weak.lock())
                self->handleWriteOutcome(outcome);
        });
    store->construct();
    return store;
}

// Empties `d` as it goes. The reply road is built from the member factory because the one in `d`
// has already been moved from, so agentProviderFactory_ must stay declared before replyRoad_.
WorkspaceStore::WorkspaceStore(Dependencies& d)
    : stateRepository_(std::move(d.stateRepository)),
      executor_(d.executor),
      dateProvider_(d.dateProvider),
      environmentPolicy_(std::move(d.environmentPolicy)),
      initialSurface_(d.initialSurface),
      toastDuration_(d.toastDuration),
      stubReplyDelay_(d.stubReplyDelay),
      clock_(d.clock),
      diagnostics_(d.diagnostics),
      messagePublisher_(std::move(d.messagePublisher)),
      agentProviderFactory_(std::move(d.agentProviderFactory)),
      // Until the first runtime refresh: the provider of neither workspace nor tokens.
      replyRoad_(agentProviderFactory_ ? agentProviderFactory_(std::nullopt, nullptr) : nullptr),
      coordinatorID_(d.coordinatorID),
      deliveryRetryDelays_(std::move(d.deliveryRetryDelays)),
      suppressesMotion_(d.suppressesMotion),
      hop_(d.executor) {
    // Covers both a missing factory and one that returns null.
    if (!replyRoad_)
        replyRoad_ = AgentReplyRoad::none();
}

// ~WorkspaceStore is with the channel message sync (workspace_store_channel_sync.cpp), whose work
// it ends.

// The field defaults are the state's own; this sets what depends on the policy and the seed, then
// restores the record and re-applies the initial surface.
void WorkspaceStore::construct() {
    // Read once, so the seed and the calendar events are laid out around the same instant.
    const auto reference = dateProvider_.now();
    const bool fixtures = allowsFixtureContent();
    auto seed =
        fixtures ? WorkspaceSeed::make(reference, environmentPolicy_) : WorkspaceSeed::empty();

    state_.activeSurface = initialSurface_;
    state_.channels = std::move(seed.channels);
    channelsMayChange();
    if (fixtures)
        state_.selectedChannelID = WorkspaceChannel::productDeliveryPodID();
    state_.isDriveAuthorized = fixtures;
    state_.driveDisplayPath = fixtures ? "Google Drive / Product" : "Google Drive";
    state_.members = std::move(seed.members);
    // The events are built from the members now in the state, so this must follow the move above,
    // which leaves the seed's own list moved from.
    if (fixtures)
        state_.calendarEvents = WorkspaceCalendarSeed::events(reference, state_.members);
    // The calendar field was written directly, without notifyDifferences(), which otherwise drops
    // this cached decoding.
    decodedCalendarEvents_.reset();
    state_.milestones = std::move(seed.milestones);
    state_.signals = std::move(seed.signals);
    state_.issueColumns = IssueBoardDemo::columns(environmentPolicy_);
    state_.messagesByChannel = std::move(seed.messagesByChannel);
    state_.memoryEnabled = false;
    state_.stubRepliesEnabled = fixtures;

    restorePersistedState();
    // Restoring may replace the whole state, the surface included; setting it again makes the
    // surface asked for at launch win over the recorded one.
    state_.activeSurface = initialSurface_;
}

ObservationToken WorkspaceStore::observe(std::function<void(WorkspaceStoreAspect)> callback) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return observable_.observe(std::move(callback));
}

ObservationToken WorkspaceStore::observe(std::initializer_list<WorkspaceStoreAspect> aspects,
                                         std::function<void()> callback) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return observable_.observe(aspects, std::move(callback));
}

// Refers to the live state, not a snapshot: later changes show through it, and references to
// elements inside it do not outlast an apply().
const WorkspaceStoreState& WorkspaceStore::state() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return state_;
}

// An unknown channel and one without messages look the same to the caller. Iterators into the list
// must not be kept across an insertMessage() for that channel, which may reallocate it.
const std::vector<WorkspaceMessage>& WorkspaceStore::messages(const Uuid& channelID) const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    const auto it = state_.messagesByChannel.find(channelID);
    return it == state_.messagesByChannel.end() ? noMessages() : it->second;
}

MessageSearchIndex& WorkspaceStore::messageSearchIndex() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return searchIndex_;
}

// Null when nothing is selected and also when the selected ID is no longer listed.
const WorkspaceChannel* WorkspaceStore::selectedChannel() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return state_.selectedChannelID ? findChannel(*state_.selectedChannelID) : nullptr;
}

// The index maps an ID to a position but is only a hint, believed when the position is in range
// and holds that very ID. Take A, B, C at 0, 1, 2 and remove A: the hint for B is 1, where C now
// stands, so a scan finds B at 0 and the index is rebuilt as B 0, C 1. An unlisted ID costs a full
// scan and leaves the index as it was.
const WorkspaceChannel* WorkspaceStore::findChannel(const Uuid& channelID) const {
    const auto& channels = state_.channels;
    const WorkspaceChannel* found = nullptr;
    if (const auto it = channelIndex_.find(channelID); it != channelIndex_.end() &&
                                                       it->second < channels.size() &&
                                                       channels[it->second].id == channelID) {
        found = &channels[it->second];
    } else {
        const auto listed = std::ranges::find(channels, channelID, &WorkspaceChannel::id);
        if (listed == channels.end())
            return nullptr;
        // Cleared first because emplace() leaves an existing key alone, which would keep its
        // outdated position.
        channelIndex_.clear();
        channelIndex_.reserve(channels.size());
        for (std::size_t i = 0; i < channels.size(); ++i)
            channelIndex_.emplace(channels[i].id, i);
        found = &*listed;
    }
    // With a repeated ID the hint could name a later copy while a scan returns the first; where
    // assertions are enabled, this checks that both agree.
    assert(found == &*std::ranges::find(channels, channelID, &WorkspaceChannel::id) &&
           "a channel's ID is held once");
    return found;
}

// The caller may write through the pointer, so the possible change is reported before it is handed
// out. as_const selects the const overload; without it this would call itself without end. The
// pointer leads into the channel vector and is lost when that reallocates.
WorkspaceChannel* WorkspaceStore::findChannel(const Uuid& channelID) {
    channelsMayChange();
    return const_cast<WorkspaceChannel*>(std::as_const(*this).findChannel(channelID));
}

const std::optional<std::string>& WorkspaceStore::toastMessage() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return toastMessage_;
}

const CapabilitySnapshot& WorkspaceStore::capabilities() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return capabilities_;
}

const FeatureState<AgentRuntimeStatus>& WorkspaceStore::agentRuntimeState() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return agentRuntimeState_;
}

const std::map<std::string, Timestamp, std::less<>>& WorkspaceStore::syncKeyStamps() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return syncKeyStamps_;
}

// Returns false, storing and announcing nothing, when the message's channel is not listed. The
// list is scanned directly, since findChannel() on a non-const store picks the overload that
// reports a channel change.
bool WorkspaceStore::insertMessage(WorkspaceMessage message) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (std::ranges::find(state_.channels, message.channelID, &WorkspaceChannel::id) ==
        state_.channels.end())
        return false;
    // Creates the list for a channel's first message; coming after the check, it leaves no entry
    // behind for an unlisted channel.
    auto& list = state_.messagesByChannel[message.channelID];
    // Copied because the message is moved into the list before the announcement needs its channel.
    const auto channelID = message.channelID;
    // After every message of the same time or earlier: equal times keep their arrival order.
    const auto at = std::ranges::upper_bound(list, message.timestamp, std::less<>{},
                                             &WorkspaceMessage::timestamp);
    // Relies on the list being sorted by time. With times 10, 20, 20, 30 and a new message at 20,
    // the position found is that of 30, so the message becomes the fourth of five.
    list.insert(at, std::move(message));
    observable_.notify(WorkspaceStoreAspect::messages(channelID));
    return true;
}

// Swaps the whole state in first and compares afterwards, so observers already read the new values
// while `before` keeps the old ones for the comparison.
void WorkspaceStore::apply(WorkspaceStoreState next) {
    channelsMayChange();
    auto before = std::exchange(state_, std::move(next));
    // Every list now lives in the new state, also those whose messages are unchanged and whose
    // channels therefore announce nothing.
    searchIndex_.markListsMoved();
    // A restored or reset record may hold another envelope under a generation the sync has seen.
    // Its flags too are the record's now, whatever saves on their way wrote.
    if (isRestoringPersistedState_ && userStateConnection_) {
        userStateConnection_->pendingMemo.reset();
        forgetUnwrittenUserStateFlags();
    }
    notifyDifferences(before);
}

// Takes the old state; the new one is already in place. Fields are grouped by aspect, and a group
// with several changed fields is announced once. A field left out of every group changes without
// any announcement, so a new one needs a place here.
void WorkspaceStore::notifyDifferences(const WorkspaceStoreState& b) {
    using K = WorkspaceStoreAspect::Kind;
    // Dropped before the first announcement, so that an observer asking for decoded events cannot
    // receive those of the old state.
    decodedCalendarEvents_.reset();
    const auto& a = state_;
    const auto announce = [&](bool changed, K kind) {
        if (changed)
            observable_.notify(WorkspaceStoreAspect::of(kind));
    };
    // std::tie compares through references, so the lists are not copied.
    announce(std::tie(a.channels, a.archivedChannelIDs, a.pinnedChannelIDs) !=
                 std::tie(b.channels, b.archivedChannelIDs, b.pinnedChannelIDs),
             K::channels);
    // One announcement per channel whose messages differ, so other conversations stay asleep.
    std::set<Uuid> channelIDs;
    // Gathers the channels of both states, so one whose list vanished is announced too. With A and
    // B now and B and C before, the set is A, B, C; if B's messages are equal, only A and C can be
    // announced.
    for (const auto& [id, list] : a.messagesByChannel)
        channelIDs.insert(id);
    for (const auto& [id, list] : b.messagesByChannel)
        channelIDs.insert(id);
    for (const auto& id : channelIDs) {
        const auto x = a.messagesByChannel.find(id);
        const auto y = b.messagesByChannel.find(id);
        // A missing list counts as empty, so gaining or losing an entry without messages announces
        // nothing.
        const auto& xs = x == a.messagesByChannel.end() ? noMessages() : x->second;
        const auto& ys = y == b.messagesByChannel.end() ? noMessages() : y->second;
        if (xs != ys)
            observable_.notify(WorkspaceStoreAspect::messages(id));
    }
    announce(a.members != b.members, K::members);
    // Opening another channel on another surface with a different tab in one apply() still gives a
    // single selection announcement.
    announce(std::tie(a.activeSurface, a.selectedChannelID, a.selectedTab, a.sidebarFilter,
                      a.searchText, a.globalSearchText) !=
                 std::tie(b.activeSurface, b.selectedChannelID, b.selectedTab, b.sidebarFilter,
                          b.searchText, b.globalSearchText),
             K::selection);
    announce(std::tie(a.isSearchPresented, a.isNewChannelPresented, a.isSidebarCollapsed,
                      a.isOnboardingPresented) !=
                 std::tie(b.isSearchPresented, b.isNewChannelPresented, b.isSidebarCollapsed,
                          b.isOnboardingPresented),
             K::presentation);
    announce(std::tie(a.workspaceSpaces, a.activeSpaceID) !=
                 std::tie(b.workspaceSpaces, b.activeSpaceID),
             K::spaces);
    announce(a.issueColumns != b.issueColumns, K::board);
    announce(a.calendarEvents != b.calendarEvents, K::calendar);
    announce(std::tie(a.attachments, a.localAttachmentURLs) !=
                 std::tie(b.attachments, b.localAttachmentURLs),
             K::attachments);
    announce(std::tie(a.isDriveAuthorized, a.driveDisplayPath, a.connectedFolderURL) !=
                 std::tie(b.isDriveAuthorized, b.driveDisplayPath, b.connectedFolderURL),
             K::files);
    announce(a.milestones != b.milestones, K::milestones);
    announce(a.signals != b.signals, K::signals);
    announce(std::tie(a.accountUsername, a.accountProfileDisplayName, a.personalizationNickname,
                      a.personalizationInstructions, a.memoryEnabled, a.backgroundSwatchIndex,
                      a.motionEffectsEnabled, a.motionEasing, a.hasCompletedOnboarding,
                      a.stubRepliesEnabled) !=
                 std::tie(b.accountUsername, b.accountProfileDisplayName, b.personalizationNickname,
                          b.personalizationInstructions, b.memoryEnabled, b.backgroundSwatchIndex,
                          b.motionEffectsEnabled, b.motionEasing, b.hasCompletedOnboarding,
                          b.stubRepliesEnabled),
             K::settings);
    announce(std::tie(a.agentUsageLedger, a.purchasedCredits) !=
                 std::tie(b.agentUsageLedger, b.purchasedCredits),
             K::usage);
    // Queue, sync and persistence bookkeeping share one aspect, kept apart from the content above,
    // so a change in a sync flag alone does not wake observers of channels or messages.
    announce(
        std::tie(a.pendingUserStateSync, a.durablePendingUserStateSyncGeneration,
                 a.lastUserStateSyncGeneration, a.hasUnsyncedUserState,
                 a.hasUnqueuedUserStateProjection, a.isUserStateQueueBlockedByInvalidMetadata,
                 a.userStateSyncFailure, a.hasUnsavedChanges, a.persistenceFailure,
                 a.didRestorePersistedState, a.recoveryCondition) !=
            std::tie(b.pendingUserStateSync, b.durablePendingUserStateSyncGeneration,
                     b.lastUserStateSyncGeneration, b.hasUnsyncedUserState,
                     b.hasUnqueuedUserStateProjection, b.isUserStateQueueBlockedByInvalidMetadata,
                     b.userStateSyncFailure, b.hasUnsavedChanges, b.persistenceFailure,
                     b.didRestorePersistedState, b.recoveryCondition),
        K::indicators);
}

}  // namespace velnor
