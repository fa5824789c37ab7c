// The runtime of direct conversations with agents for one workspace mount: the installations of
// the workspace, the directory of agent members built from them, the direct-message service and
// the seam the profile card and passport open conversations through. Every step that waits checks
// afterwards that the mount it started for is still the live one, and drops its result otherwise.

#include "core/foundation/exception_description.h"
#include "core/foundation/log.h"
#include "core/stores/workspace/mounted_agent_installation_directory.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

namespace {

using Outcome = AgentDirectMessageOutcome;

// Snapshot, service, seam and read state are all announced under this one aspect, so an observer
// is told several times during one start or stop and must look again at whatever it uses.
const WorkspaceStoreAspect kAgentConversations =
    WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::agentConversations);

// The seam's opener: holds the store weakly and the service of the runtime that made it, and
// refuses once either is no longer the current one.
class StoreBackedAgentConversationOpener final : public AgentConversationOpening {
  public:
    // The service is held strongly so that its address cannot be reused while the opener lives;
    // the pointer comparison made on each opening relies on that.
    StoreBackedAgentConversationOpener(std::weak_ptr<WorkspaceStore> store,
                                       std::shared_ptr<AgentDirectMessageService> service)
        : store_(std::move(store)), service_(std::move(service)) {}

    // Refusals are answered through `done` before this returns. An accepted request is answered by
    // the store, whose missing outcome is turned into the same refusal.
    void openOrCreateAgentConversation(const TenantID<AgentInstallationScope>& agentInstallationID,
                                       const SecondaryNavigationTenant& tenant,
                                       const AgentConversationIdempotencyKey& idempotencyKey,
                                       Completion done) override {
        const auto refused =
            AgentConversationServerResult::unavailable(AvailabilityReason::notLaunched);
        // The key must be the one built from the service's tenant and this very installation. A
        // key made for installation A, passed along with installation B, is refused before the
        // store is touched.
        if (!(tenant == service_->tenant()) ||
            !(idempotencyKey ==
              AgentConversationIdempotencyKey(service_->tenant(), agentInstallationID))) {
            done(refused);
            return;
        }
        auto store = store_.lock();
        // Compared by pointer, not by tenant: a stop leaves the store with no service and a new
        // start makes another object, so an opener kept from before is refused even in the same
        // workspace.
        if (!store || store->agentDirectMessageService() != service_) {
            done(refused);
            return;
        }
        store->openOrCreateAgentConversation(
            agentInstallationID, service_,
            [done = std::move(done), refused](std::optional<Outcome> outcome) {
                done(outcome ? outcome->serverResult() : refused);
            });
    }

  private:
    std::weak_ptr<WorkspaceStore> store_;
    std::shared_ptr<AgentDirectMessageService> service_;
};

}  // namespace

// The store must already be owned by a shared_ptr. Otherwise weak_from_this() gives an empty
// pointer and the opener refuses every request.
std::shared_ptr<AgentConversationOpening> WorkspaceStore::makeAgentConversationOpener(
    std::shared_ptr<AgentDirectMessageService> service) {
    return std::make_shared<StoreBackedAgentConversationOpener>(weak_from_this(),
                                                                std::move(service));
}

// Tenant and epoch are both needed: work started at epoch 4 is refused once the fence stands at 5,
// even if the same tenant is mounted again.
bool WorkspaceStore::isLiveMount(const SecondaryNavigationTenant& tenant,
                                 std::uint64_t epoch) const {
    return tenantWorkFence_->isActive() && tenantWorkFence_->epoch() == epoch &&
           isTenantWorkActive_ && !isRecoveryBlocked() && tenantPresentation_ &&
           tenantPresentation_->isMounted() && tenantPresentation_->tenant() == tenant;
}

