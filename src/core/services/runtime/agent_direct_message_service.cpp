/*
 * Carries a request to open an agent's direct conversation from the main thread to a worker and
 * its answer back. openOrCreateAgentConversation and openConversation lead to
 * openConversationResult, which answers at once from remembered refusals, joins a request already
 * running or starts a worker. The worker calls the repository and posts the result to the main
 * executor, where finish updates the maps, publishes the outcome and answers the waiting
 * callbacks. The maps and published values belong to the main thread, so they have no lock. The
 * functions before the service translate denials and outcomes into sentences and callers' types.
 */
#include "core/services/runtime/agent_direct_message_service.h"

namespace velnor {

namespace {

using Outcome = AgentDirectMessageOutcome;

// Role and membership refusals hold for the rest of the mount. A refusal that asks the person to
// sign in again is not remembered: a brief re-authentication failure must not block the agent
// until the workspace is mounted again.
bool isRememberedForTheMount(AgentConversationDenial denial) {
    return denial != AgentConversationDenial::requiresReauthentication;
}

}  // namespace

// The match is exact and case-sensitive: "roleForbidden" gives the denial, while "RoleForbidden"
// or an empty string gives nothing.
std::optional<AgentConversationDenial> agentConversationDenialFromRawValue(std::string_view raw) {
    for (const auto& [denial, name] : enumNames(AgentConversationDenial{}))
        if (raw == name)
            return denial;
    return std::nullopt;
}

std::string_view announcement(AgentConversationDenial denial) {
    switch (denial) {
        case AgentConversationDenial::membershipRevoked:
            return "Your access to this workspace was removed.";
        case AgentConversationDenial::roleForbidden:
            return "You don't have permission to message this agent.";
        case AgentConversationDenial::privateConversation:
            return "This conversation is private and cannot be opened here.";
        case AgentConversationDenial::requiresReauthentication:
            return "Sign in again, then try messaging this agent.";
    }
    return {};
}

// Role and private-conversation refusals share one code, so a reader of the DenialReason cannot
// tell them apart; the sentence from announcement still does.
DenialReason denialReason(AgentConversationDenial denial) {
    using C = DenialReason::Code;
    switch (denial) {
        case AgentConversationDenial::membershipRevoked:
            return {C::membershipRevoked, std::nullopt};
        case AgentConversationDenial::roleForbidden:
        case AgentConversationDenial::privateConversation:
            return {C::insufficientRole, std::nullopt};
        case AgentConversationDenial::requiresReauthentication:
            return {C::requiresReauthentication, std::nullopt};
    }
    return {};
}

// The sentence shows no failure code: "rate_limited" and "server_503" read the same. A forbidden
// outcome must carry its denial, because it is dereferenced here.
std::string Outcome::announcement() const {
    switch (kind) {
        case Kind::opened:
            return created ? "Opened a new conversation with this agent."
                           : "Opened your conversation with this agent.";
        case Kind::forbidden:
            // The qualified name is needed, since inside this member function the plain name finds
            // the member and not the free function for denials.
            return std::string(velnor::announcement(*denial));
        case Kind::installationUnavailable:
            return "This agent isn't installed in this workspace, so there's no conversation to "
                   "open.";
        case Kind::failed:
            return "The conversation could not be opened.";
        case Kind::loading:
            return "Opening the conversation\xE2\x80\xA6";
        case Kind::offline:
            return "Velnor is offline. The conversation was not opened.";
        case Kind::workspaceUnavailable:
            return "This workspace isn't available, so the conversation was not opened.";
    }
    return {};
}

// An opened outcome must hold its channel, which Outcome::opened guarantees. The failure code and
// the created flag do not survive this conversion.
AgentConversationOutcome Outcome::commandOutcome() const {
    using O = AgentConversationOutcome;
    switch (kind) {
        case Kind::opened:
            return O::opened(*channelID);
        case Kind::forbidden:
            return O::forbidden(denialReason(*denial));
        case Kind::installationUnavailable:
            return O::unavailable(AvailabilityReason::providerNotConfigured);
        case Kind::failed:
            return O::of(O::Kind::failed);
        case Kind::loading:
            return O::of(O::Kind::pending);
        case Kind::offline:
            return O::of(O::Kind::offline);
        case Kind::workspaceUnavailable:
            return O::unavailable(AvailabilityReason::workspacePolicy);
    }
    return O::of(O::Kind::failed);
}

AgentConversationServerResult Outcome::serverResult() const {
    using R = AgentConversationServerResult;
    switch (kind) {
        case Kind::opened:
            return R::conversation(channelID);
        case Kind::forbidden:
            return R::forbidden(denialReason(*denial));
        case Kind::installationUnavailable:
            return R::unavailable(AvailabilityReason::providerNotConfigured);
        case Kind::failed:
            return R::of(R::Kind::failed);
        case Kind::loading:
            return R::of(R::Kind::accepted);
        case Kind::offline:
            return R::of(R::Kind::offline);
        case Kind::workspaceUnavailable:
            return R::unavailable(AvailabilityReason::workspacePolicy);
    }
    return R::of(R::Kind::failed);
}

std::shared_ptr<AgentDirectMessageService> AgentDirectMessageService::create(
    std::shared_ptr<AgentConversationRepositing> repository, SecondaryNavigationTenant tenant,
    AgentExecutionValidityGate tenantValidity, MainExecutor& mainExecutor) {
    // The constructor is private, which rules out std::make_shared, and weak_from_this yields a
    // usable pointer only when a shared_ptr owns the service.
    return std::shared_ptr<AgentDirectMessageService>(new AgentDirectMessageService(
        std::move(repository), tenant, std::move(tenantValidity), mainExecutor));
}

AgentDirectMessageService::AgentDirectMessageService(
    std::shared_ptr<AgentConversationRepositing> repository, SecondaryNavigationTenant tenant,
    AgentExecutionValidityGate tenantValidity, MainExecutor& mainExecutor)
    : repository_(std::move(repository)),
      tenant_(tenant),
      tenantValidity_(std::move(tenantValidity)),
      mainExecutor_(mainExecutor) {}

AgentDirectMessageService::~AgentDirectMessageService() {
    // Releasing the requests stops their workers without waiting; their late answers find no
    // service. The executor they post to lives until process exit has joined them.
    for (auto& [id, request] : inFlight_)
        request->task.cancel();
    for (auto& request : cancelled_)
        request->task.cancel();
}

std::optional<AgentConversationDenial> AgentDirectMessageService::sessionDenial(
    const TenantID<AgentInstallationScope>& id) const {
    // Entries stay until cancelAll clears the map, so a remembered refusal answers later requests
    // for that installation without a backend call.
    if (auto it = refused_.find(id); it != refused_.end())
        return it->second;
    return std::nullopt;
}

std::optional<AgentComposerFocusRequest> AgentDirectMessageService::consumeComposerFocus() {
    // Copied before the field is cleared, so the request is handed out once; a second call returns
    // nothing until a new one is set.
    auto request = pendingComposerFocus_;
    changes_.set(pendingComposerFocus_, std::nullopt, Aspect::composerFocus);
    return request;
}

void AgentDirectMessageService::cancelAll() {
    for (auto& [id, request] : inFlight_) {
        request->task.cancel();
        // The request moves to the other list instead of being dropped, because the worker holds
        // just a weak pointer to it: without this owner the late report would find nothing and the
        // waiters would not be answered.
        cancelled_.push_back(request);
    }
    inFlight_.clear();
    refused_.clear();
    changes_.notify(Aspect::inFlight);
    changes_.notify(Aspect::refused);
    changes_.set(lastOutcome_, std::nullopt, Aspect::lastOutcome);
    changes_.set(lastOpened_, std::nullopt, Aspect::lastOpened);
    changes_.set(pendingComposerFocus_, std::nullopt, Aspect::composerFocus);
}

void AgentDirectMessageService::openConversationResult(const TenantID<AgentInstallationScope>& id,
                                                       ResultCompletion done) {
    // Tested before the remembered refusals, so a tenant that is no longer current gets no result
    // and leaves the published state untouched.
    if (!tenantValidity_.isValid()) {
        done(std::nullopt);
        return;
    }
    if (auto denial = sessionDenial(id)) {
        AgentDirectMessageOpenResult result{Outcome::forbidden(*denial), std::nullopt,
                                            std::nullopt};
        // A remembered refusal is published like a fresh one, and `done` runs before this function
        // returns, so callers must be ready for a synchronous callback.
        publish(result);
        done(result);
        return;
    }
    if (auto it = inFlight_.find(id); it != inFlight_.end()) {
        // Joining keeps one running request per installation: three calls made while it runs give
        // one request with three waiters, each answered with the same result.
        it->second->waiters.push_back(std::move(done));
        changes_.set(lastOutcome_, Outcome::of(Outcome::Kind::loading), Aspect::lastOutcome);
        return;
    }
    auto request = std::make_shared<Request>();
    request->waiters.push_back(std::move(done));
    // Entered in the map before the worker starts, since this shared_ptr is what keeps the
    // request, and the task inside it, alive after the function returns.
    inFlight_[id] = request;
    changes_.notify(Aspect::inFlight);
    changes_.set(lastOutcome_, Outcome::of(Outcome::Kind::loading), Aspect::lastOutcome);

    const auto key = idempotencyKey(id);
    // Both pointers are weak: the request owns the task, so a strong capture of the request would
    // form a cycle, and a strong capture of the service would keep it alive as long as the worker.
    std::weak_ptr<AgentDirectMessageService> weakSelf = weak_from_this();
    std::weak_ptr<Request> weakRequest = request;
    MainExecutor* executor = &mainExecutor_;
    // The worker reads only values captured here (and the repository it keeps alive), so it never
    // touches the service off the main thread.
    request->task = Task<void>([weakSelf, weakRequest, executor, id, key, repository = repository_,
                                tenant = tenant_](std::stop_token stop) {
        AgentDirectMessageOpenResult result{Outcome::failed("unexpected_error"), std::nullopt,
                                            std::nullopt};
        try {
            auto c = repository->openConversation(tenant.workspaceID, id, key.rawValue,
                                                  std::nullopt, stop);
            if (c.workspaceID == tenant.workspaceID && c.agentInstallationID == id)
                result = {Outcome::opened(c.channelID, c.created), c,
                          AgentComposerFocusRequest{c.channelID, id, c.created}};
            else
                result = {Outcome::failed("conversation_binding_mismatch"), std::nullopt,
                          std::nullopt};
        } catch (...) {
            // Nothing may escape the worker, or finish would not run and the waiters would get no
            // answer; cancellation is therefore turned into an outcome as well.
            result = {AgentDirectMessageService::outcome(std::current_exception(), id),
                      std::nullopt, std::nullopt};
        }
        executor->post([weakSelf, weakRequest, id, result = std::move(result)]() mutable {
            auto self = weakSelf.lock();
            auto req = weakRequest.lock();
            if (self && req)
                self->finish(id, req, std::move(result));
        });
    });
}

void AgentDirectMessageService::finish(const TenantID<AgentInstallationScope>& id,
                                       const std::shared_ptr<Request>& request,
                                       AgentDirectMessageOpenResult result) {
    // Compared by pointer, not just by ID: after cancelAll a new request for the same installation
    // may be running, and the late report of the old one must not remove it.
    if (auto it = inFlight_.find(id); it != inFlight_.end() && it->second == request) {
        inFlight_.erase(it);
        changes_.notify(Aspect::inFlight);
    }
    cancelled_.remove(request);
    // Taken out before the calls, and after the map entry is gone, so a waiter that asks for the
    // same installation again starts a new request rather than joining this finished one.
    auto waiters = std::move(request->waiters);
    // Asked again because the workspace may have been closed while the worker ran; the waiters are
    // then released with nothing and no outcome is published.
    if (!tenantValidity_.isValid()) {
        for (auto& waiter : waiters)
            waiter(std::nullopt);
        return;
    }
    if (result.outcome.kind == Outcome::Kind::forbidden &&
        isRememberedForTheMount(*result.outcome.denial)) {
        refused_[id] = *result.outcome.denial;
        changes_.notify(Aspect::refused);
    }
    publish(result);
    for (auto& waiter : waiters)
        waiter(result);
}

void AgentDirectMessageService::publish(const AgentDirectMessageOpenResult& result) {
    changes_.set(lastOutcome_, result.outcome, Aspect::lastOutcome);
    if (result.opened)
        changes_.set(lastOpened_, result.opened, Aspect::lastOpened);
}

void AgentDirectMessageService::openConversation(const TenantID<AgentInstallationScope>& id,
                                                 OutcomeCompletion done) {
    // The callback is stored in the service's own request, so it holds the service weakly to avoid
    // a cycle. The focus request is set before `done` runs, which can then consume it.
    std::weak_ptr<AgentDirectMessageService> weakSelf = weak_from_this();
    openConversationResult(
        id, [weakSelf, done = std::move(done)](std::optional<AgentDirectMessageOpenResult> result) {
            if (!result)
                return done(std::nullopt);
            if (auto self = weakSelf.lock(); self && result->composerFocus)
                self->changes_.set(self->pendingComposerFocus_, result->composerFocus,
                                   Aspect::composerFocus);
            done(result->outcome);
        });
}

void AgentDirectMessageService::openOrCreateAgentConversation(
    const TenantID<AgentInstallationScope>& id, const SecondaryNavigationTenant& tenant,
    const AgentConversationIdempotencyKey& key, Completion done) {
    // A caller built for another mount is turned away before anything is sent: tenant and key must
    // both equal what this service would use itself.
    if (tenant != tenant_ || key != idempotencyKey(id)) {
        done(AgentConversationServerResult::unavailable(AvailabilityReason::notLaunched));
        return;
    }
    openConversation(
        id, [done = std::move(done)](std::optional<AgentDirectMessageOutcome> outcome) {
            if (!outcome)
                return done(
                    AgentConversationServerResult::unavailable(AvailabilityReason::notLaunched));
            done(outcome->serverResult());
        });
}

// Rethrows the error to sort it by type, so `error` must not be null. A `server` error with status
// 503 becomes the code "server_503"; an exception of a type not listed falls through to
// "unexpected_error".
AgentDirectMessageOutcome AgentDirectMessageService::outcome(
    const std::exception_ptr& error, const TenantID<AgentInstallationScope>& id) {
    using K = AgentConversationRepositoryError::Kind;
    using D = AgentConversationDenial;
    try {
        std::rethrow_exception(error);
    } catch (const AgentConversationRepositoryError& e) {
        switch (e.kind()) {
            case K::notSignedIn:
            case K::unauthenticated:
                return Outcome::forbidden(D::requiresReauthentication);
            case K::workspaceAccessRevoked:
                return Outcome::forbidden(D::membershipRevoked);
            case K::workspaceNotActive:
            case K::workspaceUnavailable:
                return Outcome::of(Outcome::Kind::workspaceUnavailable);
            case K::roleForbidden:
                return Outcome::forbidden(D::roleForbidden);
            case K::agentInstallationUnavailable:
                return Outcome::installationUnavailable(id);
            case K::membershipForbidden:
                return Outcome::forbidden(D::privateConversation);
            case K::idempotencyKeyReused:
                return Outcome::failed("idempotency_key_reused");
            case K::invalidRequest:
                return Outcome::failed("invalid_request");
            case K::offline:
                return Outcome::of(Outcome::Kind::offline);
            case K::malformedResponse:
                return Outcome::failed("malformed_response");
            case K::rateLimited:
                return Outcome::failed("rate_limited");
            case K::server:
                return Outcome::failed("server_" + std::to_string(e.status()));
        }
    } catch (const CancelledError&) {
        return Outcome::failed("cancelled");
    } catch (...) {
    }
    return Outcome::failed("unexpected_error");
}

}  // namespace velnor
