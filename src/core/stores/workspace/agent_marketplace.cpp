/*
 * Lists the catalogue entries of one marketplace category as pointers into the caller's vector, so
 * the result is valid only while that vector lives unchanged.
 */
#include "core/stores/workspace/agent_marketplace.h"

#include "core/foundation/enum_names.h"

namespace velnor {

std::vector<const AgentCatalogEntry*> AgentMarketplace::filtered(
    const std::vector<AgentCatalogEntry>& entries, std::string_view category) {
    std::vector<const AgentCatalogEntry*> shown;
    for (const auto& entry : entries)
        if (category == allCategory || enumName(entry.category) == category)
            shown.push_back(&entry);
    return shown;
}

}  // namespace velnor
