#pragma once

// Which installation of the mounted workspace stands behind an agent member, from the snapshot of
// installation records the store loaded for that mount. Nothing is claimed that the snapshot does
// not answer: only an active record of the fenced workspace becomes a subject to show.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/agents/agent_installation.h"
#include "core/models/hashing.h"
#include "core/models/workspace_member.h"
#include "core/navigation/secondary_navigation_identifiers.h"
#include "core/services/release/feature_state.h"

namespace velnor {

struct AgentInstallationSnapshot {
    SecondaryNavigationTenant tenant;
    std::vector<AgentInstallationRecord> records;  // order breaks every tie below
    bool isComplete = false;  // every installation of the workspace is in `records`

    const AgentInstallationRecord* record(const AgentInstallationID& installationID) const;
    // The first live record of the key, else the first record of it (a removed one).
    const AgentInstallationRecord* record(const CatalogAgentKey& agentKey) const;
    bool operator==(const AgentInstallationSnapshot&) const = default;
    std::size_t hashValue() const {
        return Hasher().combine(tenant).combine(records).combine(isComplete).value();
    }
};

// What a passport or profile may show of an installation: display fields only, never a contact.
struct AgentPassportDisplaySnapshot {
    static constexpr bool carriesNoContactFields = true;
    std::optional<std::string> name;  // none: the record's name is unavailable
    std::optional<std::string> role;
    std::optional<std::string> avatarAssetKey;
    std::optional<std::string> avatarURL;  // never filled by the resolver
    bool isStale = false;                  // captured before the installation's last change

    std::string accessibleLabel() const {
        return name ? *name : std::string(AgentInstallationDisplayName::unavailableLabel);
    }
    bool operator==(const AgentPassportDisplaySnapshot&) const = default;
    std::size_t hashValue() const {
        return Hasher()
            .combine(name)
            .combine(role)
            .combine(avatarAssetKey)
            .combine(avatarURL)
            .combine(isStale)
            .value();
    }
};

// An identity to display, not a grant: nothing derives a permission from it.
struct AgentPassportSubject {
    static constexpr bool grantsNothing = true;
    AgentInstallationID installationID;
    SecondaryNavigationTenant tenant;
    AgentPassportDisplaySnapshot display;

    const AgentInstallationID& id() const { return installationID; }
    // Resolved under that very fence (same workspace, same mount generation).
    bool belongs(const SecondaryNavigationTenant& other) const { return tenant == other; }
    // Fit for logs: the installation only, never the name, role or avatar.
    std::string loggableDescription() const;
    // Identity only: a changed display snapshot is the same subject.
    bool operator==(const AgentPassportSubject& other) const {
        return installationID == other.installationID && tenant == other.tenant;
    }
    std::size_t hashValue() const;
};

struct AgentInstallationResolution {
    enum class Kind { resolved, unavailable, loading, forbidden, notInstalled };
    Kind kind = Kind::notInstalled;
    std::optional<AgentPassportSubject> subject;  // resolved
    std::optional<AvailabilityReason> reason;     // unavailable

    static AgentInstallationResolution of(Kind kind) { return {kind, {}, {}}; }
    static AgentInstallationResolution resolved(AgentPassportSubject subject) {
        return {Kind::resolved, std::move(subject), {}};
    }
    static AgentInstallationResolution unavailable(AvailabilityReason reason) {
        return {Kind::unavailable, {}, reason};
    }

    bool isResolved() const { return kind == Kind::resolved; }
    std::optional<AgentInstallationID> installationID() const {
        return subject ? std::optional(subject->installationID) : std::nullopt;
    }
    // Fixed copy for the spoken and written reason there is nothing to show.
    std::optional<std::string_view> accessibleReason() const;
    std::optional<std::string_view> accessibleNextStep() const;

    bool operator==(const AgentInstallationResolution&) const = default;
    std::size_t hashValue() const;
};

struct AgentInstallationResolver {
    // A passport or profile opened from a member; a nil role shows the member's own.
    static AgentInstallationResolution resolve(const WorkspaceMember& member,
                                               const SecondaryNavigationTenant& tenant,
                                               const AgentInstallationSnapshot* snapshot,
                                               const std::optional<std::string>& role = {});
    // A route or row that already names the installation; a nil role shows none.
    static AgentInstallationResolution resolve(const AgentInstallationID& installationID,
                                               const SecondaryNavigationTenant& tenant,
                                               const AgentInstallationSnapshot* snapshot,
                                               const std::optional<std::string>& role = {});
};

}  // namespace velnor
