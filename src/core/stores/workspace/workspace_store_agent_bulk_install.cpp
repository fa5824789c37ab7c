// Installing every published agent from the agent directory, and reloading the installations of
// the mounted workspace afterwards so the directory, passports and direct messages see them.

#include "core/foundation/exception_description.h"
#include "core/foundation/log.h"
#include "core/services/agents/http_agent_bulk_install_transport.h"
#include "core/stores/workspace/mounted_agent_installation_directory.h"
#include "core/stores/workspace/workspace_agent_bulk_install.h"
#include "core/stores/workspace/workspace_store.h"

namespace velnor {

// Sends one request to install the published agents on a background task, then rereads the
// workspace's installations so that the store's snapshot and conversation seam match the result.
// Both methods start on the store's thread, do the slow call inside a StoreTask and post the
// result back through the hop, where members are touched again. The tenant fence's epoch, taken
// before each task starts, tells whether the workspace that asked is still the mounted one. A
// successful install reports its outcome only after the reread has ended, whether or not that
// reread succeeded.
void WorkspaceStore::installAllPublishedAgents(
    AgentBulkInstallRelayResolver relayConfig, std::shared_ptr<AgentBulkInstallTransport> transport,
    std::function<Uuid()> requestIDProvider,
    std::function<void(WorkspaceAgentBulkInstallOutcome)> done) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    using Outcome = WorkspaceAgentBulkInstallOutcome;
    using E = AgentBulkInstallErrorKind;
    // The request carries the signed-in session's tokens for this store only; a store without them
    // (the development launch's fixture tenant) sends nothing.
    auto tokens = backendAccessTokenProvider_;
    if (!isTenantWorkActive_ || isRecoveryBlocked() || !teamAccessWorkspaceID_ || !tokens ||
        !relayConfig || !tenantWorkFence_->isActive()) {
        done(Outcome::unavailable(E::notConfigured));
        return;
    }
    const auto epoch = tenantWorkFence_->epoch();
    // The resolver gets a copy of the tokens, because the service takes the original by move
    // further down.
    auto config = relayConfig(*teamAccessWorkspaceID_, tokens);
    if (!config) {
        done(Outcome::unavailable(E::notConfigured));
        return;
    }
    if (!transport)
        transport = HttpAgentBulkInstallTransport::platformDefault();
    if (!requestIDProvider)
        requestIDProvider = &Uuid::random;
    // The task owns the service but holds the store only weakly, so a running install does not
    // keep the store alive.
    agentBulkInstall_ = StoreTask::start([service = AgentBulkInstallService(
                                              std::move(*config), std::move(tokens),
                                              std::move(transport), std::move(requestIDProvider)),
                                          hop = hop_.get(), weak = weak_from_this(), epoch,
                                          done = std::move(done)](std::stop_token stop) mutable {
        // Each path through the try block and its handlers fills this, which is what makes the
        // dereference in the post valid.
        std::optional<Outcome> outcome;
        try {
            outcome = Outcome::answered(service.installAll(stop));
        } catch (const AgentBulkInstallError& e) {
            outcome = Outcome::unavailable(e.kind());
        } catch (...) {
            log::warning("workspace", "agent install failed: {}", describeCurrentException());
            outcome = Outcome::unavailable(E::temporarilyUnavailable);
        }
        // If the store is gone by the time this runs, done is never called.
        hop->post([weak, epoch, outcome = std::move(*outcome), done = std::move(done)] {
            auto self = weak.lock();
            if (!self)
                return;
            // A failed install changes nothing to reread, so its error kind goes straight to the
            // caller, even if the epoch has moved on.
            if (outcome.kind == Outcome::Kind::unavailable) {
                done(outcome);
                return;
            }
            // An answer for a workspace that is no longer the live one is not used.
            if (!self->tenantWorkFence_->isActive() || self->tenantWorkFence_->epoch() != epoch ||
                !self->isTenantWorkActive_ || self->isRecoveryBlocked()) {
                done(Outcome::unavailable(E::temporarilyUnavailable));
                return;
            }
            self->refreshAgentInstallationRuntimeSnapshot(
                [outcome, done = std::move(done)] { done(outcome); });
        });
    });
}

