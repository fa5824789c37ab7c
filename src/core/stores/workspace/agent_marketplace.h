#pragma once

// The example agent marketplace's own decisions: its category pills and which catalogue entries
// a category lists. The catalogue itself is fixture content (AgentCatalogDemo).

#include <array>
#include <string_view>
#include <vector>

#include "core/stores/workspace/demo_fixtures.h"

namespace velnor {

struct AgentMarketplace {
    AgentMarketplace() = delete;

    static constexpr std::string_view allCategory = "All";
    // The pills, in order.
    static constexpr std::array<std::string_view, 5> categories{"All", "Research", "Engineering",
                                                                "Operations", "Creative"};
    static constexpr std::size_t shownToolIcons = 3;

    // "All" lists every entry; another title the entries of exactly that category, in catalogue
    // order (an entry of the "All" category only under "All").
    static std::vector<const AgentCatalogEntry*> filtered(
        const std::vector<AgentCatalogEntry>& entries, std::string_view category);
};

}  // namespace velnor
