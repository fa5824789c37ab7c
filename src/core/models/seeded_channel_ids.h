#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "core/platform/crypto/uuid.h"

namespace velnor {

// The fixed identifiers of the fixture workspace's channels. A stored record may refer to a
// seeded channel even where no demo content is shown, but never stores one as its own.
struct SeededChannelIDs {
    SeededChannelIDs() = delete;

    static constexpr std::array<std::string_view, 8> texts{
        "8F0767BA-0588-47E8-8811-E1EC77C8DAE6",  // "New channel"
        "81E6BBAF-A9C2-4915-B387-B931B105933C",  // "Issue tracking"
        "2C22E1B7-6882-44B9-936E-538AD8F9A6B0",  // pull-request delivery
        "91A1C6AE-D244-4CEB-A43D-47662E66AF1A",  // demo project
        "60F11EAF-8342-4F28-918C-98C162C13A20",  // "Todo List Application"
        "9D0CB667-C4B8-4B2C-BCA0-38E4D178DB2C",  // "Product Delivery Pod"
        "51ED131D-57D5-4F39-996F-63D212029723",  // "Change agents avatars"
        "08E84C31-0969-4A51-BCCE-B618B122703D",  // "Teku", a direct conversation
    };

    // The identifiers, parsed once, in the order of `texts`.
    static const std::array<Uuid, texts.size()>& all() {
        static const auto parsed = [] {
            std::array<Uuid, texts.size()> ids;
            std::ranges::transform(texts, ids.begin(),
                                   [](std::string_view text) { return Uuid::fromLiteral(text); });
            return ids;
        }();
        return parsed;
    }

    static bool contains(const Uuid& id) { return std::ranges::find(all(), id) != all().end(); }
};

}  // namespace velnor
