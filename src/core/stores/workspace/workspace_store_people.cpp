// The team-access services of the mounted workspace as the store holds them: sending invitations,
// recording their receipts, and invite composers bound to the current tenant. A send outlives
// neither its tenant nor the fence epoch it started under.

#include "core/foundation/exception_description.h"
#include "core/foundation/log.h"
#include "core/services/team_access/team_access_repository.h"
#include "core/stores/invite_composer_store.h"
#include "core/stores/people_access_store.h"
#include "core/stores/workspace/workspace_store.h"
#include "core/tenancy/invite_email_normalizer.h"

namespace velnor {

namespace {
using K = WorkspaceStoreAspect::Kind;
using SendResult = std::variant<std::vector<InvitationReceipt>, InviteError>;
}  // namespace

const std::shared_ptr<TeamAccessRepository>& WorkspaceStore::teamAccessRepository() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return teamAccessRepository_;
}

void WorkspaceStore::setTeamAccessRepository(std::shared_ptr<TeamAccessRepository> repository) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    teamAccessRepository_ = std::move(repository);
}

const std::optional<TenantID<WorkspaceScope>>& WorkspaceStore::teamAccessWorkspaceID() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return teamAccessWorkspaceID_;
}

void WorkspaceStore::setTeamAccessWorkspaceID(std::optional<TenantID<WorkspaceScope>> workspaceID) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // The connectors page reads it: a change is the tenant's work changing.
    observable_.set(teamAccessWorkspaceID_, std::move(workspaceID),
                    WorkspaceStoreAspect::of(K::tenantWork));
}

const std::shared_ptr<PeopleAccessStore>& WorkspaceStore::peopleAccess() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return peopleAccess_;
}

// Observers are told on every call, even for the same store or null. The outgoing store is not
// retired here; endPeopleAccessWork does that before it passes null.
void WorkspaceStore::setPeopleAccess(std::shared_ptr<PeopleAccessStore> store) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    peopleAccess_ = std::move(store);
    observable_.notify(WorkspaceStoreAspect::of(K::people));
}

bool WorkspaceStore::hasSentInvite() const {
    VELNOR_ASSERT_ON_THREAD(thread_);
    return hasSentInvite_;
}

void WorkspaceStore::sendInvites(std::vector<std::string> emails, WorkspaceRole role,
                                 std::function<void(std::vector<InvitationReceipt>)> completion) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // Answers the early exits on the spot, with an empty list. It refers to `completion`, so it
    // may be used only until that is moved into the task below.
    const auto finish = [&](std::vector<InvitationReceipt> receipts = {}) {
        if (completion)
            completion(std::move(receipts));
    };
    // Inactive tenant work ends the call without a toast, while a missing gate, repository or
    // workspace ID is reported to the user.
    if (!isTenantWorkActive_)
        return finish();
    const auto gate = captureAgentExecutionValidityGate();
    if (!gate || !teamAccessRepository_ || !teamAccessWorkspaceID_) {
        showToast(kInvitationsUnavailableToast);
        return finish();
    }
    // Read now and compared in finishInvitationSend, so an answer that arrives under another epoch
    // can be told apart.
    const auto epoch = tenantWorkFence_->epoch();

    // Rejected addresses are dropped without a word; duplicates are the server's to answer.
    std::vector<InvitationInput> inputs;
    for (const auto& email : emails) {
        const auto normalized = InviteEmailNormalizer::normalize(email);
        if (const auto* address = normalized.address())
            inputs.push_back({*address, role});
    }
    // Also reached for an empty list of addresses. One usable address is enough to go on: of three
    // with one rejected, two are sent and no toast mentions the third.
    if (inputs.empty()) {
        showToast(kInvalidInviteEmailToast);
        return finish();
    }

    const auto requestID = Uuid::random();
    // The task holds its own repository, workspace ID and gate, so replacing the store's fields
    // does not redirect a send already started. It holds the store only weakly and so does not
    // keep it alive.
    invitationRequestTasks_[requestID] = StoreTask::start(
        [repository = teamAccessRepository_, workspaceID = *teamAccessWorkspaceID_,
         inputs = std::move(inputs), gate = *gate, hop = hop_.get(), weak = weak_from_this(),
         requestID, epoch, completion = std::move(completion)](std::stop_token stop) mutable {
            // Three endings: receipts, an error to show, or empty for a send that was cancelled or
            // never made.
            std::optional<SendResult> result;
            if (!stop.stop_requested() && gate.isValid()) {
                try {
                    result = repository->createInvitations(workspaceID, inputs,
                                                           InviteIdempotencyKey::make(), stop);
                } catch (const CancelledError&) {
                } catch (const InviteError& error) {
                    // An InviteError is passed on as it is and any other failure becomes `unknown`
                    // after being logged. A cancellation leaves the result empty, so it shows no
                    // toast.
                    result = error;
                } catch (...) {
                    log::warning("workspace", "invitation failed: {}", describeCurrentException());
                    result = InviteError(InviteError::Code::unknown);
                }
            }
            // A stop may arrive while the request runs. Its result is then dropped, even if it
            // holds receipts.
            if (stop.stop_requested())
                result.reset();
            // The store's state is not touched from the task: the result is posted through the
            // hop, and finishInvitationSend does the rest on the store's thread.
            hop->post([weak, requestID, epoch, result = std::move(result),
                       completion = std::move(completion)]() mutable {
                if (auto self = weak.lock())
                    self->finishInvitationSend(requestID, epoch, std::move(result), completion);
            });
        });
    // Called once the task is listed under its request ID; the early returns above do not reach
    // it.
    takeTenantChildTaskRegistrationObserver();
}

