/*
 * Keeps the cache's map and its recency list holding the same keys, and restarts request
 * bookkeeping under a new generation.
 */
#include "core/services/usage/agent_usage_sync.h"

#include <algorithm>

namespace velnor {

const AgentUsageCacheEntry* AgentUsageCache::find(const AgentUsageCacheKey& key) {
    auto found = entries.find(key);
    if (found == entries.end())
        return nullptr;
    recency.remove(key);
    recency.push_front(key);
    return &found->second;
}

void AgentUsageCache::insert(AgentUsageCacheKey key, AgentUsageCacheEntry entry) {
    if (capacity == 0)
        return;
    recency.remove(key);
    recency.push_front(key);
    entries[key] = std::move(entry);
    // At capacity 16, a 17th distinct key evicts the list's back, never the key just pushed to the
    // front.
    while (entries.size() > capacity) {
        entries.erase(recency.back());
        recency.pop_back();
    }
}

void AgentUsageCache::clear() {
    entries.clear();
    recency.clear();
}

void AgentUsageRequestCoordinator::reset(std::optional<SecondaryNavigationTenant> next) {
    tenant = std::move(next);
    advance();
    outstanding.clear();
}

}  // namespace velnor
