/*
 * Declares the outcome types of an agent conversation request and the service that produces them.
 * A repository answer or error becomes an AgentDirectMessageOutcome, which travels in an
 * AgentDirectMessageOpenResult together with the opened conversation and a composer-focus request.
 * The service must be owned by a shared_ptr, obtained from create, because its callbacks refer
 * back to it weakly. Observers read the published values through the getters and learn of changes
 * through changes().
 */
#pragma once

// Opens the direct conversation between the signed-in person and an installed agent of the
// mounted workspace: one request per installation at a time, the answer checked against the
// workspace and installation asked for, every failure turned into an outcome with its sentence,
// and the last outcome, the last opened conversation and a composer-focus request published.
// One instance serves one workspace mount and lives on the main thread.

#include <functional>
#include <list>
#include <unordered_map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/concurrency/main_executor.h"
#include "core/platform/concurrency/observable.h"
#include "core/platform/concurrency/task.h"
#include "core/services/runtime/agent_conversation.h"
#include "core/services/runtime/agent_conversation_repository.h"

namespace velnor {

// Refusals by reason; all but requiresReauthentication are remembered by the service until
// cancelAll.
enum class AgentConversationDenial {
    membershipRevoked,
    roleForbidden,
    privateConversation,
    requiresReauthentication
};

// The parameter only selects the overload. A denial added to the enum needs a pair here too, or
// agentConversationDenialFromRawValue will not recognise its name.
constexpr auto enumNames(AgentConversationDenial) {
    using D = AgentConversationDenial;
    return std::array{std::pair{D::membershipRevoked, "membershipRevoked"},
                      std::pair{D::roleForbidden, "roleForbidden"},
                      std::pair{D::privateConversation, "privateConversation"},
                      std::pair{D::requiresReauthentication, "requiresReauthentication"}};
}
std::optional<AgentConversationDenial> agentConversationDenialFromRawValue(std::string_view raw);
std::string_view announcement(AgentConversationDenial denial);
DenialReason denialReason(AgentConversationDenial denial);

// A tagged value: `kind` decides which of the other fields carry meaning. The conversions
// dereference `denial` and `channelID` for their kinds, so build values through the factories.
struct AgentDirectMessageOutcome {
    enum class Kind {
        opened,
        forbidden,
        installationUnavailable,
        failed,
        loading,
        offline,
        workspaceUnavailable
    };
    Kind kind = Kind::failed;
    std::optional<TenantID<ChannelScope>> channelID;               // opened
    bool created = false;                                          // opened
    std::optional<AgentConversationDenial> denial;                 // forbidden
    std::optional<TenantID<AgentInstallationScope>> installation;  // installationUnavailable
    // Short machine-readable cause, such as "invalid_request"; none of the conversions below
    // passes it on.
    std::string code;                                              // failed

    static AgentDirectMessageOutcome opened(TenantID<ChannelScope> channel, bool created) {
        // The initialisers are positional, so a change in the order of the fields must be repeated
        // in each factory.
        return {Kind::opened, channel, created, {}, {}, {}};
    }
    static AgentDirectMessageOutcome forbidden(AgentConversationDenial d) {
        return {Kind::forbidden, {}, false, d, {}, {}};
    }
    static AgentDirectMessageOutcome installationUnavailable(TenantID<AgentInstallationScope> id) {
        return {Kind::installationUnavailable, {}, false, {}, id, {}};
    }
    static AgentDirectMessageOutcome failed(std::string code) {
        return {Kind::failed, {}, false, {}, {}, std::move(code)};
    }
    // Fits kinds without a payload, such as loading or offline; `of(Kind::forbidden)` would leave
    // `denial` empty, and announcement reads it.
    static AgentDirectMessageOutcome of(Kind kind) { return {kind, {}, false, {}, {}, {}}; }

    std::string announcement() const;
    AgentConversationOutcome commandOutcome() const;
    AgentConversationServerResult serverResult() const;
    // Refusals and unavailable installations or workspaces give false; a failure gives true
    // whatever its code.
    bool allowsRetry() const { return kind == Kind::failed || kind == Kind::offline; }
    // Covers the code as well, so "rate_limited" after "invalid_request" counts as a different
    // outcome.
    bool operator==(const AgentDirectMessageOutcome&) const = default;
};

struct AgentComposerFocusRequest {
    TenantID<ChannelScope> channelID;
    TenantID<AgentInstallationScope> agentInstallationID;
    bool created = false;