void WorkspaceStore::finishInvitationSend(
    const Uuid& requestID, std::uint64_t epoch, std::optional<SendResult> result,
    const std::function<void(std::vector<InvitationReceipt>)>& completion) {
    // A send cancelled at tear-down is no longer listed; its answer is nobody's.
    const bool listed = invitationRequestTasks_.erase(requestID) > 0;
    // Stays empty unless the send succeeded and still belongs to the current tenant work, so an
    // empty list tells the caller only that nothing was recorded.
    std::vector<InvitationReceipt> receipts;
    // Each condition can fail alone. A send started under epoch 4 that lands when the fence reads
    // 5 is ignored, even though the fence is active again.
    if (listed && tenantWorkFence_->isActive() && tenantWorkFence_->epoch() == epoch && result) {
        if (auto* error = std::get_if<InviteError>(&*result)) {
            showToast(error->neutralMessage());
        } else {
            receipts = std::get<std::vector<InvitationReceipt>>(std::move(*result));
            recordInvitationReceipts(receipts);
        }
    }
    // Runs last, so the caller finds the toast, the sent flag and the people list already updated.
    if (completion)
        completion(std::move(receipts));
}

void WorkspaceStore::recordInvitationReceipts(const std::vector<InvitationReceipt>& receipts) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    if (!isTenantWorkActive_)
        return;
    // Duplicates are not counted as sent: three receipts with one duplicate give 2, and the toast
    // reads "2 invitations queued".
    const auto sent = std::ranges::count_if(receipts, [](const InvitationReceipt& receipt) {
        return receipt.state != InvitationReceipt::State::duplicate;
    });
    // Covers an empty list as well as one made up of duplicates.
    if (sent == 0)
        return;
    observable_.set(hasSentInvite_, true, WorkspaceStoreAspect::of(K::people));
    showToast(sent == 1 ? std::string("Invitation queued")
                        : std::to_string(sent) + " invitations queued");
    // The people store gets the full list, duplicates included, not just the receipts counted
    // above.
    if (peopleAccess_)
        peopleAccess_->applyReceipts(receipts);
}

std::shared_ptr<InviteComposerStore> WorkspaceStore::makeInviteComposer(
    const TeamAccessCapabilities& capabilities) {
    VELNOR_ASSERT_ON_THREAD(thread_);
    // A composer needs some workspace ID; without a mounted one a random ID fills the place.
    const auto workspaceID =
        teamAccessWorkspaceID_.value_or(TenantID<WorkspaceScope>(Uuid::random()));
    const auto gate = captureAgentExecutionValidityGate();
    if (!gate) {
        // No tenant: a composer that can never submit, whatever it was offered.
        return InviteComposerStore::create(
            {workspaceID, std::make_shared<UnavailableTeamAccessRepository>(), executor_,
             TeamAccessCapabilities::denied(), [] { return false; }});
    }
    std::shared_ptr<TeamAccessRepository> repository = teamAccessRepository_;
    const bool attached = repository != nullptr;
    if (!attached)
        repository = std::make_shared<UnavailableTeamAccessRepository>();
    // The composer asks the gate each time it calls this function, so one opened earlier sees the
    // tenant's end without being told. It also keeps its own share of the repository after the
    // store lets go.
    return InviteComposerStore::create({workspaceID, repository, executor_,
                                        attached ? capabilities : TeamAccessCapabilities::denied(),
                                        [gate = *gate] { return gate.isValid(); }});
}

void WorkspaceStore::endPeopleAccessWork() {
    if (peopleAccess_) {
        // Retired while the store still holds it, and only then replaced by null, which tells
        // observers that the list is gone.
        peopleAccess_->retire();
        setPeopleAccess(nullptr);
    }
    // From here sendInvites finds no repository and makeInviteComposer grants no capabilities. A
    // send in flight still has its own copy of the repository, and the checks in
    // finishInvitationSend decide whether its answer counts.
    teamAccessRepository_.reset();
    teamAccessWorkspaceID_.reset();
    backendAccessTokenProvider_.reset();
}

}  // namespace velnor
