#pragma once

// What the workspace store holds for usage accounting against the backend. No backend procedure
// for usage exists yet, so these stay mostly empty: the ledger travels whole in the user state.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/foundation/timestamp.h"
#include "core/models/agent_usage_ledger.h"
#include "core/platform/crypto/uuid.h"
#include "core/services/runtime/agent_conversation.h"

namespace velnor {

// The backend's credit balance for the workspace.
struct RemoteCreditBalance {
    std::int64_t freeGrant = 0;
    double purchasedCredits = 0;
    std::int64_t consumedTokens = 0;

    bool operator==(const RemoteCreditBalance&) const = default;
};

// Runs sent to the backend and what it confirmed: an overlay over the local ledger.
struct AgentUsageReconciliation {
    std::string scope;
    std::vector<Uuid> verifiedRunIDs;
    std::vector<AgentRunRecord> pendingRuns;
    std::vector<Uuid> acknowledgedRunIDs;
    std::optional<Timestamp> verifiedAt;
    bool isVerifiedComplete = false;

    bool operator==(const AgentUsageReconciliation&) const = default;
};

// Opaque keys and values of the usage views' request cache and request bookkeeping; the views
// that give them meaning come later.
struct AgentUsageCacheKey {
    std::string value;
    auto operator<=>(const AgentUsageCacheKey&) const = default;
};
struct AgentUsageCacheEntry {
    std::string value;
    bool operator==(const AgentUsageCacheEntry&) const = default;
};
struct AgentUsageRequestSurface {
    std::string value;
    auto operator<=>(const AgentUsageRequestSurface&) const = default;
};
struct AgentUsageRequestStamp {
    std::uint64_t generation = 0;
    bool operator==(const AgentUsageRequestStamp&) const = default;
};

// A small least-recently-used cache.
struct AgentUsageCache {
    static constexpr std::size_t kDefaultCapacity = 16;

    std::size_t capacity = kDefaultCapacity;
    std::map<AgentUsageCacheKey, AgentUsageCacheEntry> entries;
    std::list<AgentUsageCacheKey> recency;  // most recently used first

    const AgentUsageCacheEntry* find(const AgentUsageCacheKey& key);
    void insert(AgentUsageCacheKey key, AgentUsageCacheEntry entry);
    void clear();

    bool operator==(const AgentUsageCache&) const = default;
};

struct AgentUsageRequestCoordinator {
    std::optional<SecondaryNavigationTenant> tenant;
    std::uint64_t generation = 0;  // saturates at its largest value
    std::map<AgentUsageRequestSurface, AgentUsageRequestStamp> outstanding;

    // Starts over for `tenant`: a new generation, nothing outstanding.
    void reset(std::optional<SecondaryNavigationTenant> tenant);
    void advance() {
        if (generation != std::numeric_limits<std::uint64_t>::max())
            ++generation;
    }

    bool operator==(const AgentUsageRequestCoordinator&) const = default;
};

}  // namespace velnor