void WorkspaceStore::refreshAgentInstallationRuntimeSnapshot(std::function<void()> done) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Holds done by reference, so it may be used only before done is moved into the task below.
    const auto finish = [&done] {
        if (done)
            done();
    };
    if (!isTenantWorkActive_ || isRecoveryBlocked() || !tenantPresentation_ ||
        !channelMessageSession_) {
        finish();
        return;
    }
    auto gate = WorkspaceTenantWorkFence::captureGate(tenantWorkFence_);
    auto repository = channelMessageSession_->configuration.repository;
    if (!gate || !repository || !repository->agentInstallationReader()) {
        finish();
        return;
    }
    const auto tenant = tenantPresentation_->tenant();
    const auto epoch = tenantWorkFence_->epoch();
    // Set only after the guards have passed, so an early return cannot leave the state stuck at
    // reading.
    setAgentInstallationRead(AgentInstallationRead::reading);
    agentInstallationRefresh_ = StoreTask::start(
        [repository = std::move(repository), tenant, epoch, gate = *gate, hop = hop_.get(),
         weak = weak_from_this(), done = std::move(done)](std::stop_token stop) mutable {
            // Stays empty only when the read throws. A listing with no records is still a success
            // and replaces the snapshot with an empty one.
            std::optional<AgentInstallationListing> listing;
            try {
                listing = readAllAgentInstallations(*repository->agentInstallationReader(),
                                                    tenant.workspaceID, stop);
            } catch (...) {
                // The previous snapshot and seam stay.
                log::warning("workspace", "agent installations not read: {}",
                             describeCurrentException());
            }
            hop->post([weak, listing = std::move(listing), tenant, epoch, gate,
                       done = std::move(done)]() mutable {
                auto self = weak.lock();
                // When the store is gone or another mount has taken over, this result touches no
                // state, not even the read state, but done still runs.
                const bool live = self && self->isLiveMount(tenant, epoch);
                if (live)
                    self->setAgentInstallationRead(listing ? AgentInstallationRead::idle
                                                           : AgentInstallationRead::failed);
                if (live && listing) {
                    AgentInstallationSnapshot snapshot{tenant, {}, listing->isComplete};
                    // Keeps only this workspace's records: of five records with two from another
                    // workspace, three remain. Completeness is carried over from the listing and
                    // not recalculated.
                    for (auto& record : listing->records)
                        if (record.workspaceID == tenant.workspaceID)
                            snapshot.records.push_back(std::move(record));
                    const auto aspect =
                        WorkspaceStoreAspect::of(WorkspaceStoreAspect::Kind::agentConversations);
                    // Stores a copy, since the seam's directory takes the snapshot itself by move
                    // below. Without a running direct message service, the snapshot is still
                    // updated and the seam is left as it was.
                    self->observable_.set(self->agentInstallationSnapshot_, std::optional(snapshot),
                                          aspect);
                    // The seam is made anew over the running service, whatever seam there was,
                    // and told as every assignment of it is.
                    if (auto service = self->agentDirectMessageService_) {
                        self->agentConversationSeam_ = AgentConversationSeam{
                            std::make_shared<MountedAgentInstallationDirectory>(
                                self->state_.members, tenant, std::move(snapshot)),
                            self->makeAgentConversationOpener(std::move(service)), tenant, gate};
                        // The seam is assigned directly and not through set, so observers have to
                        // be notified by hand.
                        self->observable_.notify(aspect);
                    }
                    // Comes last so that it runs against the new snapshot and, where one was made,
                    // the new seam.
                    self->refreshPresentedAgentResolutions();
                }
                if (done)
                    done();
            });
        });
}

}  // namespace velnor
