/*
 * Tells whether an identifier is one of the fixture's fixed channels.
 */
#include "core/models/workspace_seed.h"

#include <algorithm>

namespace velnor {

bool WorkspaceSeed::isSeededChannelID(const Uuid& id) {
    // Parsed on the first call and kept for later ones.
    static const auto ids = [] {
        std::array<Uuid, seededChannelIDTexts.size()> parsed;
        std::ranges::transform(seededChannelIDTexts, parsed.begin(), Uuid::fromLiteral);
        return parsed;
    }();
    return std::ranges::find(ids, id) != ids.end();
}

}  // namespace velnor