// A start that is refused at one of the first checks leaves the running runtime as it was. `done`
// carries no result, so a caller learns how the read ended from agentInstallationRead().
void WorkspaceStore::startAgentConversationRuntime(
    std::shared_ptr<AgentInstallationDirectoryReading> reader,
    std::shared_ptr<AgentConversationRepositing> repository,
    const SecondaryNavigationTenant& tenant, std::function<void()> done) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Holds `done` by reference, so it may be used only before `done` is moved into the task
    // below.
    const auto finish = [&done] {
        if (done)
            done();
    };
    if (!reader || !repository || !isTenantWorkActive_ || isRecoveryBlocked() ||
        !tenantPresentation_ || !tenantPresentation_->isMounted() ||
        !(tenantPresentation_->tenant() == tenant)) {
        finish();
        return;
    }
    // Captured ahead of the stop, so that a missing gate ends the start with the earlier runtime
    // still in place.
    auto gate = WorkspaceTenantWorkFence::captureGate(tenantWorkFence_);
    if (!gate) {
        finish();
        return;
    }
    const auto epoch = tenantWorkFence_->epoch();
    // The stop has to come before the mark: it ends by setting the read state to idle, which would
    // otherwise wipe out `reading`.
    stopAgentConversationRuntime();
    setAgentInstallationRead(AgentInstallationRead::reading);

    // Every page is read: a workspace with more installations than one page holds would leave
    // the agents past it loading for good.
    agentInstallationListing_ =
        StoreTask::start([reader = std::move(reader), repository = std::move(repository), tenant,
                          epoch, gate = *gate, hop = hop_.get(), weak = weak_from_this(),
                          done = std::move(done)](std::stop_token stop) mutable {
            // Stays empty only when the read throws. That keeps a failure apart from a workspace
            // without agents, whose listing is present but holds no records.
            std::optional<AgentInstallationListing> listing;
            try {
                listing = readAllAgentInstallations(*reader, tenant.workspaceID, stop);
            } catch (...) {
                // No runtime: the earlier one is already stopped.
                log::warning("workspace", "agent installations not read: {}",
                             describeCurrentException());
            }
            // The task itself touches no store state; installing and marking are left to this
            // posted step, which asks again whether the mount is live.
            hop->post([weak, listing = std::move(listing), repository = std::move(repository),
                       tenant, epoch, gate, done = std::move(done)]() mutable {
                auto self = weak.lock();
                if (self && self->isLiveMount(tenant, epoch)) {
                    if (listing)
                        self->installAgentConversationRuntime(std::move(*listing), repository,
                                                              tenant, gate);
                    // Set after the install, so whoever sees the read go from reading to idle
                    // finds the snapshot, service and seam in place. After a failure all three
                    // remain empty.
                    self->setAgentInstallationRead(listing ? AgentInstallationRead::idle
                                                           : AgentInstallationRead::failed);
                }
                // Told even when the store is gone or the mount has changed, so a waiting caller
                // is released in those cases too.
                if (done)
                    done();
            });
        });
}

void WorkspaceStore::installAgentConversationRuntime(
    AgentInstallationListing listing,
    const std::shared_ptr<AgentConversationRepositing>& repository,
    const SecondaryNavigationTenant& tenant, const AgentExecutionValidityGate& gate) {
    // Completeness is carried over from the listing, while records naming another workspace are
    // left out: of three records with one foreign, two are kept.
    AgentInstallationSnapshot snapshot{tenant, {}, listing.isComplete};
    for (auto& record : listing.records)
        if (record.workspaceID == tenant.workspaceID)
            snapshot.records.push_back(std::move(record));
    // Built while `snapshot` is still whole; it is moved into the store's field further down.
    auto directory =
        std::make_shared<MountedAgentInstallationDirectory>(state_.members, tenant, snapshot);
    auto service = AgentDirectMessageService::create(repository, tenant, gate, executor_);
    // The opener must get the same service object that is stored below, since it refuses when the
    // two pointers differ.
    auto opener = makeAgentConversationOpener(service);
    observable_.set(agentInstallationSnapshot_, std::optional(std::move(snapshot)),
                    kAgentConversations);
    // Runs once the new snapshot is in its field, so that the presented members are resolved after
    // the change and not before it.
    refreshPresentedAgentResolutions();
    // The service and the seam hold objects: every assignment is told, whatever it held.
    agentDirectMessageService_ = service;
    // An observer told here sees the new service but not yet the new seam, which comes with the
    // next notification.
    observable_.notify(kAgentConversations);
    agentConversationSeam_ = AgentConversationSeam{directory, opener, tenant, gate};
    observable_.notify(kAgentConversations);
}

// May be called when nothing runs. It ends the listing first and then the service's work, before
// the fields that views read are emptied one by one.
void WorkspaceStore::stopAgentConversationRuntime() {
    VELNOR_ASSERT_ON_THREAD(thread_);
    agentInstallationListing_.cancel();
    agentInstallationListing_ = StoreTask();
    // Openers and waiting callbacks share ownership of the service, so dropping the store's
    // pointer alone would not end its work.
    if (agentDirectMessageService_)
        agentDirectMessageService_->cancelAll();
    // Told even when nothing ran: the service and the seam have no change test. The snapshot
    // has one.
    agentDirectMessageService_.reset();
    observable_.notify(kAgentConversations);
    agentConversationSeam_.reset();
    observable_.notify(kAgentConversations);
    observable_.set(agentInstallationSnapshot_, std::optional<AgentInstallationSnapshot>{},
                    kAgentConversations);
    refreshPresentedAgentResolutions();
    // A failed read is forgotten here as well: after a stop the state is idle, whatever it was.
    setAgentInstallationRead(AgentInstallationRead::idle);
}