    std::string_view announcement() const {
        return created ? "Opened a new conversation. The message box is ready."
                       : "Opened your conversation. The message box is ready.";
    }
    bool operator==(const AgentComposerFocusRequest&) const = default;
};

// `opened` and `composerFocus` are both set for an opened conversation and both empty otherwise.
struct AgentDirectMessageOpenResult {
    AgentDirectMessageOutcome outcome;
    std::optional<OpenedAgentConversation> opened;
    std::optional<AgentComposerFocusRequest> composerFocus;
    bool operator==(const AgentDirectMessageOpenResult&) const = default;
};

class AgentDirectMessageService final
    : public AgentConversationOpening,
      public std::enable_shared_from_this<AgentDirectMessageService> {
  public:
    // One value for each observable piece of state; the getters, isOpening and sessionDenial then
    // give its current value.
    enum class Aspect { lastOutcome, lastOpened, composerFocus, inFlight, refused };
    using ResultCompletion = std::function<void(std::optional<AgentDirectMessageOpenResult>)>;
    using OutcomeCompletion = std::function<void(std::optional<AgentDirectMessageOutcome>)>;

    // Requests run on workers; their answers are taken on `mainExecutor`, which must outlive the
    // service's requests.
    static std::shared_ptr<AgentDirectMessageService> create(
        std::shared_ptr<AgentConversationRepositing> repository, SecondaryNavigationTenant tenant,
        AgentExecutionValidityGate tenantValidity, MainExecutor& mainExecutor);
    ~AgentDirectMessageService() override;

    // Depends on the tenant and installation alone, so a retry after a failure sends the same key
    // and the backend can recognise the repeat.
    AgentConversationIdempotencyKey idempotencyKey(
        const TenantID<AgentInstallationScope>& id) const {
        return AgentConversationIdempotencyKey(tenant_, id);
    }
    // Turns false at cancelAll, even while the cancelled worker is still winding down.
    bool isOpening(const TenantID<AgentInstallationScope>& id) const {
        return inFlight_.count(id) > 0;
    }
    std::optional<AgentConversationDenial> sessionDenial(
        const TenantID<AgentInstallationScope>& id) const;
    std::optional<AgentComposerFocusRequest> consumeComposerFocus();
    // Left by the store once the opened channel is on screen; notifies only on change.
    void setPendingComposerFocus(std::optional<AgentComposerFocusRequest> request) {
        changes_.set(pendingComposerFocus_, std::move(request), Aspect::composerFocus);
    }
    void cancelAll();

    // `done` is called on the main thread with the result, or with nothing when the tenant is no
    // longer current.
    void openConversationResult(const TenantID<AgentInstallationScope>& id, ResultCompletion done);
    // Builds on openConversationResult and also leaves the composer-focus request pending; callers
    // of the other method receive it in the result and can place it themselves.
    void openConversation(const TenantID<AgentInstallationScope>& id, OutcomeCompletion done);
    void openOrCreateAgentConversation(const TenantID<AgentInstallationScope>& agentInstallationID,
                                       const SecondaryNavigationTenant& tenant,
                                       const AgentConversationIdempotencyKey& idempotencyKey,
                                       Completion done) override;

    // Static, since the worker calls it off the main thread and must not depend on service state.
    static AgentDirectMessageOutcome outcome(const std::exception_ptr& error,
                                             const TenantID<AgentInstallationScope>& id);

    const SecondaryNavigationTenant& tenant() const { return tenant_; }
    const std::optional<AgentDirectMessageOutcome>& lastOutcome() const { return lastOutcome_; }
    const std::optional<OpenedAgentConversation>& lastOpened() const { return lastOpened_; }
    const std::optional<AgentComposerFocusRequest>& pendingComposerFocus() const {
        return pendingComposerFocus_;
    }
    Observable<Aspect>& changes() { return changes_; }

  private:
    // One backend request and everyone waiting for it; its address tells it apart from a later
    // request for the same installation.
    struct Request {
        std::vector<ResultCompletion> waiters;
        Task<void> task;
    };

    AgentDirectMessageService(std::shared_ptr<AgentConversationRepositing> repository,
                              SecondaryNavigationTenant tenant,
                              AgentExecutionValidityGate tenantValidity,
                              MainExecutor& mainExecutor);

    void finish(const TenantID<AgentInstallationScope>& id, const std::shared_ptr<Request>& request,
                AgentDirectMessageOpenResult result);
    void publish(const AgentDirectMessageOpenResult& result);

    std::shared_ptr<AgentConversationRepositing> repository_;
    SecondaryNavigationTenant tenant_;
    // Asked when a request begins and again when its answer arrives.
    AgentExecutionValidityGate tenantValidity_;
    MainExecutor& mainExecutor_;
    // Holds at most one request per installation, which is what lets later callers join.
    std::unordered_map<TenantID<AgentInstallationScope>, std::shared_ptr<Request>> inFlight_;
    std::list<std::shared_ptr<Request>> cancelled_;  // kept alive until their workers report back
    std::unordered_map<TenantID<AgentInstallationScope>, AgentConversationDenial> refused_;
    std::optional<AgentDirectMessageOutcome> lastOutcome_;
    // Survives later failures; cancelAll clears it.
    std::optional<OpenedAgentConversation> lastOpened_;
    std::optional<AgentComposerFocusRequest> pendingComposerFocus_;
    Observable<Aspect> changes_;
};

}  // namespace velnor
