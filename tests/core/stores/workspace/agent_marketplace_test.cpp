/*
 * Checks that a marketplace category selects its entries by exact title and keeps their catalogue
 * order, with "All" selecting everything.
 */
#include "core/stores/workspace/agent_marketplace.h"

#include <gtest/gtest.h>

namespace velnor {
namespace {

TEST(AgentMarketplace, CategoriesListTheirEntriesInCatalogueOrder) {
    using C = AgentCatalogEntry::Category;
    const std::vector<AgentCatalogEntry> entries{
        {"a", "Scout", "", C::research, {}},
        {"b", "Forge", "", C::engineering, {}},
        {"c", "Atlas", "", C::research, {}},
        {"d", "Everywhere", "", C::all, {}},
    };
    // filtered() hands back pointers to entries, so the ids are copied out for comparison.
    const auto ids = [&](std::string_view category) {
        std::vector<std::string> out;
        for (const auto* entry : AgentMarketplace::filtered(entries, category))
            out.push_back(entry->id);
        return out;
    };
    // Entry "d" is filed under C::all and shows up for "All" but not under Research or
    // Engineering.
    const struct {
        std::string_view category;
        std::vector<std::string> ids;
    } cases[] = {
        {"All", {"a", "b", "c", "d"}},
        {"Research", {"a", "c"}},
        {"Engineering", {"b"}},
        {"Creative", {}},
        {"research", {}},  // titles match exactly
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(c.category), c.ids) << c.category;
    // The catch-all category must stay first in the list.
    EXPECT_EQ(AgentMarketplace::categories.front(), AgentMarketplace::allCategory);
}

}  // namespace
}  // namespace velnor