// Two kinds of ending reach `done`: an outcome the caller can show, or nothing when the answer
// came back empty, the store is gone or the mount moved on.
void WorkspaceStore::openOrCreateAgentConversation(
    const AgentInstallationID& agentID, const std::shared_ptr<AgentDirectMessageService>& service,
    std::function<void(std::optional<Outcome>)> done) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!service || !isTenantWorkActive_ || isRecoveryBlocked() || !tenantWorkFence_->isActive()) {
        done(Outcome::of(Outcome::Kind::workspaceUnavailable));
        return;
    }
    // Taken before the request goes out; the answer is dropped if the fence has another epoch by
    // then.
    const auto epoch = tenantWorkFence_->epoch();
    service->openConversationResult(
        agentID, [weak = weak_from_this(), service, agentID, epoch,
                  done = std::move(done)](std::optional<AgentDirectMessageOpenResult> result) {
            auto self = weak.lock();
            if (!self || !result || !self->tenantWorkFence_->isActive() ||
                self->tenantWorkFence_->epoch() != epoch || !self->isTenantWorkActive_ ||
                self->isRecoveryBlocked()) {
                done(std::nullopt);
                return;
            }
            if (result->outcome.kind != Outcome::Kind::opened) {
                done(result->outcome);
                return;
            }
            // Only an opened outcome gets this far, and reading the ID relies on such an outcome
            // carrying one.
            const auto channel = *result->outcome.channelID;
            // The payload has to name both the channel of the outcome and the agent asked for. A
            // request for agent A answered with a conversation of agent B fails here, before any
            // channel row is changed.
            if (!result->opened || !(result->opened->channelID == channel) ||
                !(result->opened->agentInstallationID == agentID)) {
                done(Outcome::failed("conversation_payload_missing"));
                return;
            }
            // Adoption comes before the opening because it creates the row when the channel is
            // new. Discarded and unavailable rows both end in the one failure below.
            if (self->upsertServerConfirmedAgentConversationChannel(
                    *result->opened, self->clock_.now()) != AgentConversationAdoption::updated) {
                done(Outcome::failed("channel_row_unavailable"));
                return;
            }
            // Whether the opening worked is read back from the selection, so a channel that did
            // not become the selected one is reported as a failure.
            self->openChannel(channel.rawValue);
            if (self->selectedChannelID() != channel.rawValue) {
                done(Outcome::failed("channel_not_selectable"));
                return;
            }
            // Checked only after the channel is open: a bad focus payload gives a failed outcome,
            // yet the channel stays adopted and selected.
            const auto& focus = result->composerFocus;
            if (!focus || !(focus->channelID == channel) ||
                !(focus->agentInstallationID == agentID)) {
                done(Outcome::failed("conversation_focus_payload_missing"));
                return;
            }
            // Stored before the notification, because the composer comes for it as soon as it is
            // told.
            service->setPendingComposerFocus(*focus);
            // The composer takes the hand-off when it hears of it.
            self->observable_.notify(
                WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::presentation));
            done(result->outcome);
        });
}

std::optional<AgentComposerFocusRequest> WorkspaceStore::takeAgentComposerFocusRequest(
    AgentDirectMessageService& service) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Taken whatever follows: a request the composer could not use is gone.
    auto request = service.consumeComposerFocus();
    if (!isTenantWorkActive_ || isRecoveryBlocked() || !request)
        return std::nullopt;
    // If the user has moved to another channel meanwhile, the focus is dropped and does not come
    // back when they return.
    if (selectedChannelID() != request->channelID.rawValue)
        return std::nullopt;
    return request;
}

// Ends the work of the given service only; the store's service, seam and snapshot stay, unlike in
// stopAgentConversationRuntime().
void WorkspaceStore::stopAgentConversations(AgentDirectMessageService& service) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    service.cancelAll();
}

const std::optional<AgentInstallationSnapshot>& WorkspaceStore::agentInstallationSnapshot() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return agentInstallationSnapshot_;
}

// False means another tenant or no presentation, with nothing changed. True does not mean that the
// snapshot differed from the one held.
bool WorkspaceStore::adoptAgentInstallationSnapshot(AgentInstallationSnapshot snapshot) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!tenantPresentation_ || tenantPresentation_->tenant() != snapshot.tenant)
        return false;
    // An equal snapshot tells nobody, yet the presented members are resolved again.
    observable_.set(agentInstallationSnapshot_, std::optional(std::move(snapshot)),
                    kAgentConversations);
    refreshPresentedAgentResolutions();
    return true;
}

// Idle stands both for no read so far and for a read that succeeded, so it does not prove that a
// snapshot exists.
WorkspaceStore::AgentInstallationRead WorkspaceStore::agentInstallationRead() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return agentInstallationRead_;
}

// Does its own change test, so a stop while already idle sends no notification from here.
void WorkspaceStore::setAgentInstallationRead(AgentInstallationRead read) {
    if (agentInstallationRead_ == read)
        return;
    agentInstallationRead_ = read;
    observable_.notify(WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::agentConversations));
}

const std::optional<std::string>& WorkspaceStore::directoryPassportAgentName() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return secondary_.directoryPassportAgentName;
}

// Copies the whole secondary presentation and changes one field, so the others keep their values
// and the change goes through the common setter.
void WorkspaceStore::setDirectoryPassportAgentName(std::optional<std::string> name) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    auto next = secondary_;
    next.directoryPassportAgentName = std::move(name);
    setSecondaryPresentation(std::move(next));
}

// Null while no runtime is installed. The reference is to the field itself, so copy the pointer to
// keep a service across a stop.
const std::shared_ptr<AgentDirectMessageService>& WorkspaceStore::agentDirectMessageService()
    const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return agentDirectMessageService_;
}

const std::optional<AgentConversationSeam>& WorkspaceStore::agentConversationSeam() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return agentConversationSeam_;
}

}  // namespace velnor
