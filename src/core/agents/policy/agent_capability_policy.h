#pragma once

// Which connector capabilities an agent may use on one task, and which of its optional tools may
// be offered: the role's declaration meets the workspace's authority at one instant.

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "core/agents/agent_identity.h"
#include "core/foundation/timestamp.h"
#include "core/models/hashing.h"
#include "core/platform/crypto/uuid.h"
#include "core/platform/json/json_document.h"
#include "core/platform/json/json_support.h"

namespace velnor {

struct AgentCapabilityAuthority {
    Uuid workspaceID;
    std::set<std::string> grantedCapabilities;
    std::set<std::string> recordedApprovals;
    Timestamp expiresAt{};  // the first instant at which the authority no longer holds

    bool operator==(const AgentCapabilityAuthority&) const = default;

    static AgentCapabilityAuthority none(const Uuid& workspaceID, Timestamp expiresAt);
    bool isActive(Timestamp at) const { return at < expiresAt; }
    // Never more than this authority holds, and never outliving it.
    AgentCapabilityAuthority narrowed(const std::set<std::string>& toCapabilities,
                                      const std::optional<std::set<std::string>>& approvals,
                                      std::optional<Timestamp> expiringAt) const;
    bool encompasses(const AgentCapabilityAuthority& other) const;
};

OrderedJson toJson(const AgentCapabilityAuthority& authority);
void decodeJsonValue(const JsonValue& v, AgentCapabilityAuthority& out);

struct AgentCapabilityRefusal {
    enum class Kind {
        notRequestedByRole,
        notGrantedByWorkspace,
        authorityExpired,
        requiresApproval,
        malformedCapabilityID,
    };
    Kind kind = Kind::notRequestedByRole;
    std::string action;  // the capability ID, for requiresApproval only

    bool operator==(const AgentCapabilityRefusal&) const = default;
    std::size_t hashValue() const;

    static AgentCapabilityRefusal requiresApprovalOf(std::string action) {
        return {Kind::requiresApproval, std::move(action)};
    }
    std::string explanation() const;
};

struct AgentCapabilityResolution {
    std::set<std::string> effectiveCapabilities;
    std::set<std::string> effectiveToolNames;
    std::map<std::string, AgentCapabilityRefusal> refusals;
    bool operator==(const AgentCapabilityResolution&) const = default;
};

class AgentCapabilityPolicy {
  public:
    static const std::set<std::string, std::less<>>& readOnlyCapabilities();
    static const std::set<std::string, std::less<>>& webCapabilities();

    // "connector.action": one dot, lower-case ASCII letters, digits and "_" on both sides.
    static bool isWellFormedCapabilityID(std::string_view id);
    // Everything outside the read-only set, well formed or not.
    static bool requiresApproval(std::string_view id);
    static AgentCapabilityResolution resolve(const AgentIdentity& identity,
                                             const AgentCapabilityAuthority& authority,
                                             Timestamp now);
};

}  // namespace velnor
