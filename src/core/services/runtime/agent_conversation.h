#pragma once

// Starting a direct conversation with an installed agent from its profile: whether the action can
// be offered, the records shared with the direct-message service, and the command a view holds,
// which keeps at most one request per agent and workspace mount in flight.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/models/tenant_id.h"
#include "core/navigation/secondary_navigation_identifiers.h"
#include "core/platform/crypto/uuid.h"
#include "core/services/release/feature_state.h"
#include "core/services/runtime/agent_execution_validity_gate.h"

namespace velnor {

struct AgentInstallationScope;  // an agent installed in a workspace

struct AgentConversationSubject {
    std::optional<TenantID<AgentInstallationScope>> installationID;  // resolved
    AvailabilityReason reason = AvailabilityReason::notLaunched;     // when unresolved

    static AgentConversationSubject resolved(TenantID<AgentInstallationScope> id) {
        return {id, {}};
    }
    static AgentConversationSubject unresolved(AvailabilityReason reason) {
        return {std::nullopt, reason};
    }
    bool operator==(const AgentConversationSubject&) const = default;
};

struct AgentConversationAvailability {
    std::optional<TenantID<AgentInstallationScope>> readyInstallation;
    AvailabilityReason reason = AvailabilityReason::notLaunched;

    static AgentConversationAvailability ready(TenantID<AgentInstallationScope> id) {
        return {id, {}};
    }
    static AgentConversationAvailability unavailable(AvailabilityReason reason) {
        return {std::nullopt, reason};
    }
    bool isReady() const { return readyInstallation.has_value(); }
    std::optional<AvailabilityReason> reasonWhenClosed() const {
        return isReady() ? std::nullopt : std::optional(reason);
    }
    bool operator==(const AgentConversationAvailability&) const = default;
};

// What an opener answers.
struct AgentConversationServerResult {
    enum class Kind { conversation, forbidden, unavailable, accepted, offline, failed };
    Kind kind = Kind::failed;
    std::optional<TenantID<ChannelScope>> channelID;  // conversation
    std::optional<DenialReason> denial;               // forbidden
    std::optional<AvailabilityReason> reason;         // unavailable

    static AgentConversationServerResult conversation(
        std::optional<TenantID<ChannelScope>> channel) {
        return {Kind::conversation, channel, {}, {}};
    }
    static AgentConversationServerResult forbidden(DenialReason d) {
        return {Kind::forbidden, {}, d, {}};
    }
    static AgentConversationServerResult unavailable(AvailabilityReason r) {
        return {Kind::unavailable, {}, {}, r};
    }
    static AgentConversationServerResult of(Kind kind) { return {kind, {}, {}, {}}; }
    bool operator==(const AgentConversationServerResult&) const = default;
};

// What the command reports to its view.
struct AgentConversationOutcome {
    enum class Kind { opened, unavailable, forbidden, pending, offline, failed };
    Kind kind = Kind::failed;
    std::optional<TenantID<ChannelScope>> channelID;  // opened
    std::optional<AvailabilityReason> reason;         // unavailable
    std::optional<DenialReason> denial;               // forbidden

    static AgentConversationOutcome opened(TenantID<ChannelScope> channel) {
        return {Kind::opened, channel, {}, {}};
    }
    static AgentConversationOutcome unavailable(AvailabilityReason r) {
        return {Kind::unavailable, {}, r, {}};
    }
    static AgentConversationOutcome forbidden(DenialReason d) {
        return {Kind::forbidden, {}, {}, d};
    }
    static AgentConversationOutcome of(Kind kind) { return {kind, {}, {}, {}}; }
    bool allowsRetry() const { return kind == Kind::offline || kind == Kind::failed; }
    bool operator==(const AgentConversationOutcome&) const = default;
};

// "agent-dm:<workspace>:<mount generation>:<installation>": the same agent in the same mount always
// gets the same key; a new mount gets a new one.
struct AgentConversationIdempotencyKey {
    std::string rawValue;

    AgentConversationIdempotencyKey(const SecondaryNavigationTenant& tenant,
                                    const TenantID<AgentInstallationScope>& installationID);
    const std::string& description() const { return rawValue; }
    bool operator==(const AgentConversationIdempotencyKey&) const = default;
    auto operator<=>(const AgentConversationIdempotencyKey&) const = default;
};

class AgentInstallationDirectory {
  public:
    virtual ~AgentInstallationDirectory() = default;
    virtual AgentConversationSubject subject(const Uuid& agentMemberID) const = 0;
};

// Opens or creates the conversation. Called on the main thread; `done` is called exactly once, on
// the main thread. Never fails: every failure is a result.
class AgentConversationOpening {
  public:
    using Completion = std::function<void(AgentConversationServerResult)>;
    virtual ~AgentConversationOpening() = default;
    virtual void openOrCreateAgentConversation(
        const TenantID<AgentInstallationScope>& agentInstallationID,
        const SecondaryNavigationTenant& tenant,
        const AgentConversationIdempotencyKey& idempotencyKey, Completion done) = 0;
};

struct AgentConversationSeam {
    std::shared_ptr<const AgentInstallationDirectory> directory;
    std::shared_ptr<AgentConversationOpening> opener;
    SecondaryNavigationTenant tenant;
    AgentExecutionValidityGate tenantValidity;
};

// Held by a view while it is shown; used on the main thread only.
class AgentConversationCommand : public std::enable_shared_from_this<AgentConversationCommand> {
  public:
    using Completion = std::function<void(std::optional<AgentConversationOutcome>)>;

    static AgentConversationAvailability availability(
        const std::optional<AgentConversationSeam>& seam, const Uuid& agentMemberID);
    static std::optional<AgentConversationIdempotencyKey> idempotencyKey(
        const std::optional<AgentConversationSeam>& seam, const Uuid& agentMemberID);

    // Reports the outcome through `done` (at once when nothing needs to wait); nothing when the
    // tenant stopped being current while the opener ran.
    void activate(const std::optional<AgentConversationSeam>& seam, const Uuid& agentMemberID,
                  Completion done);

    const std::set<AgentConversationIdempotencyKey>& inFlight() const { return inFlight_; }
    const std::optional<AgentConversationOutcome>& outcome() const { return outcome_; }

  private:
    void finish(const AgentExecutionValidityGate& tenantValidity,
                const AgentConversationIdempotencyKey& key,
                const AgentConversationServerResult& result, const Completion& done);

    std::set<AgentConversationIdempotencyKey> inFlight_;
    std::optional<AgentConversationOutcome> outcome_;
};

}  // namespace velnor
